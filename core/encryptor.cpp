#include "core/encryptor.h"

#include <array>
#include <cstdint>

namespace tt {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

constexpr std::array<int, 256> MakeDecodeTable() {
    std::array<int, 256> table{};
    for (int& v : table) v = kNotInAlphabet;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<int, 256> kDecodeTable = MakeDecodeTable();

int SextetOf(char c) { return kDecodeTable[static_cast<unsigned char>(c)]; }

// Number of '=' at the end of a group-aligned text, or -1 if they are misplaced (a '=' before
// the last two characters, or "x=y" where a character follows a '=').
int CountPadding(std::string_view value) {
    const size_t n = value.size();
    int padding = 0;
    if (value[n - 1] == '=') ++padding;
    if (value[n - 2] == '=') {
        if (padding == 0) return -1;
        ++padding;
    }
    for (size_t i = 0; i + padding < n; ++i) {
        if (value[i] == '=') return -1;
    }
    return padding;
}

// Length in bytes of a UTF-8 sequence that starts with `lead`, 0 if `lead` cannot start one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;  // continuation byte, overlong 2-byte lead (C0, C1) or beyond U+10FFFF (F5..FF)
}

// The allowed range of the second byte depends on the lead: it rules out overlong forms,
// surrogates (ED A0..BF) and code points above U+10FFFF (F4 90..BF).
bool SecondByteFits(unsigned char lead, unsigned char second) {
    if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;
    if (lead == 0xED) return second >= 0x80 && second <= 0x9F;
    if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
    if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;
    return second >= 0x80 && second <= 0xBF;
}

bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

}  // namespace

std::string Encryptor::EncryptBase64(std::string_view value) {
    if (value.empty() || !IsValidUtf8(value)) return {};
    std::string out;
    out.reserve((value.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= value.size(); i += 3) {
        const uint32_t group = (static_cast<unsigned char>(value[i]) << 16) |
                               (static_cast<unsigned char>(value[i + 1]) << 8) |
                               static_cast<unsigned char>(value[i + 2]);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    const size_t rest = value.size() - i;
    if (rest == 0) return out;
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(value[i])) << 16;
    if (rest == 2) group |= static_cast<uint32_t>(static_cast<unsigned char>(value[i + 1])) << 8;
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    out += '=';
    return out;
}

std::optional<std::string> Encryptor::DecodeBase64Bytes(std::string_view value) {
    if (value.empty()) return std::string();
    if (value.size() % 4 != 0) return std::nullopt;
    const int padding = CountPadding(value);
    if (padding < 0) return std::nullopt;
    const size_t dataChars = value.size() - static_cast<size_t>(padding);

    std::string out;
    out.reserve(value.size() / 4 * 3);
    uint32_t bits = 0;
    int bitCount = 0;
    for (size_t i = 0; i < dataChars; ++i) {
        const int sextet = SextetOf(value[i]);
        if (sextet == kNotInAlphabet) return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(sextet);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out += static_cast<char>((bits >> bitCount) & 0xFF);
        }
    }
    // The bits below the last whole byte are padding; an encoder always leaves them zero, so
    // anything else means the text was not produced by an encoder.
    if ((bits & ((1u << bitCount) - 1u)) != 0) return std::nullopt;
    return out;
}

std::string Encryptor::DecryptBase64(std::string_view value) {
    std::optional<std::string> bytes = DecodeBase64Bytes(value);
    if (!bytes || !IsValidUtf8(*bytes)) return {};
    return std::move(*bytes);
}

bool Encryptor::IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = SequenceLength(lead);
        if (length == 0 || i + static_cast<size_t>(length) > bytes.size()) return false;
        if (length > 1 && !SecondByteFits(lead, static_cast<unsigned char>(bytes[i + 1]))) return false;
        for (int k = 2; k < length; ++k) {
            if (!IsContinuation(static_cast<unsigned char>(bytes[i + k]))) return false;
        }
        i += static_cast<size_t>(length);
    }
    return true;
}

}  // namespace tt
