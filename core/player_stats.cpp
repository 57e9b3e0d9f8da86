/*
 * Keeps the results of played levels, as bests for each level and running totals, and stores them
 * as JSON. A finished level is folded in by Record; Save turns the whole record into text and
 * writes it, and Read brings it back through ReadJson, which parses strictly and then checks field
 * by field. Faults found in the text travel as exceptions up to ReadJson, which turns them into a
 * reason string. Read and Save both look first at one shared in-memory state, and while that is on
 * neither touches the file. Save does not know how the last Read ended, so its caller has to
 * honour the saveAllowed flag Read hands out.
 */
#include "core/player_stats.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/encryptor.h"
#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/json_fields.h"
#include "platform/engine/log.h"
#include "platform/engine/number_text.h"
#include "platform/engine/paths.h"

namespace tt {
namespace {

using Json = nlohmann::json;

// As deep as the save reader lets a file nest; the stats need three levels.
constexpr int kMaxDepth = 64;
// Names the file in the reasons the reader gives.
constexpr const char* kFileName = "stats.json";

// While a replay runs: the stats it saves, and that nothing reaches the file.
struct InMemory {
    bool on = false;
    PlayerStats kept;
};
// A function-local static is built on first use, so code running during static initialisation can
// reach it whatever the order of the source files.
InMemory& Memory() {
    static InMemory memory;
    return memory;
}
// The comma expression exists for its side effect: it registers the hook during static
// initialisation and yields true for the constant. The hook switches the in-memory mode off and
// drops the kept stats.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetHook([] { Memory() = InMemory{}; }), true);

// Adds in long long so the sum cannot wrap, then clamps to 0..INT_MAX: 2147483647 + 1 stays
// 2147483647, and 3 + -5 gives 0. The lower bound matches the reader, which refuses negative
// counts.
int SaturatedAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX));
}

// Drops an addend that would make the sum infinite or NaN, so one bad duration cannot spoil a
// total: 100 + infinity stays 100.
float FiniteAdd(float a, float b) {
    const float sum = a + b;
    return std::isfinite(sum) ? sum : a;
}

// ---- The table of stored fields: the writer's key order and the reader's checks in one place.

struct IntField {
    std::string_view key;
    int LevelStats::*member;
};
// AppendLevel and ReadLevel both loop over this table, so a row added here is written and read
// without further code. Reordering rows changes the key order in the file.
const IntField kLevelInts[] = {
    {"plays", &LevelStats::plays},
    {"wins", &LevelStats::wins},
    {"stars", &LevelStats::stars},
    {"mostCastleHp", &LevelStats::mostCastleHp},
    {"fewestSoldiersLost", &LevelStats::fewestSoldiersLost},
    {"mostCoins", &LevelStats::mostCoins},
};
constexpr std::string_view kFastestKey = "fastestSeconds";

struct TotalField {
    std::string_view key;
    int StatsTotals::*member;
};
const TotalField kTotalInts[] = {
    {"levelsWon", &StatsTotals::levelsWon},
    {"levelsLost", &StatsTotals::levelsLost},
    {"enemiesDefeated", &StatsTotals::enemiesDefeated},
    {"soldiersSent", &StatsTotals::soldiersSent},
    {"soldiersLost", &StatsTotals::soldiersLost},
    {"coinsEarned", &StatsTotals::coinsEarned},
};
constexpr std::string_view kSecondsPlayedKey = "secondsPlayed";

// The key is copied without escaping, so it must hold no quote, backslash or control character.
void AppendKey(std::string& out, std::string_view key) {
    out += '"';
    out += key;
    out += "\":";
}

// NaN, infinity and negative values are written as 0: JSON has no form for the first two, and
// ReadSeconds rejects a negative.
void AppendSeconds(std::string& out, float seconds) {
    AppendShortest(out, std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f);
}

void AppendLevel(std::string& out, int level, const LevelStats& s) {
    out += "{\"level\":";
    out += std::to_string(level);
    for (const IntField& f : kLevelInts) {
        out += ',';
        AppendKey(out, f.key);
        out += std::to_string(s.*f.member);
    }
    out += ',';
    AppendKey(out, kFastestKey);
    AppendSeconds(out, s.fastestSeconds);
    out += '}';
}

void AppendTotals(std::string& out, const StatsTotals& t) {
    out += '{';
    // The comma can follow each integer unconditionally because secondsPlayed comes after the
    // loop.
    for (const TotalField& f : kTotalInts) {
        AppendKey(out, f.key);
        out += std::to_string(t.*f.member);
        out += ',';
    }
    AppendKey(out, kSecondsPlayedKey);
    AppendSeconds(out, t.secondsPlayed);
    out += '}';
}

// ---- Reading: the text is parsed with the same limits the save reader sets (depth, no key
// twice in an object), then each value is checked where it is used.

// Thrown out of the parse as soon as the text breaks one of those limits.
struct ParseLimit {
    std::string reason;
};

Json ParseStrict(std::string_view text) {
    std::vector<std::set<std::string>> openObjects;  // the keys of each open object, innermost last
    const auto check = [&openObjects](int depth, Json::parse_event_t event, Json& parsed) {
        using E = Json::parse_event_t;
        // The parser reports depth 0 for the outermost container, so 64 nested levels pass and the
        // 65th is refused.
        if ((event == E::object_start || event == E::array_start) && depth >= kMaxDepth)
            throw ParseLimit{"nested deeper than " + std::to_string(kMaxDepth)};
        if (event == E::object_start) openObjects.emplace_back();
        if (event == E::object_end && !openObjects.empty()) openObjects.pop_back();
        // Duplicates have to be caught during the parse, since the finished object holds one value
        // per key. Each object has its own set, so "plays" may recur in different level entries
        // but not twice in one.
        if (event == E::key && !openObjects.empty() && !openObjects.back().insert(parsed.get<std::string>()).second)
            throw ParseLimit{"key \"" + parsed.get<std::string>() + "\" appears twice"};
        return true;
    };
    // With exceptions off, a syntax error comes back as a discarded value, which the next line
    // turns into ParseLimit. A ParseLimit thrown by the callback still passes through.
    Json doc = Json::parse(text.begin(), text.end(), check, /*allow_exceptions=*/false);
    if (doc.is_discarded()) throw ParseLimit{"not JSON"};
    return doc;
}

int ReadCount(JsonFields& in, std::string_view key, int value) {
    int32_t out = value;
    in.Read(key, out);
    FieldChecks(in.file()).AtLeast(in.PathOf(key), out, 0);
    return out;
}

float ReadSeconds(JsonFields& in, std::string_view key) {
    float out = 0.0f;
    in.Read(key, out);
    FieldChecks(in.file()).NotNegative(in.PathOf(key), out);
    return out;
}

void ReadLevel(const Json& entry, const std::string& path, PlayerStats& stats) {
    JsonFields in(entry, kFileName, path);
    in.Require("level");
    int32_t level = 0;
    in.Read("level", level);
    // -1 is accepted because it is the index of the tutorial level.
    if (level < -1 || level > kMaxStatsLevel)
        in.Fail("level", "must be from -1 to " + std::to_string(kMaxStatsLevel) + ", got " + std::to_string(level));
    LevelStats s;
    for (const IntField& f : kLevelInts) s.*f.member = ReadCount(in, f.key, 0);
    s.fastestSeconds = ReadSeconds(in, kFastestKey);
    if (s.stars > 3) in.Fail("stars", "must be from 0 to 3, got " + std::to_string(s.stars));
    // Record keeps this rule too: each win also adds a play, and both counts stop at INT_MAX.
    if (s.wins > s.plays) in.Fail("wins", "must not be more than plays");
    // emplace leaves an existing entry alone and reports false, so a repeated level is an error
    // instead of a silent overwrite.
    if (!stats.levels.emplace(level, s).second) in.Fail("level", "level " + std::to_string(level) + " appears twice");
}

PlayerStats ReadDocument(const Json& doc) {
    PlayerStats stats;
    JsonFields top(doc, kFileName);
    // A null pointer skips the section, which then keeps its new-record values; the same goes for
    // totals below.
    if (const Json* levels = top.Value("levels")) {
        if (!levels->is_array()) top.Fail("levels", "must be a list");
        for (size_t i = 0; i < levels->size(); ++i) ReadLevel((*levels)[i], JsonIndexPath("levels", i), stats);
    }
    if (const Json* totals = top.Value("totals")) {
        JsonFields in(*totals, kFileName, "totals");
        for (const TotalField& f : kTotalInts) stats.totals.*f.member = ReadCount(in, f.key, 0);
        stats.totals.secondsPlayed = ReadSeconds(in, kSecondsPlayedKey);
    }
    return stats;
}

}  // namespace

// ---- PlayerStats

const LevelStats* PlayerStats::Find(int level) const {
    const auto it = levels.find(level);
    return it == levels.end() ? nullptr : &it->second;
}

int PlayerStats::StarsOf(int level) const {
    const LevelStats* s = Find(level);
    // A level with no entry and one played without a win both give 0.
    return s ? s->stars : 0;
}

NewBests PlayerStats::Record(const LevelResult& r) {
    LevelStats& s = levels[r.level];
    // This copy is needed because s is a reference that the lines below change, while the new-best
    // flags compare against the old values.
    const LevelStats before = s;
    NewBests best;
    // Coins count on a loss as well as a win, but a first play has nothing to beat and is not
    // reported as a best.
    best.coins = before.plays > 0 && r.coinsEarned > before.mostCoins;
    s.plays = SaturatedAdd(s.plays, 1);
    s.mostCoins = std::max(s.mostCoins, r.coinsEarned);
    if (r.won) {
        const bool wonBefore = before.wins > 0;
        best.stars = wonBefore && r.stars > before.stars;
        best.time = wonBefore && r.seconds < before.fastestSeconds;
        best.castleHp = wonBefore && r.castleHp > before.mostCastleHp;
        best.soldiersLost = wonBefore && r.soldiersLost < before.fewestSoldiersLost;
        s.wins = SaturatedAdd(s.wins, 1);
        s.stars = std::max(s.stars, std::clamp(r.stars, 0, 3));
        // The first win stores its time directly, because the earlier value comes from no win and
        // a 0 there would win every min. A first win in 50 s stores 50 with no new best; a later
        // one in 42.5 s stores 42.5 and sets best.time.
        s.fastestSeconds = wonBefore ? std::min(s.fastestSeconds, r.seconds) : r.seconds;
        s.mostCastleHp = std::max(s.mostCastleHp, r.castleHp);
        s.fewestSoldiersLost = wonBefore ? std::min(s.fewestSoldiersLost, r.soldiersLost) : r.soldiersLost;
    }
    StatsTotals& t = totals;
    (r.won ? t.levelsWon : t.levelsLost) = SaturatedAdd(r.won ? t.levelsWon : t.levelsLost, 1);
    t.enemiesDefeated = SaturatedAdd(t.enemiesDefeated, r.enemiesDefeated);
    t.soldiersSent = SaturatedAdd(t.soldiersSent, r.soldiersSent);
    t.soldiersLost = SaturatedAdd(t.soldiersLost, r.soldiersLost);
    t.coinsEarned = SaturatedAdd(t.coinsEarned, r.coinsEarned);
    t.secondsPlayed = FiniteAdd(t.secondsPlayed, r.seconds);
    return best;
}

// ---- PlayerStatsHelper

std::string PlayerStatsHelper::FilePath() { return Paths::PersistentDataPath() + "/" + kFileName; }

std::string PlayerStatsHelper::WriteJson(const PlayerStats& stats) {
    std::string out = "{\"levels\":[";
    bool first = true;
    for (const auto& [level, s] : stats.levels) {
        if (!first) out += ',';
        first = false;
        AppendLevel(out, level, s);
    }
    out += "],\"totals\":";
    AppendTotals(out, stats.totals);
    out += '}';
    return out;
}

std::optional<PlayerStats> PlayerStatsHelper::ReadJson(std::string_view json, std::string* reason) {
    const auto fail = [reason](std::string why) -> std::optional<PlayerStats> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    if (json.size() > kMaxFileBytes)
        return fail("larger than " + std::to_string(kMaxFileBytes) + " bytes: " + std::to_string(json.size()));
    // Checked before parsing so that bad bytes get their own reason instead of a plain "not JSON".
    if (!Encryptor::IsValidUtf8(json)) return fail("the text is not UTF-8");
    try {
        return ReadDocument(ParseStrict(json));
    } catch (const ParseLimit& e) {
        return fail(e.reason);
    } catch (const ContentError& e) {
        return fail(e.what());
    }
}

PlayerStats PlayerStatsHelper::Read(bool* saveAllowed) {
    if (saveAllowed) *saveAllowed = true;
    if (Memory().on) return Memory().kept;
    const std::string path = FilePath();
    if (!FileIo::PathExists(path)) return {};
    std::string text;
    std::string why;
    // A failed read and a failed parse both leave their reason in why and fall through to the same
    // move aside.
    if (FileIo::ReadWholeFile(path, text, &why)) {
        if (std::optional<PlayerStats> stats = ReadJson(text, &why)) return *stats;
    }
    std::string movedTo;
    std::string moveError;
    // If the file cannot be moved, a later save would overwrite it, so saveAllowed becomes false.
    if (!FileIo::MoveAside(path, "unreadable", &movedTo, &moveError)) {
        Log::Error("The stats file " + path + " could not be read (" + why + ") nor moved aside (" + moveError +
                   "); the stats start empty and are not saved.");
        if (saveAllowed) *saveAllowed = false;
        return {};
    }
    Log::Warning("The stats file " + path + " could not be read (" + why + "); it was moved to " + movedTo +
                 " and the stats start empty.");
    return {};
}

bool PlayerStatsHelper::Save(const PlayerStats& stats) {
    if (Memory().on) {
        Memory().kept = stats;
        return true;
    }
    const std::string text = WriteJson(stats);
    // ReadJson refuses text above this size, so writing it would replace a readable file with one
    // the next Read moves aside.
    if (text.size() > kMaxFileBytes) {
        Log::Error("Cannot save the stats, the previous file is kept: they would take " + std::to_string(text.size()) +
                   " bytes, more than the " + std::to_string(kMaxFileBytes) + " a stats file may hold");
        return false;
    }
    std::string error;
    if (!FileIo::WriteFileAtomic(FilePath(), text, &error)) {
        Log::Error("Cannot save the stats, the previous file is kept: " + error);
        return false;
    }
    return true;
}

// Until the first Save, Read returns start; after that it returns what was last saved. Calling
// this again discards the kept stats.
void PlayerStatsHelper::KeepInMemory(const PlayerStats& start) { Memory() = InMemory{true, start}; }

}  // namespace tt
