#include "core/player_progress.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <ctime>
#include <initializer_list>
#include <limits>
#include <unordered_set>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/encryptor.h"
#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/engine/number_text.h"
#include "platform/engine/paths.h"

namespace tt {
namespace {

constexpr int64_t kMicrosPerMinute = 60LL * 1000000LL;
constexpr int64_t kMicrosPerDay = 1440LL * kMicrosPerMinute;

// Days from 1970-01-01 to a civil date (proleptic Gregorian), after H. Hinnant's algorithm.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};

// The inverse of DaysFromCivil.
Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2), month, day};
}

const int64_t kDaysFrom1970ToYearOne = DaysFromCivil(1, 1, 1);

Civil CivilOf(const DateTime& t) { return CivilFromDays(t.microseconds / kMicrosPerDay + kDaysFrom1970ToYearOne); }
int64_t MicrosOfDay(const DateTime& t) { return t.microseconds % kMicrosPerDay; }

int SaturatedInt(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// ---- The one table of stored fields: it fixes the key order of the writer and the types the
// reader accepts, so the two cannot drift apart.

using IntField = int PlayerProgress::*;
using BoolField = bool PlayerProgress::*;
using NumberField = double PlayerProgress::*;

struct StoredField {
    // The JSON key: the field's name exactly.
    std::string_view key;
    // The member it fills; its type decides which JSON values the reader accepts.
    std::variant<IntField, BoolField, NumberField> member;
};

const std::array<StoredField, 14> kFields = {{
    {"Level", &PlayerProgress::Level},
    {"globalLevelDoneCount", &PlayerProgress::globalLevelDoneCount},
    {"tutorialDone", &PlayerProgress::tutorialDone},
    {"coins", &PlayerProgress::coins},
    {"musicOn", &PlayerProgress::musicOn},
    {"sfxOn", &PlayerProgress::sfxOn},
    {"hapticOn", &PlayerProgress::hapticOn},
    {"appQuitTime", &PlayerProgress::appQuitTime},
    {"finishedTutorials", &PlayerProgress::finishedTutorials},
    {"antiResurection", &PlayerProgress::antiResurection},
    {"CastleHpUpgradeLevel", &PlayerProgress::CastleHpUpgradeLevel},
    {"UnitSpeedUpgradeLevel", &PlayerProgress::UnitSpeedUpgradeLevel},
    {"ArrowDamageUpgradeLevel", &PlayerProgress::ArrowDamageUpgradeLevel},
    {"MoneyEarningsUpgradeLevel", &PlayerProgress::MoneyEarningsUpgradeLevel},
}};

const StoredField* FindField(std::string_view key) {
    for (const StoredField& f : kFields) {
        if (f.key == key) return &f;
    }
    return nullptr;
}

// Shortest text that reads back to the same double. A non-finite value (which no clock can
// produce) is written as 0 so that the file stays readable JSON. Negative zero is written as 0
// too: "-0" reads back as the integer 0, so the text would change at the next save.
void AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value) || value == 0) value = 0;
    AppendShortest(out, value);
}

void AppendValue(std::string& out, const PlayerProgress& p, const StoredField& field) {
    if (const auto* m = std::get_if<IntField>(&field.member)) out += std::to_string(p.**m);
    if (const auto* m = std::get_if<BoolField>(&field.member)) out += (p.**m) ? "true" : "false";
    if (const auto* m = std::get_if<NumberField>(&field.member)) AppendNumber(out, p.**m);
}

// Joins pieces into one text (appending in place; g++ 12 warns falsely on "literal" + temporary).
std::string Text(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (std::string_view piece : pieces) out += piece;
    return out;
}

// ---- The strict reader, driven by the JSON library's event interface. It never builds a tree
// and the library's parser keeps its own stack on the heap, so a hostile file costs no stack.

using Json = nlohmann::json;

// No record has nested values; unknown keys may hold some, but never this deep.
constexpr size_t kMaxDepth = 64;

enum class ValueKind { Null, Bool, Integer, Unsigned, HugeInteger, Float, String, Container };

class ProgressReader {
public:
    explicit ProgressReader(PlayerProgress& progress) : progress_(progress) {}

    ProgressReadError error = ProgressReadError::None;
    std::string reason;

    bool null() { return Scalar(ValueKind::Null); }
    bool boolean(bool v) {
        boolValue_ = v;
        return Scalar(ValueKind::Bool);
    }
    bool number_integer(Json::number_integer_t v) {
        intValue_ = v;
        return Scalar(ValueKind::Integer);
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        unsignedValue_ = v;
        return Scalar(ValueKind::Unsigned);
    }
    bool number_float(Json::number_float_t v, const Json::string_t& text) {
        floatValue_ = v;
        // The library reads an integer too long for 64 bits as a float; it is still an integer.
        const bool integerLiteral = text.find_first_of(".eE") == std::string::npos;
        return Scalar(integerLiteral ? ValueKind::HugeInteger : ValueKind::Float);
    }
    bool string(Json::string_t&) { return Scalar(ValueKind::String); }
    bool binary(Json::binary_t&) { return Scalar(ValueKind::String); }

    bool start_object(size_t) {
        if (!OpenContainer(true)) return false;
        objectKeys_.emplace_back();
        ++depth_;
        return true;
    }
    bool end_object() {
        objectKeys_.pop_back();
        return CloseContainer();
    }
    bool start_array(size_t) {
        if (!OpenContainer(false)) return false;
        ++depth_;
        return true;
    }
    bool end_array() { return CloseContainer(); }

    bool key(Json::string_t& k) {
        if (!objectKeys_.back().insert(k).second) {
            return Fail(ProgressReadError::DuplicateKey, "key \"" + k + "\" appears twice");
        }
        if (depth_ == 1) pending_ = FindField(k);
        return true;
    }

    bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        if (error != ProgressReadError::None) return false;
        const ProgressReadError kind = ex.id == 406 ? ProgressReadError::OutOfRange : ProgressReadError::NotJson;
        return Fail(kind, Text({"at byte ", std::to_string(position), ": ", ex.what()}));
    }

private:
    bool Fail(ProgressReadError kind, std::string text) {
        error = kind;
        reason = std::move(text);
        return false;
    }

    bool OpenContainer(bool isObject) {
        if (depth_ == 0) {
            return isObject || Fail(ProgressReadError::NotAnObject, "the text is an array, not an object");
        }
        if (depth_ == 1 && pending_) return WrongType(ValueKind::Container);
        if (depth_ >= kMaxDepth) {
            return Fail(ProgressReadError::TooDeep, Text({"nested deeper than ", std::to_string(kMaxDepth)}));
        }
        return true;
    }

    bool CloseContainer() {
        --depth_;
        pending_ = nullptr;
        return true;
    }

    bool Scalar(ValueKind kind) {
        if (depth_ == 0) return Fail(ProgressReadError::NotAnObject, "the text is a single value, not an object");
        if (depth_ > 1 || !pending_) return true;  // inside an unknown key: ignored
        const StoredField& field = *pending_;
        pending_ = nullptr;
        return Store(field, kind);
    }

    bool Store(const StoredField& field, ValueKind kind) {
        if (const auto* m = std::get_if<IntField>(&field.member)) return StoreInt(field, *m, kind);
        if (const auto* m = std::get_if<BoolField>(&field.member)) {
            if (kind != ValueKind::Bool) return WrongType(kind, field);
            progress_.** m = boolValue_;
            return true;
        }
        const NumberField m = std::get<NumberField>(field.member);
        if (kind == ValueKind::Integer) progress_.*m = static_cast<double>(intValue_);
        else if (kind == ValueKind::Unsigned) progress_.*m = static_cast<double>(unsignedValue_);
        else if (kind == ValueKind::Float || kind == ValueKind::HugeInteger) progress_.*m = floatValue_;
        else return WrongType(kind, field);
        return true;
    }

    bool StoreInt(const StoredField& field, IntField m, ValueKind kind) {
        int64_t value = 0;
        if (kind == ValueKind::Integer) value = intValue_;
        else if (kind == ValueKind::Unsigned)
            value = static_cast<int64_t>(std::min<uint64_t>(unsignedValue_, INT64_MAX));
        else if (kind == ValueKind::HugeInteger) value = INT64_MAX;
        else return WrongType(kind, field);
        if (value < INT_MIN || value > INT_MAX) {
            return Fail(ProgressReadError::OutOfRange, Text({"\"", field.key, "\" does not fit in 32 bits"}));
        }
        progress_.*m = static_cast<int>(value);
        return true;
    }

    bool WrongType(ValueKind kind) { return WrongType(kind, *pending_); }
    bool WrongType(ValueKind kind, const StoredField& field) {
        static constexpr const char* kKindNames[] = {"null",       "a boolean",  "an integer", "an integer",
                                                     "an integer", "a fraction", "a string",   "an object or array"};
        return Fail(ProgressReadError::WrongType,
                    Text({"\"", field.key, "\" holds ", kKindNames[static_cast<int>(kind)]}));
    }

    PlayerProgress& progress_;
    // Number of open objects and arrays; 1 inside the record's own object.
    size_t depth_ = 0;
    // Keys seen so far in each open object, innermost last.
    std::vector<std::unordered_set<std::string>> objectKeys_;
    // The known field whose value comes next, set only for keys of the top-level object.
    const StoredField* pending_ = nullptr;
    bool boolValue_ = false;
    int64_t intValue_ = 0;
    uint64_t unsignedValue_ = 0;
    double floatValue_ = 0;
};

PlayerProgressReadResult Failure(ProgressReadError error, std::string reason) {
    PlayerProgressReadResult result;
    result.error = error;
    result.reason = std::move(reason);
    return result;
}

// The values play can make, one rule per stored number; a record outside them was not written
// by the game and would break it (a Level of -5 indexes no level list).
struct StoredRange {
    std::string_view key;
    std::variant<IntField, NumberField> member;
    double min;
    double max;
};

// 9999-12-31 23:59:59.999999 in minutes: the last instant appQuitDateTime can show.
constexpr double kMaxQuitMinutes = static_cast<double>(DateTime::kMaxMicroseconds) / kMicrosPerMinute;

const std::array<StoredRange, 9> kRanges = {{
    {"Level", &PlayerProgress::Level, -1, PlayerProgress::kMaxLevel},
    {"globalLevelDoneCount", &PlayerProgress::globalLevelDoneCount, 0, INT_MAX},
    {"coins", &PlayerProgress::coins, 0, INT_MAX},
    {"appQuitTime", &PlayerProgress::appQuitTime, 0, kMaxQuitMinutes},
    {"finishedTutorials", &PlayerProgress::finishedTutorials, 0, INT_MAX},
    {"CastleHpUpgradeLevel", &PlayerProgress::CastleHpUpgradeLevel, 0, PlayerProgress::kMaxUpgradeLevel},
    {"UnitSpeedUpgradeLevel", &PlayerProgress::UnitSpeedUpgradeLevel, 0, PlayerProgress::kMaxUpgradeLevel},
    {"ArrowDamageUpgradeLevel", &PlayerProgress::ArrowDamageUpgradeLevel, 0, PlayerProgress::kMaxUpgradeLevel},
    {"MoneyEarningsUpgradeLevel", &PlayerProgress::MoneyEarningsUpgradeLevel, 0, PlayerProgress::kMaxUpgradeLevel},
}};

// Whole numbers as integers (1000000, not 1e+06); appQuitTime as its shortest text.
std::string RangeText(double value, bool whole) {
    if (whole) return std::to_string(static_cast<int64_t>(value));
    std::string out;
    AppendShortest(out, value);
    return out;
}

// The first stored value outside what play can make, as a read failure; none when all fit.
std::optional<PlayerProgressReadResult> OutOfPlayRange(const PlayerProgress& p) {
    for (const StoredRange& r : kRanges) {
        double value = 0;
        const auto* whole = std::get_if<IntField>(&r.member);
        if (whole) value = p.**whole;
        else value = p.*std::get<NumberField>(r.member);
        if (value >= r.min && value <= r.max) continue;
        const bool w = whole != nullptr;
        return Failure(ProgressReadError::OutOfRange,
                       Text({"\"", r.key, "\" must be from ", RangeText(r.min, w), " to ", RangeText(r.max, w),
                             ", got ", RangeText(value, w)}));
    }
    return std::nullopt;
}

// Where the record lives in this run, and what became of its saves.
struct SaveState {
    bool inMemory = false;      // KeepInMemory: the data folder is never touched
    PlayerProgress memory;      // the record kept there
    std::string savingOff;      // why saves are not written this run (the file could not be opened)
    std::string savingOffPath;  // the save file that could not be opened; saves elsewhere go on
    std::string lastSaveError;  // why the latest save failed; empty when it succeeded
};

SaveState& Saves() {
    static SaveState state;
    return state;
}

// A reset goes back to the save file with saving on; registered once, before main.
[[maybe_unused]] const bool kResetRegistered =
    (Engine::AddResetHook([] { PlayerProgressHelper::UseSaveFile(); }), true);

void LogMovedAside(const std::string& path, const PlayerProgressReadResult& why, const std::string& movedTo) {
    Log::Warning("The save file " + path + " could not be read (" + ProgressReadErrorName(why.error) + ": " +
                 why.reason + "); it was moved to " + movedTo + " and a new record was started.");
}

// A new record, saved at once, so that the next start finds a file.
PlayerProgress CreateAndSaveNew() {
    PlayerProgress fresh;
    fresh.FillData();
    PlayerProgressHelper::SavePlayerProgress(&fresh);
    return fresh;
}

PlayerProgressReadResult ReadSaveFile(const std::string& path, FileIo::ReadFault& fault) {
    std::string text;
    std::string error;
    if (!FileIo::ReadWholeFile(path, text, &error, PlayerProgressHelper::kMaxSaveFileBytes, &fault)) {
        // The message names the file already.
        const std::string named = "cannot read " + path + ": ";
        if (error.rfind(named, 0) == 0) error.erase(0, named.size());
        return Failure(ProgressReadError::CannotReadFile, error);
    }
    return PlayerProgressHelper::ReadFileText(text);
}

// The file is there but cannot be opened: it may hold the player's progress, so it is neither
// moved nor written over, and the run plays on a new record that is not saved.
PlayerProgress PlayUnsaved(const std::string& path, const std::string& error) {
    Saves().savingOff = "the save file " + path + " could not be opened at start (" + error + ") and is left as it is";
    Saves().savingOffPath = path;
    Log::Warning("The save file " + path + " cannot be opened (" + error +
                 "); it is left as it is, and progress is not being saved in this run.");
    PlayerProgress fresh;
    fresh.FillData();
    return fresh;
}

}  // namespace

// ---- DateTime

DateTime DateTime::FromMinutes(double minutes) {
    if (!(minutes > 0)) return DateTime{0};
    const double micros = minutes * static_cast<double>(kMicrosPerMinute);
    if (micros >= static_cast<double>(kMaxMicroseconds)) return DateTime{kMaxMicroseconds};
    return DateTime{std::llround(micros)};
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    const int64_t days = DaysSinceYearOne(year, month, day);
    const int64_t seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
    return DateTime{seconds * 1000000 + microsecond};
}

int DateTime::Year() const { return static_cast<int>(CivilOf(*this).year); }
int DateTime::Month() const { return CivilOf(*this).month; }
int DateTime::Day() const { return CivilOf(*this).day; }
int DateTime::Hour() const { return static_cast<int>(MicrosOfDay(*this) / (60LL * kMicrosPerMinute)); }
int DateTime::Minute() const { return static_cast<int>(MicrosOfDay(*this) / kMicrosPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(MicrosOfDay(*this) / 1000000 % 60); }
int DateTime::Microsecond() const { return static_cast<int>(microseconds % 1000000); }

int64_t DaysSinceYearOne(int year, int month, int day) {
    return DaysFromCivil(year, month, day) - kDaysFrom1970ToYearOne;
}

double MinutesSinceYearOne(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto whole = floor<seconds>(now);
    const std::time_t t = system_clock::to_time_t(whole);
    tzset();  // follow a change of time zone while the game runs
    std::tm local{};
    localtime_r(&t, &local);
    const int64_t days = DaysSinceYearOne(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const double fraction = duration<double>(now - whole).count();
    return static_cast<double>(days * 1440 + local.tm_hour * 60 + local.tm_min) + (local.tm_sec + fraction) / 60.0;
}

// ---- PlayerProgress

void PlayerProgress::AddCoins(int newCoins) { coins = SaturatedInt(static_cast<int64_t>(coins) + newCoins); }

void PlayerProgress::SpendCoins(int c) {
    if (c <= 0) return;
    const int64_t left = static_cast<int64_t>(coins) - c;
    coins = left < 0 ? 0 : SaturatedInt(left);
}

void PlayerProgress::FillData() { appQuitDateTime = DateTime::FromMinutes(appQuitTime); }

const char* ProgressReadErrorName(ProgressReadError error) {
    switch (error) {
        case ProgressReadError::None: return "none";
        case ProgressReadError::CannotReadFile: return "cannot read the file";
        case ProgressReadError::EmptyFile: return "empty file";
        case ProgressReadError::NotBase64: return "not Base64";
        case ProgressReadError::NotUtf8: return "not UTF-8";
        case ProgressReadError::NotJson: return "not JSON";
        case ProgressReadError::NotAnObject: return "not a JSON object";
        case ProgressReadError::DuplicateKey: return "duplicate key";
        case ProgressReadError::WrongType: return "wrong type";
        case ProgressReadError::OutOfRange: return "out of range";
        case ProgressReadError::TooDeep: return "nested too deep";
    }
    return "?";
}

// ---- PlayerProgressHelper

std::string PlayerProgressHelper::SaveFilePath() { return Paths::PersistentDataPath() + "/kwpp"; }

std::string PlayerProgressHelper::WriteJson(const PlayerProgress& progress) {
    std::string out = "{";
    for (const StoredField& field : kFields) {
        if (out.size() > 1) out += ',';
        out += '"';
        out += field.key;
        out += "\":";
        AppendValue(out, progress, field);
    }
    out += '}';
    return out;
}

PlayerProgressReadResult PlayerProgressHelper::ReadJson(std::string_view json) {
    if (!Encryptor::IsValidUtf8(json)) return Failure(ProgressReadError::NotUtf8, "the text is not UTF-8");
    PlayerProgress progress;
    ProgressReader reader(progress);
    const bool ok = Json::sax_parse(json.data(), json.data() + json.size(), &reader);
    if (!ok || reader.error != ProgressReadError::None) {
        if (reader.error == ProgressReadError::None) return Failure(ProgressReadError::NotJson, "the text ends early");
        return Failure(reader.error, reader.reason);
    }
    if (std::optional<PlayerProgressReadResult> outside = OutOfPlayRange(progress)) return *outside;
    progress.FillData();
    PlayerProgressReadResult result;
    result.progress = progress;
    return result;
}

PlayerProgressReadResult PlayerProgressHelper::ReadFileText(std::string_view fileText) {
    if (fileText.empty()) return Failure(ProgressReadError::EmptyFile, "the file is empty");
    std::optional<std::string> bytes = Encryptor::DecodeBase64Bytes(fileText);
    if (!bytes) return Failure(ProgressReadError::NotBase64, "the file is not Base64 text");
    if (!Encryptor::IsValidUtf8(*bytes)) return Failure(ProgressReadError::NotUtf8, "the decoded bytes are not UTF-8");
    return ReadJson(*bytes);
}

PlayerProgress PlayerProgressHelper::ReadPlayerProgress() {
    SaveState& saves = Saves();
    if (saves.inMemory) {
        saves.memory.FillData();
        return saves.memory;
    }
    saves.savingOff.clear();
    saves.savingOffPath.clear();
    const std::string path = SaveFilePath();
    if (!FileIo::PathExists(path)) return CreateAndSaveNew();

    FileIo::ReadFault fault = FileIo::ReadFault::None;
    PlayerProgressReadResult read = ReadSaveFile(path, fault);
    if (read.ok()) return *read.progress;
    // Only a file whose content is not a record is moved aside; one that cannot be opened (a
    // link to nowhere included) may be perfectly good.
    if (fault == FileIo::ReadFault::Refused || fault == FileIo::ReadFault::NotRegular ||
        fault == FileIo::ReadFault::Missing)
        return PlayUnsaved(path, read.reason);

    std::string movedTo;
    std::string error;
    if (!FileIo::MoveAside(path, "unreadable", &movedTo, &error)) {
        // Saving now would overwrite the only copy; the game plays on a new record in memory.
        Log::Error("The save file " + path + " could not be read (" + ProgressReadErrorName(read.error) + ": " +
                   read.reason + ") and could not be moved aside (" + error + "); a new record is used unsaved.");
        PlayerProgress fresh;
        fresh.FillData();
        return fresh;
    }
    LogMovedAside(path, read, movedTo);
    return CreateAndSaveNew();
}

bool PlayerProgressHelper::SavePlayerProgress(const PlayerProgress* progress) {
    if (!progress) return false;
    SaveState& saves = Saves();
    saves.lastSaveError.clear();
    if (saves.inMemory) {
        saves.memory = *progress;
        return true;
    }
    const std::string path = SaveFilePath();
    if (!saves.savingOff.empty() && saves.savingOffPath == path) {
        saves.lastSaveError = saves.savingOff;
        Log::Error("Cannot save the player progress: " + saves.savingOff + ".");
        return false;
    }
    const std::string text = Encryptor::EncryptBase64(WriteJson(*progress));
    std::string error;
    if (!FileIo::WriteFileAtomic(path, text, &error)) {
        saves.lastSaveError = error;
        // Say what is true: the folder may hold no earlier save at all.
        const std::string kept = FileIo::PathExists(path) ? "the previous save is kept" : "no save file exists";
        Log::Error("Cannot save the player progress, " + kept + ": " + error);
        return false;
    }
    return true;
}

const std::string& PlayerProgressHelper::LastSaveError() { return Saves().lastSaveError; }

void PlayerProgressHelper::KeepInMemory(const PlayerProgress& start) {
    SaveState& saves = Saves();
    saves.inMemory = true;
    saves.memory = start;
    saves.savingOff.clear();
    saves.savingOffPath.clear();
    saves.lastSaveError.clear();
}

void PlayerProgressHelper::UseSaveFile() {
    SaveState& saves = Saves();
    saves.inMemory = false;
    saves.memory = PlayerProgress{};
    saves.savingOff.clear();
    saves.savingOffPath.clear();
    saves.lastSaveError.clear();
}

const PlayerProgress& PlayerProgressHelper::RecordInMemory() { return Saves().memory; }

bool PlayerProgressHelper::DeleteSaveFile() {
    std::string error;
    if (!FileIo::RemoveFile(SaveFilePath(), &error)) {
        Log::Error("Cannot delete the save file: " + error);
        return false;
    }
    return true;
}

}  // namespace tt
