// The save file reader on arbitrary bytes. Each input is tried twice: as the whole file text
// (Base64, then UTF-8, then the record's JSON) and as the decoded JSON alone, so that mutations
// reach the JSON reader without first having to stay valid Base64.
//
// What must hold for every input:
// - the reader returns either a record or a typed error (never None without a record);
// - a record written and read back is the same record, and writing it again gives the same text;
// - input that already is the writer's form (canonical Base64 of the compact JSON) is written
//   back byte for byte;
// - Base64 decoding is strict: whatever decodes to text encodes back to the input exactly.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/encryptor.h"
#include "core/player_progress.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

using tt::Encryptor;
using tt::PlayerProgressHelper;
using tt::PlayerProgressReadResult;
using tt::ProgressReadError;
using tt::fuzz::Require;

void CheckResultShape(const PlayerProgressReadResult& r, std::string_view layer) {
    if (r.ok()) {
        Require(r.error == ProgressReadError::None, "a record came with an error", layer);
        Require(r.progress->appQuitDateTime == tt::DateTime::FromMinutes(r.progress->appQuitTime),
                "appQuitDateTime does not follow appQuitTime", layer);
    } else {
        Require(r.error != ProgressReadError::None, "no record and no error", layer);
        Require(!r.reason.empty(), "an error without a reason", layer);
    }
}

// The record goes through the writer and the reader again and must come back unchanged.
void CheckRecordRoundTrip(const tt::PlayerProgress& progress) {
    const std::string json = PlayerProgressHelper::WriteJson(progress);
    const std::string file = Encryptor::EncryptBase64(json);
    Require(!file.empty(), "the writer's JSON did not encode", json);

    const PlayerProgressReadResult again = PlayerProgressHelper::ReadFileText(file);
    Require(again.ok(), "the writer's own file does not read back", json + " -> " + again.reason);
    Require(*again.progress == progress, "the record changed through the file", json);
    Require(PlayerProgressHelper::WriteJson(*again.progress) == json, "writing the record again changed the text",
            json + " -> " + PlayerProgressHelper::WriteJson(*again.progress));
}

void FuzzFileText(std::string_view text) {
    const PlayerProgressReadResult r = PlayerProgressHelper::ReadFileText(text);
    CheckResultShape(r, "file text");

    const std::optional<std::string> bytes = Encryptor::DecodeBase64Bytes(text);
    if (bytes && Encryptor::IsValidUtf8(*bytes) && !bytes->empty()) {
        Require(Encryptor::EncryptBase64(*bytes) == text, "Base64 that decodes does not encode back to itself");
        Require(Encryptor::DecryptBase64(text) == *bytes, "DecryptBase64 disagrees with DecodeBase64Bytes");
    }
    if (!r.ok()) return;

    CheckRecordRoundTrip(*r.progress);
    const std::string json = PlayerProgressHelper::WriteJson(*r.progress);
    // Base64 decoding is canonical, so the file is the writer's form exactly when its JSON is.
    if (bytes && *bytes == json) {
        Require(Encryptor::EncryptBase64(json) == text,
                "a file in the writer's form is not written back byte for byte");
    }
}

void FuzzJsonText(std::string_view json) {
    const PlayerProgressReadResult r = PlayerProgressHelper::ReadJson(json);
    CheckResultShape(r, "JSON text");
    // Key order, spacing and number spelling are free in what the reader accepts, so only the
    // record (not the text) has to survive; the writer's own form is checked at the file layer.
    if (r.ok()) CheckRecordRoundTrip(*r.progress);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    FuzzFileText(input);
    FuzzJsonText(input);
    return 0;
}
