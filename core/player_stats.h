#pragma once
// PlayerStats: what the player has done in each level (plays, wins, best stars and the best
// figures of a play) and in all levels together, and PlayerStatsHelper, which keeps it in
// "stats.json" in the data folder. The save file "kwpp" is not touched: its fourteen keys stay
// as they are. The stats file is JSON, written whole and atomically like the save; a file that
// cannot be read is moved aside as "stats.json.unreadable-<UTC time>" with a warning, never
// destroyed, and the stats start empty.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tt {

// What one play of a level came to, as the result card shows it.
struct LevelResult {
    int level = -1;           // the level's index; -1 is the tutorial
    bool won = false;         // won, else lost
    int enemiesDefeated = 0;  // enemies that died in the level
    int soldiersSent = 0;     // soldiers that set out from a tower (a relay counts again)
    int soldiersLost = 0;     // soldiers that died on their way (the crossing game type)
    int coinsEarned = 0;      // coins the play sent to the counter (a few may land after it ends)
    float seconds = 0.0f;     // game time from the start of play to its end (pauses stand still)
    int castleHp = 0;         // the castle's hit points at the end (0 after a loss)
    int castleMaxHp = 0;      // the castle's hit points at the start
    int stars = 0;            // 1 to 3 for a win (by the share of hit points kept), 0 for a loss
};

// One level's record over all its plays. The "best" figures come from wins only, except the
// coins, which any play may earn.
struct LevelStats {
    int plays = 0;                // plays that ended, won or lost
    int wins = 0;                 // of those, won; never more than plays
    int stars = 0;                // most stars of a win, 0..3; 0 while never won
    float fastestSeconds = 0.0f;  // shortest win; meaningful once won
    int mostCastleHp = 0;         // most castle hit points left at a win
    int fewestSoldiersLost = 0;   // fewest soldiers lost in a win; meaningful once won
    int mostCoins = 0;            // most coins earned in one play

    bool operator==(const LevelStats&) const = default;
};

// Every level together.
struct StatsTotals {
    int levelsWon = 0;
    int levelsLost = 0;
    int enemiesDefeated = 0;
    int soldiersSent = 0;
    int soldiersLost = 0;
    int coinsEarned = 0;
    float secondsPlayed = 0.0f;

    bool operator==(const StatsTotals&) const = default;
};

// Which figures of a play beat the level's earlier record. Only a record there was can be
// beaten: the first win of a level sets its bests without claiming any.
struct NewBests {
    bool stars = false;
    bool time = false;
    bool castleHp = false;
    bool soldiersLost = false;
    bool coins = false;

    bool any() const { return stars || time || castleHp || soldiersLost || coins; }
    bool operator==(const NewBests&) const = default;
};

struct PlayerStats {
    // By level index (-1 the tutorial); a level without a finished play has no entry.
    std::map<int, LevelStats> levels;
    StatsTotals totals;

    // The level's record, or nullptr.
    const LevelStats* Find(int level) const;
    // The level's best stars, 0 while it has never been won.
    int StarsOf(int level) const;
    // Adds one play to its level and to the totals; says which of its figures are new bests.
    // Counts saturate instead of wrapping.
    NewBests Record(const LevelResult& result);

    bool operator==(const PlayerStats&) const = default;
};

// The largest level index a stats file may name: the most the save file accepts.
inline constexpr int kMaxStatsLevel = 1000000;

class PlayerStatsHelper {
public:
    // The most the stats file may hold. A level's record is about 150 bytes, so this holds the
    // records of some 100,000 levels; a larger file is not ours and is refused before it is
    // parsed, and the writer never writes one (it keeps the previous file instead).
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // The persistent data folder followed by "/stats.json".
    static std::string FilePath();
    // The stats in the file; empty stats when there is none. A file that cannot be read is
    // moved aside ("stats.json.unreadable-<UTC time>", a warning names the reason) and the
    // stats start empty; if it cannot be moved either, an error says so and `saveAllowed`
    // (when given) becomes false, so that no save replaces the only copy.
    static PlayerStats Read(bool* saveAllowed = nullptr);
    // Writes the stats atomically. False, with an error logged and the previous file kept, when
    // the write fails or the text would be larger than kMaxFileBytes.
    static bool Save(const PlayerStats& stats);

    // A run that must leave the data folder as it found it (a replay, which plays from the
    // record and the stats its recording holds) keeps its stats in memory: Read returns `start`,
    // then what the last Save kept, and Save touches no file. Engine::ResetForTesting turns it
    // off.
    static void KeepInMemory(const PlayerStats& start);

    // The stats as compact JSON: {"levels":[{"level":-1,...},...],"totals":{...}}.
    static std::string WriteJson(const PlayerStats& stats);
    // A strict reader of that JSON: the text must be UTF-8 and at most kMaxFileBytes, nested no
    // deeper than the save reader allows, with no key twice in an object and no level twice;
    // every count a whole number from 0 within 32 bits, a level from -1 to kMaxStatsLevel,
    // stars 0..3, wins no more than plays, seconds a finite number from 0. Keys it does not
    // know are ignored and keys left out keep their empty values. nullopt and `reason` (one
    // line naming the JSON path) on the first fault.
    static std::optional<PlayerStats> ReadJson(std::string_view json, std::string* reason = nullptr);
};

}  // namespace tt
