// The stats file: what a play adds to its level and to the totals (and which of its figures are
// new bests), the file's round trip, and files the game must not trust: each is moved aside as
// stats.json.unreadable-<UTC>, never lost, with a warning, and the stats start empty.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "core/player_stats.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "tests/support/process.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// The tests use FileIo and std::filesystem directly to set up and inspect the folder that
// PlayerStatsHelper works in, so what the helper reports can be checked against what is really on
// disk.
class PlayerStatsTest : public ProcessTest {
protected:
    // Calling rfind with position 0 tests for a prefix without searching the rest of the name. The
    // results are bare file names in whatever order the directory yields them, so callers prepend
    // DataDir() to open one.
    std::vector<std::string> NamesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(DataDir()))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
        return out;
    }
    // Bypasses PlayerStatsHelper::Save, which lets malformed bytes reach the stats path.
    // ASSERT_TRUE needs a void function and on failure leaves this helper, not the calling test.
    void Plant(const std::string& bytes) const {
        ASSERT_TRUE(FileIo::WriteFileAtomic(PlayerStatsHelper::FilePath(), bytes));
    }
    std::string FileBytes() const {
        std::string bytes;
        FileIo::ReadWholeFile(PlayerStatsHelper::FilePath(), bytes);
        return bytes;
    }
};

// The fixed 15 enemies defeated per win feeds the totals worked out in the first test.
LevelResult Win(int level, int stars, float seconds, int hp, int coins, int lost = 0) {
    LevelResult r;
    r.level = level;
    r.won = true;
    r.stars = stars;
    r.seconds = seconds;
    r.castleHp = hp;
    r.castleMaxHp = 60;
    r.coinsEarned = coins;
    r.soldiersLost = lost;
    r.soldiersSent = 30;
    r.enemiesDefeated = 15;
    return r;
}

// Leaves won, stars, castleHp and soldiersLost at their defaults; the expectations rely on those
// meaning a loss with zero in each figure.
LevelResult Loss(int level, float seconds, int coins) {
    LevelResult r;
    r.level = level;
    r.seconds = seconds;
    r.coinsEarned = coins;
    r.castleMaxHp = 60;
    r.soldiersSent = 12;
    r.enemiesDefeated = 4;
    return r;
}

// Plays of one level in turn: what each claims as new and what the level holds after it.
TEST_F(PlayerStatsTest, EachPlayAddsToItsLevelAndClaimsOnlyTheRecordsItBeats) {
    struct Step {
        const char* name;
        LevelResult play;
        NewBests claimed;
        // Braced values run in the order plays, wins, stars, fastest seconds, castle hit points,
        // fewest soldiers lost, most coins: {3, 1, 2, 50.0f, 40, 3, 70} is three plays, one win,
        // two stars, and so on.
        LevelStats after;
    };
    NewBests coinsOnly;
    coinsOnly.coins = true;
    NewBests starsTimeHp;
    starsTimeHp.stars = starsTimeHp.time = starsTimeHp.castleHp = true;
    NewBests lostFewer;
    lostFewer.soldiersLost = true;
    // The rows share one PlayerStats, so their order matters. A tie is no record: the better win
    // loses 3 soldiers against a best of 3 and doesn't claim it. Bests are kept per figure, so a
    // one-star win can still claim fewest soldiers lost. The last loss takes 5 seconds and loses
    // nobody, yet neither the 45-second best nor the 1 soldier lost moves.
    const Step steps[] = {
        // The first play sets the records and claims none of them.
        {"a first loss", Loss(4, 20.0f, 40), {}, {1, 0, 0, 0.0f, 0, 0, 40}},
        {"more coins in a loss", Loss(4, 25.0f, 70), coinsOnly, {2, 0, 0, 0.0f, 0, 0, 70}},
        // A first win beats no earlier win: its stars, time and hit points claim nothing.
        {"the first win", Win(4, 2, 50.0f, 40, 60, 3), {}, {3, 1, 2, 50.0f, 40, 3, 70}},
        {"a better win", Win(4, 3, 45.0f, 55, 50, 3), starsTimeHp, {4, 2, 3, 45.0f, 55, 3, 70}},
        {"a worse win keeps the bests", Win(4, 1, 80.0f, 10, 10, 5), {}, {5, 3, 3, 45.0f, 55, 3, 70}},
        {"fewer soldiers lost", Win(4, 1, 90.0f, 10, 10, 1), lostFewer, {6, 4, 3, 45.0f, 55, 1, 70}},
        {"a loss leaves the win bests", Loss(4, 5.0f, 0), {}, {7, 4, 3, 45.0f, 55, 1, 70}},
    };
    PlayerStats stats;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Record both updates the stats and returns the claims, so it has to run once per step and
        // before the lookups below.
        EXPECT_EQ(stats.Record(s.play), s.claimed);
        // Stops the test on a null record before the next line dereferences it.
        ASSERT_NE(stats.Find(4), nullptr);
        EXPECT_EQ(*stats.Find(4), s.after);
    }
    EXPECT_EQ(stats.levels.size(), 1u) << "only the level played has a record";
    EXPECT_EQ(stats.StarsOf(4), 3);
    EXPECT_EQ(stats.StarsOf(3), 0);
    EXPECT_EQ(stats.totals.levelsWon, 4);
    EXPECT_EQ(stats.totals.levelsLost, 3);
    // Four wins at 15 and three losses at 4 make 72; losses count towards the totals even where
    // they can't set a best.
    EXPECT_EQ(stats.totals.enemiesDefeated, 4 * 15 + 3 * 4);
    EXPECT_EQ(stats.totals.soldiersLost, 3 + 3 + 5 + 1);
    // Totals sum the coins of each play, 240 here, while the level's own record holds just the
    // largest single haul, 70.
    EXPECT_EQ(stats.totals.coinsEarned, 40 + 70 + 60 + 50 + 10 + 10);
    EXPECT_FLOAT_EQ(stats.totals.secondsPlayed, 20 + 25 + 50 + 45 + 80 + 90 + 5);
}

TEST_F(PlayerStatsTest, CountsSaturateInsteadOfWrapping) {
    PlayerStats stats;
    stats.totals.coinsEarned = INT_MAX - 5;
    // Indexing creates the record for level 0, so its play count already sits at the limit when
    // Record tries to add one.
    stats.levels[0].plays = INT_MAX;
    // Adding 100 to INT_MAX - 5 would overflow a signed int, which is undefined behaviour in C++,
    // so the sum has to be clamped before it is stored.
    stats.Record(Loss(0, 1.0f, 100));
    EXPECT_EQ(stats.totals.coinsEarned, INT_MAX);
    EXPECT_EQ(stats.levels[0].plays, INT_MAX);
}

TEST_F(PlayerStatsTest, SavedStatsReadBackTheSameAndTheWriteIsAnnounced) {
    PlayerStats stats;
    // The plays cover the lowest level index, -1, a level with no win, and a gap up to 12. The
    // seconds are exact binary fractions, such as 95.125, so the equality check after reading
    // isn't blurred by rounding.
    stats.Record(Win(-1, 3, 17.25f, 60, 110));
    stats.Record(Win(0, 2, 22.5f, 45, 150, 2));
    stats.Record(Loss(1, 30.0f, 20));
    stats.Record(Win(12, 1, 95.125f, 20, 400));
    std::vector<std::string> written;
    FileIo::SetWrittenHook([&written](const std::string& path) { written.push_back(path); });
    ASSERT_TRUE(PlayerStatsHelper::Save(stats));
    FileIo::SetWrittenHook(nullptr);
    // The web build copies every announced write to lasting storage.
    EXPECT_EQ(written, std::vector<std::string>{PlayerStatsHelper::FilePath()});
    EXPECT_EQ(PlayerStatsHelper::FilePath(), DataDir() + "/stats.json");

    // Capturing starts after the save, so the empty log asserted below speaks for reading alone.
    LogCapture log;
    // Starts at the opposite of the expected value, so a Read that never sets it fails the test.
    bool saveAllowed = false;
    EXPECT_EQ(PlayerStatsHelper::Read(&saveAllowed), stats);
    EXPECT_TRUE(saveAllowed);
    EXPECT_TRUE(log.Lines().empty());
    // Parsing the file and writing it again must give identical bytes, which also catches unstable
    // key order or number formatting.
    EXPECT_EQ(PlayerStatsHelper::WriteJson(*PlayerStatsHelper::ReadJson(FileBytes())), FileBytes());
}

TEST_F(PlayerStatsTest, NoFileIsEmptyStatsAndKeysLeftOutOrUnknownAreFine) {
    EXPECT_EQ(PlayerStatsHelper::Read(), PlayerStats{});
    // The prefix matches both stats.json and a copy moved aside, so neither may appear.
    EXPECT_TRUE(NamesStartingWith("stats").empty()) << "reading makes no file";

    // One unknown key sits inside a level and another at the top, while mostCoins and the whole
    // totals object are left out and must come back as zeros.
    const std::optional<PlayerStats> read = PlayerStatsHelper::ReadJson(
        R"({"levels":[{"level":3,"stars":2,"wins":1,"plays":1,"later":{"x":[1,2]}}],"fromLater":true})");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->StarsOf(3), 2);
    EXPECT_EQ(read->Find(3)->mostCoins, 0);
    EXPECT_EQ(read->totals, StatsTotals{});
}

struct BadStats {
    const char* name;
    std::string text;
    const char* reasonPart;  // a piece of the warning's reason
};

std::vector<BadStats> BadStatsFiles() {
    std::string deep;
    // Brackets that never close are invalid JSON as well, so the expected reason shows that the
    // depth limit is reported first.
    for (int i = 0; i < 100000; ++i) deep += '[';
    std::string huge = R"({"levels":[],"padding":")";
    // The padding alone fills the limit and the JSON around it goes past it. The text is otherwise
    // well formed and unknown keys are accepted, so size is the one ground for refusing it.
    huge.append(PlayerStatsHelper::kMaxFileBytes, 'x');
    huge += "\"}";
    // Each reason fragment pins the check that must reject the row. 4294967296 is 2^32, one more
    // than even an unsigned 32-bit count holds, and byte 0xFF can't occur in UTF-8.
    return {
        {"empty", "", "not JSON"},
        {"not JSON", "stars: lots", "not JSON"},
        {"cut short", R"({"levels":[{"level":0,"stars":)", "not JSON"},
        {"not an object", "[1,2,3]", "must be a JSON object"},
        {"levels not a list", R"({"levels":{"0":{}}})", "must be a list"},
        {"a level not an object", R"({"levels":[3]})", "must be a JSON object"},
        {"a level without its index", R"({"levels":[{"stars":1}]})", "level"},
        {"stars as text", R"({"levels":[{"level":0,"stars":"3"}]})", "whole number"},
        {"plays a fraction", R"({"levels":[{"level":0,"plays":1.5}]})", "whole number"},
        {"wins a boolean", R"({"levels":[{"level":0,"wins":true}]})", "whole number"},
        {"seconds as text", R"({"levels":[{"level":0,"fastestSeconds":"fast"}]})", "number"},
        {"negative plays", R"({"levels":[{"level":0,"plays":-1}]})", "at least 0"},
        {"negative coins", R"({"levels":[{"level":0,"mostCoins":-50}]})", "at least 0"},
        {"negative seconds", R"({"levels":[{"level":0,"fastestSeconds":-2}]})", "negative"},
        {"negative total", R"({"totals":{"enemiesDefeated":-3}})", "at least 0"},
        {"a count beyond 32 bits", R"({"totals":{"coinsEarned":4294967296}})", "32-bit"},
        {"four stars", R"({"levels":[{"level":0,"plays":1,"wins":1,"stars":4}]})", "0 to 3"},
        {"more wins than plays", R"({"levels":[{"level":0,"plays":1,"wins":2}]})", "plays"},
        {"a level below the tutorial", R"({"levels":[{"level":-2}]})", "-1 to"},
        {"a level beyond any reached", R"({"levels":[{"level":2000000}]})", "-1 to"},
        {"a level twice", R"({"levels":[{"level":1,"stars":1},{"level":1,"stars":3}]})", "appears twice"},
        {"a key twice", R"({"levels":[{"level":1,"stars":1,"stars":3}]})", "appears twice"},
        {"nested 100,000 deep", deep, "nested deeper"},
        {"not UTF-8", "{\"levels\":[],\"x\":\"\xff\"}", "UTF-8"},
        {"huge", huge, "larger than"},
    };
}

TEST_F(PlayerStatsTest, AnUnreadableFileIsMovedAsideWithAWarningAndTheStatsStartEmpty) {
    for (const BadStats& c : BadStatsFiles()) {
        SCOPED_TRACE(c.name);
        // Clears the copy left by the previous case, otherwise the count of exactly one file moved
        // aside would fail from the second case on.
        for (const auto& e : fs::directory_iterator(DataDir())) fs::remove(e.path());
        Plant(c.text);
        LogCapture log;
        bool saveAllowed = false;

        EXPECT_EQ(PlayerStatsHelper::Read(&saveAllowed), PlayerStats{});

        // Saving stays allowed because the move has freed the path, so a later save can't
        // overwrite the damaged file.
        EXPECT_TRUE(saveAllowed);
        EXPECT_FALSE(fs::exists(PlayerStatsHelper::FilePath()));
        const std::vector<std::string> aside = NamesStartingWith("stats.json.unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        std::string kept;
        ASSERT_TRUE(FileIo::ReadWholeFile(DataDir() + "/" + aside[0], kept));
        EXPECT_EQ(kept, c.text) << "the file is kept as it was";
        ASSERT_EQ(log.Lines().size(), 1u);
        const LogLine& line = log.Lines()[0];
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find(c.reasonPart), std::string::npos) << line.text;
        // The warning must name the new file, so whoever reads the log can find the kept data.
        EXPECT_NE(line.text.find(aside[0]), std::string::npos) << line.text;

        // The next save starts the file afresh beside the one kept aside.
        PlayerStats fresh;
        fresh.Record(Win(0, 3, 20.0f, 60, 100));
        ASSERT_TRUE(PlayerStatsHelper::Save(fresh));
        EXPECT_EQ(PlayerStatsHelper::Read(), fresh);
    }
}

// A replay plays from the stats its recording holds: the file is neither read nor written, not
// even moved aside when it cannot be read.
TEST_F(PlayerStatsTest, KeptInMemoryTheFileIsNeitherReadNorWritten) {
    PlayerStats start;
    start.Record(Win(0, 2, 20.0f, 40, 100));
    // The first file is valid, and its 7 wins would show up if it were read; the second is the
    // empty case, which would be moved aside with a warning.
    for (const std::string& onDisk :
         {std::string(R"({"levels":[],"totals":{"levelsWon":7}})"), BadStatsFiles()[0].text}) {
        SCOPED_TRACE(onDisk);
        Plant(onDisk);
        // Runs on each pass to put the stats in memory back to start, since the previous pass
        // saved played over them.
        PlayerStatsHelper::KeepInMemory(start);
        LogCapture log;
        EXPECT_EQ(PlayerStatsHelper::Read(), start);
        PlayerStats played = start;
        played.Record(Win(1, 3, 30.0f, 60, 120));
        ASSERT_TRUE(PlayerStatsHelper::Save(played));
        EXPECT_EQ(PlayerStatsHelper::Read(), played);
        EXPECT_EQ(FileBytes(), onDisk);
        EXPECT_TRUE(NamesStartingWith("stats.json.unreadable-").empty());
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST_F(PlayerStatsTest, AFileThatCannotBeMovedAsideIsNeverSavedOver) {
    // A folder in the file's place cannot be read; made unmovable, its content must survive.
    fs::create_directories(DataDir() + "/stats.json/inside");
    // Renaming an entry needs write permission on the folder that holds it, so removing it from
    // DataDir() blocks the move.
    fs::permissions(DataDir(), fs::perms::owner_write, fs::perm_options::remove);
    LogCapture log;
    bool saveAllowed = true;
    EXPECT_EQ(PlayerStatsHelper::Read(&saveAllowed), PlayerStats{});
    // Restored before any check can end the test, so the folder is writable again for whatever
    // follows.
    fs::permissions(DataDir(), fs::perms::owner_write, fs::perm_options::add);
    // Root ignores the permission bits, in which case the folder was moved and the situation under
    // test never arose.
    if (!NamesStartingWith("stats.json.unreadable-").empty()) GTEST_SKIP() << "running as root: the move succeeded";
    EXPECT_FALSE(saveAllowed);
    EXPECT_TRUE(log.ContainsSubstring("not saved"));
    EXPECT_TRUE(fs::exists(DataDir() + "/stats.json/inside"));
}

TEST_F(PlayerStatsTest, StatsTooLargeForTheFileAreNotWrittenAndThePreviousFileStays) {
    PlayerStats small;
    small.Record(Win(0, 3, 20.0f, 60, 100));
    ASSERT_TRUE(PlayerStatsHelper::Save(small));
    const std::string before = FileBytes();

    PlayerStats big;
    const LevelResult play = Win(0, 3, 123.456f, 60, 100000);
    // Adds one level per 100 bytes of the limit, counting on each written record to take more than
    // that. The assertion after the loop confirms the text really is too large, whatever the limit
    // is.
    for (int level = 0; static_cast<size_t>(level) * 100 < PlayerStatsHelper::kMaxFileBytes; ++level)
        big.levels[level] = LevelStats{1, 1, 3, play.seconds, 60, 0, play.coinsEarned};
    ASSERT_GT(PlayerStatsHelper::WriteJson(big).size(), PlayerStatsHelper::kMaxFileBytes);
    LogCapture log;
    EXPECT_FALSE(PlayerStatsHelper::Save(big));
    // Matching bytes show that the refusal came without truncating or replacing the earlier save.
    EXPECT_EQ(FileBytes(), before);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
}

}  // namespace
}  // namespace tt
