#pragma once
// PlayerProgress: everything the game remembers between runs, and PlayerProgressHelper, which
// turns it into the save file "kwpp" and back. The file is Base64 of a compact JSON object with
// fourteen keys in a fixed order; a file that cannot be read is moved aside, never destroyed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tt {

// A local calendar instant counted in microseconds from 0001-01-01 00:00 (proleptic Gregorian
// calendar, no time zone attached). Independent of the system clock's epoch and range.
struct DateTime {
    // Microseconds since 0001-01-01 00:00; always within [0, kMaxMicroseconds].
    int64_t microseconds = 0;

    // 9999-12-31 23:59:59.999999, the last instant the calendar fields can show.
    static constexpr int64_t kMaxMicroseconds = 3652059LL * 86400LL * 1000000LL - 1;

    // 0001-01-01 00:00 plus `minutes`, rounded to the microsecond. Values before year one
    // (and NaN) give year one; values past the end of year 9999 give kMaxMicroseconds, so that
    // no number read from a file can overflow.
    static DateTime FromMinutes(double minutes);
    // The instant of a calendar date and time; fields are not range-checked.
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int microsecond = 0);

    int Year() const;
    int Month() const;  // 1..12
    int Day() const;    // 1..31
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Microsecond() const;

    bool operator==(const DateTime&) const = default;
};

// Days from 0001-01-01 to the given proleptic Gregorian date (month 1..12).
int64_t DaysSinceYearOne(int year, int month, int day);

// Minutes, with fraction, from 0001-01-01 00:00 to the LOCAL date and time of `now` (the value
// stored as appQuitTime when the game pauses or quits).
double MinutesSinceYearOne(std::chrono::system_clock::time_point now);

// The record. Field order is the order of the keys in the save file.
struct PlayerProgress {
    // The largest Level a record may hold. No run comes near it (loop levels grow with every
    // pass: level 1,000,000 has waves of 166,676 runners), and a win there keeps the level, so
    // the game never writes a record it would refuse to read.
    static constexpr int kMaxLevel = 1000000;
    // The largest upgrade level a record may hold: far beyond what the coins of any run buy.
    static constexpr int kMaxUpgradeLevel = 1000000;

    // Index of the level to play next; -1 is the tutorial level.
    int Level = -1;
    // Number of level starts; +1 each time a level enters play.
    int globalLevelDoneCount = 0;
    // Stored only; no game code reads or changes it.
    bool tutorialDone = false;
    // The player's coins; SpendCoins never takes them below 0.
    int coins = 0;
    // Stored only.
    bool musicOn = true;
    // Stored only.
    bool sfxOn = true;
    // Stored only.
    bool hapticOn = true;
    // Minutes, with fraction, from 0001-01-01 00:00 to the local time of the last pause or quit.
    double appQuitTime = 0;
    // The same instant as appQuitTime; memory only, never written to the file, rebuilt from
    // appQuitTime by FillData every time the record is loaded.
    DateTime appQuitDateTime;
    // Stored only.
    int finishedTutorials = 0;
    // Stored only.
    bool antiResurection = false;
    // Level of the castle hit-point upgrade.
    int CastleHpUpgradeLevel = 0;
    // Level of the unit speed upgrade.
    int UnitSpeedUpgradeLevel = 0;
    // Level of the arrow damage upgrade.
    int ArrowDamageUpgradeLevel = 0;
    // Level of the money earnings upgrade.
    int MoneyEarningsUpgradeLevel = 0;

    // coins + newCoins with no game bound (negative amounts subtract). The sum saturates at the
    // limits of int instead of wrapping.
    void AddCoins(int newCoins);
    // coins - c, but a result below 0 becomes 0. A negative amount spends nothing: spending
    // never pays the player.
    void SpendCoins(int c);
    // appQuitDateTime <- 0001-01-01 00:00 plus appQuitTime minutes.
    void FillData();

    // The level number shown to the player: Level + 1.
    int GUILevel() const { return Level + 1; }
    // The number of the level after the current one: Level + 2.
    int NextGUILevel() const { return Level + 2; }

    bool operator==(const PlayerProgress&) const = default;
};

// Why a save file could not be turned into a record.
enum class ProgressReadError {
    None,
    CannotReadFile,  // the file system refused (not a regular file, I/O error, ...)
    EmptyFile,       // the file holds no bytes
    NotBase64,       // outside the alphabet, bad length or padding
    NotUtf8,         // the decoded bytes are not UTF-8 text
    NotJson,         // a syntax error, trailing garbage, NaN or infinity
    NotAnObject,     // valid JSON, but not an object
    DuplicateKey,    // the same key twice in one object
    WrongType,       // a known key holding a value of the wrong kind
    OutOfRange,      // an integer beyond 32 bits, a number too large for a double, or a value
                     // no play can make (a Level below -1, negative coins, ...)
    TooDeep,         // containers nested deeper than any record needs
};

const char* ProgressReadErrorName(ProgressReadError error);

// The record, or why there is none.
struct PlayerProgressReadResult {
    // Present exactly when the text was read without fault.
    std::optional<PlayerProgress> progress;
    // None when `progress` is present, else the kind of fault.
    ProgressReadError error = ProgressReadError::None;
    // Human-readable detail naming the key or position, for the log.
    std::string reason;

    bool ok() const { return progress.has_value(); }
};

class PlayerProgressHelper {
public:
    // The persistent data folder followed by "/kwpp". Worked out at each call so that it always
    // follows the folder currently set.
    static std::string SaveFilePath();

    // The most a save file may hold: a record is a few hundred bytes; anything far larger is
    // not a record, and is refused before it is read.
    static constexpr size_t kMaxSaveFileBytes = 1u << 20;

    // The record in the save file. With no file, a new record is created and saved at once.
    // A file whose content is not a record (or one above kMaxSaveFileBytes) is renamed to
    // "kwpp.unreadable-<UTC time>" (a warning names the reason), then a new record is created
    // and saved. A file the game cannot open (permissions, an I/O error, a folder or a FIFO in
    // its place) is left exactly as it is: play goes on with a new record, a warning says that
    // progress is not being saved, and no save of this run writes over it. appQuitDateTime is
    // rebuilt.
    static PlayerProgress ReadPlayerProgress();
    // Writes the record to the save file atomically. A missing record does nothing. A failed
    // write keeps the previous file, logs an error that says whether one is kept and returns
    // false; nothing is thrown.
    static bool SavePlayerProgress(const PlayerProgress* progress);
    // Why the latest SavePlayerProgress failed, or empty when it succeeded (or none was made).
    static const std::string& LastSaveError();

    // A run that must leave the save file alone (a replay, which plays from the record its
    // recording holds) keeps its record in memory: ReadPlayerProgress returns `start`, and
    // SavePlayerProgress keeps the record without touching the data folder.
    static void KeepInMemory(const PlayerProgress& start);
    // Back to the save file, with saving on (tests, and the end of a run).
    static void UseSaveFile();
    // The record the last save kept in memory (or the start record), while KeepInMemory holds.
    static const PlayerProgress& RecordInMemory();
    // Deletes the save file if there is one; false (and an error logged) if it cannot be.
    static bool DeleteSaveFile();

    // The record as compact JSON: no whitespace, the fourteen stored keys in field order.
    static std::string WriteJson(const PlayerProgress& progress);
    // A strict reader of that JSON. Missing keys keep their new-record values, unknown keys are
    // ignored; anything else that is not exactly right is an error, and so is a value no play
    // can make: Level from -1 to PlayerProgress::kMaxLevel, coins, globalLevelDoneCount and
    // finishedTutorials not negative, upgrade levels from 0 to PlayerProgress::kMaxUpgradeLevel,
    // appQuitTime from 0 to the end of year 9999. The result has FillData done.
    static PlayerProgressReadResult ReadJson(std::string_view json);
    // The whole save-file text: Base64, then UTF-8, then ReadJson.
    static PlayerProgressReadResult ReadFileText(std::string_view fileText);
};

}  // namespace tt
