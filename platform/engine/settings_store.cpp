#include "platform/engine/settings_store.h"

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"

namespace tt {
namespace {

using Json = nlohmann::json;

constexpr size_t kMaxSettingsFileBytes = 1u << 20;
using Value = std::variant<int, float, std::string>;
using Entries = std::map<std::string, Value>;

struct StoreState {
    // False until the file has been read (or found missing) for `loadedFrom`.
    bool loaded = false;
    // The file the entries came from; a different FilePath() means the folder was switched.
    std::string loadedFrom;
    Entries entries;
    // Save and DeleteAll leave the file alone (a replay).
    bool inMemoryOnly = false;
};

StoreState& State() {
    static StoreState state;
    return state;
}

// A reset forgets what the last run held in memory; the next use reads the file of the folder
// then set. Registered once, before main.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetHook([] {
                                                    SettingsStore::Unload();
                                                    State().inMemoryOnly = false;
                                                }),
                                                true);

// Reads the file's one flat object: every value an integer within 32 bits, a finite number that
// fits a float, or a string. Anything else makes the whole file unreadable, as the store never
// writes such a file.
class SettingsReader {
public:
    explicit SettingsReader(Entries& entries) : entries_(entries) {}

    std::string error;

    bool null() { return Fail("a null value"); }
    bool boolean(bool) { return Fail("a boolean value"); }
    bool number_integer(Json::number_integer_t v) { return StoreInt(v); }
    bool number_unsigned(Json::number_unsigned_t v) {
        if (v > static_cast<uint64_t>(INT_MAX)) return Fail("an integer beyond 32 bits");
        return StoreInt(static_cast<int64_t>(v));
    }
    bool number_float(Json::number_float_t v, const Json::string_t&) {
        if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return Fail("a number too large for a float");
        return Store(static_cast<float>(v));
    }
    bool string(Json::string_t& v) { return Store(std::move(v)); }
    bool binary(Json::binary_t&) { return Fail("binary data"); }
    bool start_object(size_t) {
        if (open_) return Fail("an object");
        open_ = true;
        return true;
    }
    bool end_object() { return true; }
    bool start_array(size_t) { return Fail("an array"); }
    bool end_array() { return true; }
    bool key(Json::string_t& k) {
        key_ = k;
        if (!entries_.count(k)) return true;
        error = "key \"" + k + "\" appears twice";
        return false;
    }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& ex) {
        if (error.empty()) error = ex.what();
        return false;
    }

private:
    bool Fail(std::string why) {
        error = open_ ? "\"" + key_ + "\" holds " + why : "the file holds " + why + " instead of an object";
        return false;
    }
    bool StoreInt(int64_t v) {
        if (v < INT_MIN || v > INT_MAX) return Fail("an integer beyond 32 bits");
        return Store(static_cast<int>(v));
    }
    bool Store(Value v) {
        if (!open_) return Fail("a single value");
        entries_[key_] = std::move(v);
        return true;
    }

    Entries& entries_;
    bool open_ = false;  // the top-level object has begun
    std::string key_;    // the key whose value comes next
};

// Parses `text` into `out`; on failure `out` is left empty and the reason returned.
std::string ParseEntries(const std::string& text, Entries& out) {
    SettingsReader reader(out);
    if (Json::sax_parse(text.data(), text.data() + text.size(), &reader) && reader.error.empty()) return {};
    out.clear();
    return reader.error.empty() ? std::string("the file ends early") : reader.error;
}

void LoadFrom(StoreState& s, const std::string& path) {
    s.entries.clear();
    s.loaded = true;
    s.loadedFrom = path;
    if (!FileIo::PathExists(path)) return;
    std::string text;
    std::string why;
    // A settings file is a few hundred bytes; a far larger one is not a settings file.
    if (FileIo::ReadWholeFile(path, text, &why, kMaxSettingsFileBytes)) why = ParseEntries(text, s.entries);
    if (why.empty()) return;
    std::string movedTo;
    std::string moveError;
    if (FileIo::MoveAside(path, "unreadable", &movedTo, &moveError)) {
        Log::Warning("The settings file " + path + " could not be read (" + why + "); it was moved to " + movedTo +
                     " and the settings start empty.");
    } else {
        Log::Error("The settings file " + path + " could not be read (" + why + ") nor moved aside (" + moveError +
                   "); the settings start empty.");
    }
}

Entries& Loaded() {
    StoreState& s = State();
    const std::string path = SettingsStore::FilePath();
    if (!s.loaded || s.loadedFrom != path) LoadFrom(s, path);
    return s.entries;
}

// True if the file can hold `text` (a key or a string value): the JSON writer refuses bytes
// that are not UTF-8.
bool Storable(const std::string& text) {
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

bool AcceptKey(const std::string& key) {
    if (Storable(key)) return true;
    Log::Warning("SettingsStore: a key that is not UTF-8 text was refused");
    return false;
}

template <class T>
T GetAs(const std::string& key, T defaultValue) {
    const Entries& entries = Loaded();
    const auto it = entries.find(key);
    if (it == entries.end()) return defaultValue;
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
}

Json ToJson(const Entries& entries) {
    Json out = Json::object();
    for (const auto& [key, value] : entries) {
        std::visit([&out, &k = key](const auto& v) { out[k] = v; }, value);
    }
    return out;
}

}  // namespace

int SettingsStore::GetInt(const std::string& key, int defaultValue) { return GetAs<int>(key, defaultValue); }
float SettingsStore::GetFloat(const std::string& key, float defaultValue) { return GetAs<float>(key, defaultValue); }
std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) {
    return GetAs<std::string>(key, defaultValue);
}

void SettingsStore::SetInt(const std::string& key, int value) {
    if (AcceptKey(key)) Loaded()[key] = value;
}

void SettingsStore::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        Log::Warning("SettingsStore: \"" + key + "\" refused, a float that is not finite cannot be stored");
        return;
    }
    if (AcceptKey(key)) Loaded()[key] = value;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    if (!Storable(value)) {
        Log::Warning("SettingsStore: a string that is not UTF-8 text was refused");
        return;
    }
    if (AcceptKey(key)) Loaded()[key] = value;
}

bool SettingsStore::HasKey(const std::string& key) { return Loaded().count(key) != 0; }

void SettingsStore::DeleteKey(const std::string& key) { Loaded().erase(key); }

void SettingsStore::DeleteAll() {
    Loaded().clear();
    if (State().inMemoryOnly) return;
    std::string error;
    if (!FileIo::RemoveFile(FilePath(), &error)) Log::Error("SettingsStore: " + error);
}

bool SettingsStore::Save() {
    const std::string text = ToJson(Loaded()).dump();
    if (State().inMemoryOnly) return true;
    std::string error;
    if (FileIo::WriteFileAtomic(FilePath(), text, &error)) return true;
    Log::Error("SettingsStore: cannot save the settings, the previous file is kept: " + error);
    return false;
}

std::string SettingsStore::FilePath() { return Paths::PersistentDataPath() + "/settings.json"; }

void SettingsStore::Unload() {
    StoreState& s = State();
    s.loaded = false;
    s.entries.clear();
}

void SettingsStore::KeepInMemory() {
    Loaded();
    State().inMemoryOnly = true;
}

}  // namespace tt
