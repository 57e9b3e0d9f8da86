/*
 * Pins down the saved player record, from its arithmetic to the bytes on disk. A record is written
 * as compact JSON, turned into Base64 text by Encryptor and stored in the file "kwpp"; reading
 * goes the other way and ends with FillData, which derives the quit date. Text that cannot be read
 * yields a reason, and the file holding it is moved aside and replaced by a new record. The tables
 * are shared: the round-trip records serve the JSON and the file tests, and the rejected JSON
 * texts are encoded again as damaged files.
 */
#include "core/player_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/encryptor.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "tests/support/process.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// The complete text of a default record, compared as a whole, so key spelling, key order and
// missing spaces are all part of the format. The quit date is absent because it is derived from
// appQuitTime. The first run must store exactly this text.
const std::string kNewRecordJson =
    "{\"Level\":-1,\"globalLevelDoneCount\":0,\"tutorialDone\":false,\"coins\":0,\"musicOn\":true,"
    "\"sfxOn\":true,\"hapticOn\":true,\"appQuitTime\":0,\"finishedTutorials\":0,\"antiResurection\":false,"
    "\"CastleHpUpgradeLevel\":0,\"UnitSpeedUpgradeLevel\":0,\"ArrowDamageUpgradeLevel\":0,"
    "\"MoneyEarningsUpgradeLevel\":0}";

// A fresh persistent data folder per test, so that save files never meet; the process reset
// mends a write fault a test leaves behind.
class SaveFolderTest : public ProcessTest {
protected:
    // Spelled out here instead of asking the helper, so that the first-run test can check the
    // helper's own path against it.
    std::string SavePath() const { return DataDir() + "/kwpp"; }

    // Binary mode keeps line breaks and other bytes as given. The stream is a temporary that
    // closes at the end of the statement, so the bytes are in the file before the next read.
    void PlantSave(const std::string& bytes) const { std::ofstream(SavePath(), std::ios::binary) << bytes; }

    std::string SaveBytes() const {
        std::string out;
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function with a result.
        EXPECT_TRUE(FileIo::ReadWholeFile(SavePath(), out));
        return out;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(DataDir())) names.push_back(e.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before they are compared
        // with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> NamesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& n : Names()) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (n.rfind(prefix, 0) == 0) out.push_back(n);
        }
        return out;
    }
};

// Records that have been read carry the derived quit date, so an expected record goes through the
// same step before the comparison. The argument is a copy and the caller's record stays unfilled.
PlayerProgress Filled(PlayerProgress p) {
    p.FillData();
    return p;
}

// ---- Coins and level numbers

TEST(PlayerProgressCoins, AddAndSpend) {
    struct Case {
        int coins;
        bool spend;
        int amount;
        int expected;
    };
    // A sum that does not fit stops at the largest int: INT_MAX plus 1 stays INT_MAX. A negative
    // amount to spend changes nothing; plain subtraction would turn 1000 minus -138177 into a
    // gain, and 0 minus INT_MIN would overflow.
    const Case cases[] = {
        {30, true, 50, 0},  // more than the player has leaves 0
        {30, true, 30, 0},
        {30, true, 10, 20},
        {0, false, 10, 10},
        {5, false, -10, -5},  // adding has no lower bound
        {INT_MAX, false, 1, INT_MAX},
        {0, true, INT_MIN, 0},  // spending never pays the player
        {1000, true, -138177, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coins << (c.spend ? " spend " : " add ") << c.amount);
        PlayerProgress p;
        p.coins = c.coins;
        if (c.spend) p.SpendCoins(c.amount);
        else p.AddCoins(c.amount);
        EXPECT_EQ(p.coins, c.expected);
    }
}

TEST(PlayerProgressLevels, ShownNumbers) {
    // The columns are the stored level, the shown level and the next shown level. The stored
    // number starts at -1, so a new player sees 0 and then 1.
    const int cases[][3] = {{-1, 0, 1}, {0, 1, 2}, {4, 5, 6}};
    for (const auto& c : cases) {
        PlayerProgress p;
        p.Level = c[0];
        EXPECT_EQ(p.GUILevel(), c[1]) << c[0];
        EXPECT_EQ(p.NextGUILevel(), c[2]) << c[0];
    }
}

// ---- Calendar

TEST(PlayerProgressCalendar, DaysSinceYearOne) {
    // Reference values counted by an independent calendar implementation.
    struct Case {
        int y, m, d;
        int64_t days;
    };
    // Counting starts with 0 on the first day of year one in the Gregorian calendar. For 1 March
    // of year 4 that is three years of 365 days, 1095, plus 31 and 29 days of a leap year, 1155.
    // The dates in 2000 and 2100 lie after a February with and without a leap day.
    const Case cases[] = {{1, 1, 1, 0},         {1, 12, 31, 364},      {4, 3, 1, 1155},      {1970, 1, 1, 719162},
                          {2000, 3, 1, 730179}, {2024, 2, 29, 738944}, {2100, 3, 1, 766703}, {9999, 12, 31, 3652058}};
    for (const Case& c : cases) {
        EXPECT_EQ(DaysSinceYearOne(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(PlayerProgressCalendar, QuitDateTimeFollowsQuitTime) {
    struct Case {
        double minutes;
        int y, mo, d, h, mi, s, us;
    };
    // Minutes split into days and a time of day: 738944 days of 1440 minutes are 1064079360, and
    // 754 more minutes reach 12:34 on 29 February 2024; the remaining 0.25 is 15 seconds. In the
    // millisecond row the nearest double lies about 1.4 microseconds too high, so a result of
    // exactly 1000 needs rounding coarser than a microsecond. Values outside the calendar are held
    // at its first or last moment, and NaN counts as the first.
    const Case cases[] = {
        {0, 1, 1, 1, 0, 0, 0, 0},
        {1.5, 1, 1, 1, 0, 1, 30, 0},
        {1440, 1, 1, 2, 0, 0, 0, 0},
        {525600, 2, 1, 1, 0, 0, 0, 0},
        {1064080114.25, 2024, 2, 29, 12, 34, 15, 0},
        {1064080114.0 + 1.0 / 60000.0, 2024, 2, 29, 12, 34, 0, 1000},  // one millisecond
        {-5, 1, 1, 1, 0, 0, 0, 0},                                     // before year one
        {std::nan(""), 1, 1, 1, 0, 0, 0, 0},
        {1e300, 9999, 12, 31, 23, 59, 59, 999999},  // past the calendar's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        PlayerProgress p;
        p.appQuitTime = c.minutes;
        // Derives appQuitDateTime from appQuitTime; assigning the minutes alone does not update
        // the date.
        p.FillData();
        const DateTime& t = p.appQuitDateTime;
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.mo);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), c.h);
        EXPECT_EQ(t.Minute(), c.mi);
        EXPECT_EQ(t.Second(), c.s);
        EXPECT_EQ(t.Microsecond(), c.us);
    }
}

// Sets TZ for one test and puts the previous zone back.
class TimeZoneTest : public testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // An unset TZ and an empty one are different states, so the flag is kept next to the text.
        hadZone_ = tz != nullptr;
        // Copied into a string because a later setenv may invalidate the pointer that getenv
        // returned.
        if (tz) saved_ = tz;
    }
    void TearDown() override {
        // The C library may keep the zone it has already read, so tzset follows in both branches
        // here and after each change in UseZone.
        if (hadZone_) ::setenv("TZ", saved_.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    static void UseZone(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Whether TZ sets the local zone here. In the web build the C library takes local time from
    // the JavaScript host's own zone, whatever TZ says.
    static bool ZoneFollowsTz() {
        // Leaves this zone in force; the caller sets its own afterwards or TearDown restores the
        // old one.
        UseZone("EAST-2");
        const std::time_t noon = 12 * 3600;
        std::tm local{};
        // Noon UTC is 14:00 two hours east of it. A failed conversion returns null and counts as a
        // zone that does not follow TZ.
        return ::localtime_r(&noon, &local) && local.tm_hour == 14;
    }

private:
    bool hadZone_ = false;
    std::string saved_;
};

TEST_F(TimeZoneTest, MinutesSinceYearOneUseLocalTime) {
    using namespace std::chrono;
    const sys_time<milliseconds> instant = sys_days{year{2024} / February / 29} + 12h + 34min + 15s + 500ms;
    // The same instant in minutes: 1064080114 is 12:34 on that day, and 15.5 seconds are added as
    // a fraction.
    const double utcMinutes = 1064080114.0 + 15.5 / 60.0;
    struct Case {
        const char* zone;  // POSIX form: the offset is hours WEST of UTC
        double offsetMinutes;
    };
    // The sign is the reverse of the usual notation: "EAST-2" is ahead of UTC and adds 120
    // minutes, "WEST+5" is behind and takes away 300. The half-hour zone shows that minutes of the
    // offset count too.
    const Case cases[] = {{"UTC0", 0}, {"EAST-2", 120}, {"WEST+5", -300}, {"HALF-5:30", 330}};
    if (!ZoneFollowsTz()) GTEST_SKIP() << "this platform's local time ignores TZ (it follows the host's zone)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        UseZone(c.zone);
        // The tolerance is 60 microseconds, while neighbouring doubles of this size lie about 7
        // microseconds apart, so rounding passes but a wrong offset does not.
        EXPECT_NEAR(MinutesSinceYearOne(instant), utcMinutes + c.offsetMinutes, 1e-6);
    }
}

// ---- JSON writer and reader

TEST(PlayerProgressJson, NewRecordIsWrittenCompactInFieldOrder) {
    EXPECT_EQ(PlayerProgressHelper::WriteJson(PlayerProgress{}), kNewRecordJson);
}

// Used by the JSON round trip and by the file round trip. The vector stores copies, so one record
// can be changed and added again.
std::vector<PlayerProgress> RoundTripRecords() {
    std::vector<PlayerProgress> records;
    records.push_back(PlayerProgress{});
    PlayerProgress a;  // every field away from its new-record value
    a.Level = 7;
    a.globalLevelDoneCount = 123;
    a.tutorialDone = true;
    a.coins = 45678;
    a.musicOn = false;
    a.sfxOn = false;
    a.hapticOn = false;
    a.appQuitTime = 1064080114.2537;
    a.finishedTutorials = 3;
    a.antiResurection = true;
    a.CastleHpUpgradeLevel = 4;
    a.UnitSpeedUpgradeLevel = 5;
    a.ArrowDamageUpgradeLevel = 6;
    a.MoneyEarningsUpgradeLevel = 9;
    records.push_back(a);
    PlayerProgress limits;  // the ends of every range play can make, and doubles that are hard to print
    limits.Level = PlayerProgress::kMaxLevel;
    limits.globalLevelDoneCount = INT_MAX;
    limits.coins = INT_MAX;
    limits.finishedTutorials = INT_MAX;
    limits.CastleHpUpgradeLevel = PlayerProgress::kMaxUpgradeLevel;
    limits.MoneyEarningsUpgradeLevel = PlayerProgress::kMaxUpgradeLevel;
    // 5258964959.99 minutes lies in the last minute of year 9999.
    for (double quit : {0.1, 1.0 / 3.0, 5e-324, 5258964959.99, 4503599627.370497, 123456789.123456789, -0.0}) {
        // The list includes the smallest positive double, a time just before the calendar's end
        // and negative zero. Negative zero must be accepted although times below zero are refused.
        limits.appQuitTime = quit;
        records.push_back(limits);
    }
    return records;
}

TEST(PlayerProgressJson, EveryStoredFieldSurvivesTheText) {
    for (const PlayerProgress& p : RoundTripRecords()) {
        const std::string json = PlayerProgressHelper::WriteJson(p);
        SCOPED_TRACE(json);
        // No stored value contains text with spaces, so any blank would come from the layout.
        EXPECT_EQ(json.find_first_of(" \n\t"), std::string::npos);
        const PlayerProgressReadResult r = PlayerProgressHelper::ReadJson(json);
        // ASSERT stops the test here, because progress is dereferenced on the next line.
        ASSERT_TRUE(r.ok()) << r.reason;
        EXPECT_EQ(*r.progress, Filled(p));
        // The next save of what was read must write the same text again.
        EXPECT_EQ(PlayerProgressHelper::WriteJson(*r.progress), json);
    }
}

TEST(PlayerProgressJson, AcceptedTexts) {
    // Starts from a default record, applies the change and derives the date, so a case names just
    // the fields its text sets.
    const auto with = [](auto change) {
        PlayerProgress p;
        change(p);
        return Filled(p);
    };
    struct Case {
        std::string json;
        PlayerProgress expected;
    };
    const Case cases[] = {
        {"{}", Filled({})},  // every key missing keeps its new-record value
        {"{\"coins\":5}", with([](PlayerProgress& p) { p.coins = 5; })},
        {"{\"MoneyEarningsUpgradeLevel\":2,\"Level\":1}",  // any order
         with([](PlayerProgress& p) {
             p.MoneyEarningsUpgradeLevel = 2;
             p.Level = 1;
         })},
        {"{\"coins\":5,\"extra\":{\"a\":[1,2,{\"b\":null}],\"c\":\"x\"},\"Level\":3,\"more\":1.5}",  // unknown keys
         with([](PlayerProgress& p) {
             p.coins = 5;
             p.Level = 3;
         })},
        {"{\"coins\":2147483647,\"Level\":-1}", with([](PlayerProgress& p) {
             // Both values sit on the edge of their range: the largest int for coins and the
             // lowest level, which is -1 and not 0.
             p.coins = INT_MAX;
             p.Level = -1;
         })},
        {"{\"Level\":1000000,\"UnitSpeedUpgradeLevel\":1000000}", with([](PlayerProgress& p) {
             // The last values accepted. The table of rejected texts has 1000001 for the same two
             // fields.
             p.Level = PlayerProgress::kMaxLevel;
             p.UnitSpeedUpgradeLevel = PlayerProgress::kMaxUpgradeLevel;
         })},
        {"{\"appQuitTime\":1440}", with([](PlayerProgress& p) { p.appQuitTime = 1440; })},
        {"{\"appQuitTime\":5.2e9}", with([](PlayerProgress& p) { p.appQuitTime = 5.2e9; })},
        {"{\"appQuitTime\":1.5e2}", with([](PlayerProgress& p) { p.appQuitTime = 150; })},
        {" {\"coins\" : -0 }\n", Filled({})},
        {"{\"appQuitTime\":1e-500}", Filled({})},   // below the smallest double: 0
        {"{\"Coins\":5,\"level\":2}", Filled({})},  // keys are matched exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const PlayerProgressReadResult r = PlayerProgressHelper::ReadJson(c.json);
        ASSERT_TRUE(r.ok()) << r.reason;
        EXPECT_EQ(*r.progress, c.expected);
    }
}

// Puts all openings first and all closings after them: a depth of 2 with brackets gives "[[]]". It
// works with loops, so the depth does not use up the stack here.
std::string Nested(size_t depth, const std::string& open, const std::string& close) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += open;
    for (size_t i = 0; i < depth; ++i) s += close;
    return s;
}

struct RejectedJson {
    // Labels the case in failure output.
    std::string name;
    std::string json;
    ProgressReadError error;
};

// Each text is paired with the kind of fault it must be reported as. When a text has several
// faults, the expected kind also fixes which check comes first. UnreadableFiles stores the same
// texts in encoded form, so a new row here is tested as a file as well.
std::vector<RejectedJson> RejectedJsonTexts() {
    using E = ProgressReadError;
    // Bad UTF-8 is reported even when it follows a complete object. The type is judged before the
    // range, so 2^63 as a bool is WrongType, and 5.0 is no int although it is whole. Repeated keys
    // are refused in nested objects, under unknown names and after escapes are resolved. Year
    // 10000 would start at minute 5258964960, so 5258964961 is too late. For deep objects the
    // opening text has five characters, so inserting at 100000 * 5 puts the 1 inside the innermost
    // object.
    return {
        {"empty", "", E::NotJson},
        {"array", "[]", E::NotAnObject},
        {"number", "5", E::NotAnObject},
        {"null", "null", E::NotAnObject},
        {"string", "\"x\"", E::NotAnObject},
        {"unclosed", "{\"coins\":1", E::NotJson},
        {"truncated record", kNewRecordJson.substr(0, kNewRecordJson.size() / 2), E::NotJson},
        {"trailing garbage", "{\"coins\":1}x", E::NotJson},
        {"second object", "{\"coins\":1}{}", E::NotJson},
        {"trailing comma", "{\"coins\":1,}", E::NotJson},
        {"single quotes", "{'coins':1}", E::NotJson},
        {"leading zero", "{\"coins\":01}", E::NotJson},
        {"comment", "{/**/\"coins\":1}", E::NotJson},
        {"NaN", "{\"appQuitTime\":NaN}", E::NotJson},
        {"Infinity", "{\"appQuitTime\":Infinity}", E::NotJson},
        {"1e500", "{\"appQuitTime\":1e500}", E::OutOfRange},
        {"-1e500", "{\"appQuitTime\":-1e500}", E::OutOfRange},
        {"duplicate key", "{\"coins\":1,\"coins\":2}", E::DuplicateKey},
        {"duplicate unknown key", "{\"x\":1,\"x\":1}", E::DuplicateKey},
        {"nested duplicate", "{\"x\":{\"a\":1,\"a\":2}}", E::DuplicateKey},
        {"int as string", "{\"coins\":\"5\"}", E::WrongType},
        {"int as fraction", "{\"coins\":5.0}", E::WrongType},
        {"int as exponent", "{\"Level\":1e1}", E::WrongType},
        {"int as bool", "{\"coins\":true}", E::WrongType},
        {"int as null", "{\"coins\":null}", E::WrongType},
        {"int as array", "{\"Level\":[1]}", E::WrongType},
        {"int as object", "{\"Level\":{}}", E::WrongType},
        {"bool as int", "{\"musicOn\":1}", E::WrongType},
        {"bool as string", "{\"sfxOn\":\"true\"}", E::WrongType},
        {"number as string", "{\"appQuitTime\":\"0\"}", E::WrongType},
        {"number as bool", "{\"appQuitTime\":false}", E::WrongType},
        {"2^31", "{\"coins\":2147483648}", E::OutOfRange},
        {"-2^31-1", "{\"coins\":-2147483649}", E::OutOfRange},
        {"2^63", "{\"coins\":9223372036854775808}", E::OutOfRange},
        {"2^64", "{\"coins\":18446744073709551616}", E::OutOfRange},
        {"-10^20", "{\"Level\":-100000000000000000000}", E::OutOfRange},
        {"invalid UTF-8", "{\"x\":\"\xFF\"}", E::NotUtf8},
        {"invalid UTF-8 in a key", "{\"co\xC3ins\":1}", E::NotUtf8},
        {"invalid UTF-8 after the object", "{\"coins\":1}\xED\xA0\x80", E::NotUtf8},
        {"escaped lone surrogate", "{\"x\":\"\\ud800\"}", E::NotJson},
        {"duplicate key spelled with an escape", "{\"coins\":1,\"co\\u0069ns\":2}", E::DuplicateKey},
        {"1e500 as an int", "{\"coins\":1e500}", E::OutOfRange},
        {"1e500 under an unknown key", "{\"x\":[1e500]}", E::OutOfRange},
        {"-2^63", "{\"Level\":-9223372036854775808}", E::OutOfRange},
        // Values that fit their type but that no play can make.
        {"Level -2", "{\"Level\":-2}", E::OutOfRange},
        {"Level -5", "{\"Level\":-5}", E::OutOfRange},
        {"Level -2^31", "{\"Level\":-2147483648}", E::OutOfRange},
        {"Level past the last", "{\"Level\":1000001}", E::OutOfRange},
        {"Level 2^31-1", "{\"Level\":2147483647}", E::OutOfRange},
        {"negative coins", "{\"coins\":-1}", E::OutOfRange},
        {"negative level count", "{\"globalLevelDoneCount\":-1}", E::OutOfRange},
        {"negative tutorials", "{\"finishedTutorials\":-2147483648}", E::OutOfRange},
        {"negative castle upgrade", "{\"CastleHpUpgradeLevel\":-1000000}", E::OutOfRange},
        {"castle upgrade 2^31-1", "{\"CastleHpUpgradeLevel\":2147483647}", E::OutOfRange},
        {"negative earnings upgrade", "{\"MoneyEarningsUpgradeLevel\":-1}", E::OutOfRange},
        {"speed upgrade past the last", "{\"UnitSpeedUpgradeLevel\":1000001}", E::OutOfRange},
        {"damage upgrade past the last", "{\"ArrowDamageUpgradeLevel\":1000001}", E::OutOfRange},
        {"quit time before year one", "{\"appQuitTime\":-2.5}", E::OutOfRange},
        {"quit time -1.5e2", "{\"appQuitTime\":-1.5e2}", E::OutOfRange},
        {"quit time after year 9999", "{\"appQuitTime\":5258964961}", E::OutOfRange},
        {"quit time 2^63", "{\"appQuitTime\":9223372036854775808}", E::OutOfRange},
        {"quit time 1e21", "{\"appQuitTime\":1e21}", E::OutOfRange},
        {"quit time 1e300", "{\"appQuitTime\":1e300}", E::OutOfRange},
        {"below -2^63", "{\"Level\":-9223372036854775809}", E::OutOfRange},
        {"2^63 as a bool", "{\"musicOn\":9223372036854775808}", E::WrongType},
        {"deep arrays", "{\"x\":" + Nested(100000, "[", "]") + "}", E::TooDeep},
        {"deep objects", "{\"x\":" + Nested(100000, "{\"a\":", "}").insert(100000 * 5, "1") + "}", E::TooDeep},
        {"deep top-level array", Nested(100000, "[", "]"), E::NotAnObject},
    };
}

TEST(PlayerProgressJson, RejectedTextsGiveTheirReason) {
    for (const RejectedJson& c : RejectedJsonTexts()) {
        SCOPED_TRACE(c.name);
        const PlayerProgressReadResult r = PlayerProgressHelper::ReadJson(c.json);
        EXPECT_FALSE(r.ok());
        // Comparing names makes a failure readable. The std::string on one side forces a
        // comparison by content, where two C strings would be compared by address.
        EXPECT_EQ(ProgressReadErrorName(r.error), std::string(ProgressReadErrorName(c.error))) << r.reason;
        EXPECT_FALSE(r.reason.empty());
    }
}

// ---- The save file

TEST_F(SaveFolderTest, FirstRunCreatesTheFileAtOnce) {
    LogCapture log;
    // Reading is enough to create the file; no save is called in this test.
    const PlayerProgress p = PlayerProgressHelper::ReadPlayerProgress();
    EXPECT_EQ(p, Filled({}));
    EXPECT_EQ(PlayerProgressHelper::SaveFilePath(), SavePath());
    const std::string bytes = SaveBytes();
    // These are the characters of Base64 and its padding. A line break at the end would fail here,
    // and the reader refuses one too.
    EXPECT_EQ(bytes.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(Encryptor::DecryptBase64(bytes), kNewRecordJson);
    EXPECT_EQ(Names(), std::vector<std::string>{"kwpp"});
    // A missing file is the normal state of a first run, so it must not be logged as a fault.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SaveFolderTest, SavedRecordsReadBackWhole) {
    for (const PlayerProgress& p : RoundTripRecords()) {
        SCOPED_TRACE(PlayerProgressHelper::WriteJson(p));
        // The folder is not emptied between records, so from the second record on each save
        // replaces an existing file.
        ASSERT_TRUE(PlayerProgressHelper::SavePlayerProgress(&p));
        EXPECT_EQ(Encryptor::DecryptBase64(SaveBytes()), PlayerProgressHelper::WriteJson(p));
        EXPECT_EQ(PlayerProgressHelper::ReadPlayerProgress(), Filled(p));
        EXPECT_EQ(Names(), std::vector<std::string>{"kwpp"});  // no temporary file lingers
    }
}

TEST_F(SaveFolderTest, ReadingAGoodFileLeavesItAsItIs) {
    PlayerProgress p;
    p.coins = 77;
    ASSERT_TRUE(PlayerProgressHelper::SavePlayerProgress(&p));
    const std::string before = SaveBytes();
    EXPECT_EQ(PlayerProgressHelper::ReadPlayerProgress().coins, 77);
    // Reading writes a file when there is none or when it is damaged, but it must not alter the
    // bytes of a good one.
    EXPECT_EQ(SaveBytes(), before);
}

TEST_F(SaveFolderTest, MissingRecordIsNotSaved) {
    // A null record is refused before anything is written, so not even an empty file appears.
    EXPECT_FALSE(PlayerProgressHelper::SavePlayerProgress(nullptr));
    EXPECT_TRUE(Names().empty());
}

struct UnreadableFile {
    std::string name;
    std::string bytes;
    // The error whose name has to appear in the warning.
    ProgressReadError error;
};

// Faults of the file itself, then every rejected JSON text stored the way the game stores it.
std::vector<UnreadableFile> UnreadableFiles() {
    using E = ProgressReadError;
    // A NUL inside the bytes needs the explicit length, because a string built from a C literal
    // would stop there. The line break is inserted after eight characters, a whole number of
    // four-character groups, so it is refused even at a group boundary.
    std::vector<UnreadableFile> files = {
        {"empty file", "", E::EmptyFile},
        {"not Base64", "this is not base64!", E::NotBase64},
        {"bad length", "YWJ", E::NotBase64},
        {"trailing line break", Encryptor::EncryptBase64("{\"coins\":5}") + "\n", E::NotBase64},
        {"not UTF-8", "/w==", E::NotUtf8},
        {"JSON without Base64", "{\"coins\":5}", E::NotBase64},
        {"lone padding", "=", E::NotBase64},
        {"padding after a whole group", "AAAA=", E::NotBase64},
        {"one character", "Y", E::NotBase64},
        {"two characters", "YW", E::NotBase64},
        {"six characters", Encryptor::EncryptBase64("{\"coins\":5}").substr(0, 6), E::NotBase64},
        {"outside the alphabet", "YW-j", E::NotBase64},
        {"a byte above ASCII", "YW\xC3\xA9", E::NotBase64},
        {"a NUL byte", std::string("YW\0j", 4), E::NotBase64},
        {"a line break inside", Encryptor::EncryptBase64("{\"coins\":5}").insert(8, "\n"), E::NotBase64},
        {"Base64 of bytes that are not JSON", "AAAA", E::NotJson},
    };
    for (const RejectedJson& j : RejectedJsonTexts()) {
        // Texts the encoder cannot take (empty, not UTF-8) are covered by the cases above.
        const std::string encoded = Encryptor::EncryptBase64(j.json);
        // An empty result would plant an empty file, which is reported as EmptyFile and not as the
        // error of the row.
        if (!encoded.empty()) files.push_back({j.name, encoded, j.error});
    }
    return files;
}

TEST_F(SaveFolderTest, UnreadableFileIsMovedAsideAndReplaced) {
    for (const UnreadableFile& c : UnreadableFiles()) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so the counts of one file set aside and two files in
        // total hold for each case. Names() returns a list of its own, so deleting does not
        // disturb the loop.
        for (const std::string& n : Names()) fs::remove(DataDir() + "/" + n);
        PlantSave(c.bytes);
        // Created anew for each case, so the single expected line belongs to this read.
        LogCapture log;

        EXPECT_EQ(PlayerProgressHelper::ReadPlayerProgress(), Filled({}));

        // The end of the name varies, so the file is found by its beginning.
        const std::vector<std::string> aside = NamesStartingWith("kwpp.unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        std::string kept;
        ASSERT_TRUE(FileIo::ReadWholeFile(DataDir() + "/" + aside[0], kept));
        // The damaged bytes are kept unchanged under the new name.
        EXPECT_EQ(kept, c.bytes);
        EXPECT_EQ(Encryptor::DecryptBase64(SaveBytes()), kNewRecordJson);
        // The file set aside and the new save, with no temporary file next to them.
        EXPECT_EQ(Names().size(), 2u);
        ASSERT_EQ(log.Lines().size(), 1u);
        const LogLine& line = log.Lines()[0];
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find(ProgressReadErrorName(c.error)), std::string::npos) << line.text;
        // The warning has to name the file, so that a reader of the log can find the kept data.
        EXPECT_NE(line.text.find(aside[0]), std::string::npos) << line.text;
    }
}

TEST_F(SaveFolderTest, UnreadableFilesFromTheSameSecondAllSurvive) {
    for (int i = 0; i < 3; ++i) {
        // Overwrites the new record that the previous read put in place, so each pass starts from
        // a damaged file.
        PlantSave(std::string("damaged ").append(std::to_string(i)));
        PlayerProgressHelper::ReadPlayerProgress();
    }
    // The three reads follow each other at once, so a name made from the time in seconds alone
    // would repeat and a later file would replace an earlier one.
    EXPECT_EQ(NamesStartingWith("kwpp.unreadable-").size(), 3u);
}

PlayerProgress WithCoinsForFolderTest() {
    PlayerProgress p;
    p.coins = 5;
    return p;
}

// Something the game cannot open in the place of the file may be anything the player put there:
// it is left as it is, and play goes on with a record that is not saved over it.
TEST_F(SaveFolderTest, AFolderInThePlaceOfTheFileStaysAndNothingIsSavedOverIt) {
    // Makes "kwpp" itself a folder with something in it. A folder that is not empty cannot be
    // replaced by renaming a file onto it.
    fs::create_directories(SavePath() + "/content");
    LogCapture log;
    EXPECT_EQ(PlayerProgressHelper::ReadPlayerProgress(), Filled({}));
    // Unlike damaged contents, something that cannot be opened as a file is not moved aside.
    EXPECT_TRUE(NamesStartingWith("kwpp.unreadable-").empty());
    EXPECT_TRUE(fs::is_directory(SavePath() + "/content"));
    EXPECT_TRUE(log.ContainsSubstring("progress is not being saved"));
    const PlayerProgress p = WithCoinsForFolderTest();
    // A later save reports failure instead of clearing the folder out of the way.
    EXPECT_FALSE(PlayerProgressHelper::SavePlayerProgress(&p));
    EXPECT_TRUE(fs::is_directory(SavePath() + "/content"));
    EXPECT_EQ(Names(), std::vector<std::string>{"kwpp"});
}

TEST_F(SaveFolderTest, FailedWriteKeepsThePreviousSave) {
    PlayerProgress before;
    before.coins = 10;
    ASSERT_TRUE(PlayerProgressHelper::SavePlayerProgress(&before));
    const std::string saved = SaveBytes();
    PlayerProgress after;
    after.coins = 20;
    // The length of the text about to be written, from which the points of failure below are
    // chosen.
    const size_t size = Encryptor::EncryptBase64(PlayerProgressHelper::WriteJson(after)).size();

    // The write breaks before the first byte, after one byte, halfway, and once the whole text has
    // been written. The last point matters because complete data does not yet mean a finished
    // save.
    for (const size_t failAt : {size_t{0}, size_t{1}, size / 2, size}) {
        SCOPED_TRACE(failAt);
        FileIo::SetWriteFaultForTesting([failAt](size_t bytesSoFar) { return bytesSoFar >= failAt; });
        LogCapture log;
        EXPECT_FALSE(PlayerProgressHelper::SavePlayerProgress(&after));
        // Lifted before the checks, since the read at the end of the loop could itself write if
        // the save were damaged.
        FileIo::SetWriteFaultForTesting(nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        // The old bytes are still in place, so a save must not open the existing file for writing
        // before the new text is complete.
        EXPECT_EQ(SaveBytes(), saved);
        // The partly written text must not stay behind under another name.
        EXPECT_EQ(Names(), std::vector<std::string>{"kwpp"});
        EXPECT_EQ(PlayerProgressHelper::ReadPlayerProgress().coins, 10);
    }
}

TEST_F(SaveFolderTest, DeleteSaveFile) {
    const PlayerProgress p;
    ASSERT_TRUE(PlayerProgressHelper::SavePlayerProgress(&p));
    EXPECT_TRUE(PlayerProgressHelper::DeleteSaveFile());
    EXPECT_TRUE(Names().empty());
    // Starts after the first deletion, so it covers just the call that finds no file.
    LogCapture log;
    EXPECT_TRUE(PlayerProgressHelper::DeleteSaveFile());  // nothing to delete is not a fault
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace tt
