#pragma once
// Encryptor: the plain Base64 layer of the save file. It hides nothing (there is no key); it
// only keeps the file a single line of ASCII. Decoding is strict so that a damaged file is
// recognised as damaged instead of being read as something else.
#include <optional>
#include <string>
#include <string_view>

namespace tt {

class Encryptor {
public:
    // Base64 (standard alphabet, '=' padding, no line breaks) of the UTF-8 bytes of `value`.
    // Empty input, or input that is not valid UTF-8, gives the empty text, so that whatever
    // this returns decodes back to the same text.
    static std::string EncryptBase64(std::string_view value);

    // The UTF-8 text that `value` encodes. Any fault gives the empty text: a character outside
    // the alphabet, a length that is not a multiple of 4, misplaced or excess '=', non-zero
    // bits left over in the last group, or decoded bytes that are not valid UTF-8.
    static std::string DecryptBase64(std::string_view value);

    // The decoded bytes of `value`, or nothing if it is not canonical Base64 (same rules as
    // DecryptBase64, without the UTF-8 check). Lets callers tell "not Base64" from "not text".
    static std::optional<std::string> DecodeBase64Bytes(std::string_view value);

    // True for well-formed UTF-8: no stray continuation bytes, no truncated or overlong
    // sequences, no UTF-16 surrogates, nothing above U+10FFFF.
    static bool IsValidUtf8(std::string_view bytes);
};

}  // namespace tt
