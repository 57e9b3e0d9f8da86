/*
 * Checks two device services: the haptics back end that remains after clearing, and the analytics
 * back end that appends one JSON object per line to a file. The file tests install a back end with
 * a fixed clock, send reports through Analytics and read the file back, so lost, merged or split
 * lines show up. They also cover odd input, a data folder that changes and a path that cannot be
 * written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/analytics.h"
#include "platform/device/haptics.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "tests/support/process.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kDecember22 = 1797983999;  // 2026-12-22T23:59:59Z

// A final newline adds no empty entry, while a raw newline inside a record would split it in two
// and change the count.
std::vector<std::string> ReadLines(const std::string& path) {
    std::string text;
    FileIo::ReadWholeFile(path, text);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(HapticsBackendTest, ClearingTheBackendLeavesAnUnsupportedNullBackend) {
    RecordingHapticsBackend& rec = Haptics::Install<RecordingHapticsBackend>(true);
    EXPECT_EQ(&Haptics::Backend(), &rec);
    // Backend() returns a reference, so clearing must leave an object behind. rec is not used
    // after this point.
    Haptics::SetBackend(nullptr);
    IHapticsBackend& fallback = Haptics::Backend();
    EXPECT_FALSE(fallback.IsSupported());
    fallback.Play(HapticType::HeavyImpact);  // must be safe to call with no device
    fallback.DeviceVibrate();
}

TEST(AnalyticsTimestampTest, FormatsUtcToTheSecond) {
    const struct {
        // long long keeps the last entry, 2^31, intact even where time_t is too narrow for it.
        long long t;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},          {946684799, "1999-12-31T23:59:59Z"},
        {951825600, "2000-02-29T12:00:00Z"},  {kDecember22, "2026-12-22T23:59:59Z"},
        {2147483648, "2038-01-19T03:14:08Z"},  // past the 32-bit second counter
    };
    for (const auto& c : cases) {
        // The web build's time_t has 32 bits: its clock cannot name a second past 2038 at all.
        if (c.t > std::numeric_limits<std::time_t>::max()) {
            std::printf("[   NOTE   ] %s is past this platform's 32-bit time_t\n", c.text);
            continue;
        }
        EXPECT_EQ(FormatUtcTimestamp(static_cast<std::time_t>(c.t)), c.text) << c.t;
    }
}

// The fixed clock makes whole lines comparable as text; clearing the back end afterwards keeps
// later tests from reporting through this one.
class AnalyticsFileTest : public ProcessTest {
protected:
    void SetUp() override {
        Analytics::Install<FileAnalyticsBackend>([] { return kDecember22; });
    }
    void TearDown() override { Analytics::SetBackend(nullptr); }
    std::string FilePath() const { return DataDir() + "/analytics.jsonl"; }
};

using Report = std::function<void(IAnalyticsBackend&)>;

// expected grows with the cases, so the whole file is compared after each report. The texts also
// fix the key order and the number format: a score is written with the short digits of a float,
// 0.33333334 for a third, and whole values keep their .0.
TEST_F(AnalyticsFileTest, EachReportAppendsExactlyOneJsonLine) {
    const struct {
        const char* name;
        Report report;
        const char* line;
    } cases[] = {
        {"start", [](IAnalyticsBackend& b) { b.GameStarted("0"); },
         R"({"event":"game_started","level":"0","time":"2026-12-22T23:59:59Z"})"},
        {"win", [](IAnalyticsBackend& b) { b.GameFinished(true, 0.85f, "1"); },
         R"({"event":"game_finished","completed":true,"score":0.85,"level":"1","time":"2026-12-22T23:59:59Z"})"},
        {"loss at zero", [](IAnalyticsBackend& b) { b.GameFinished(false, 0.0f, "-1"); },
         R"({"event":"game_finished","completed":false,"score":0.0,"level":"-1","time":"2026-12-22T23:59:59Z"})"},
        {"full hit points", [](IAnalyticsBackend& b) { b.GameFinished(true, 1.0f, "12"); },
         R"({"event":"game_finished","completed":true,"score":1.0,"level":"12","time":"2026-12-22T23:59:59Z"})"},
        {"a third", [](IAnalyticsBackend& b) { b.GameFinished(true, 1.0f / 3.0f, "7"); },
         R"({"event":"game_finished","completed":true,"score":0.33333334,"level":"7","time":"2026-12-22T23:59:59Z"})"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.report(Analytics::Backend());
        expected.push_back(c.line);
        const std::vector<std::string> lines = ReadLines(FilePath());
        EXPECT_EQ(lines, expected) << "earlier lines stay and the new one comes last";
        // Calling back() on an empty vector is undefined, so the test must stop here if nothing
        // was written.
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(nlohmann::json::accept(lines.back()));
    }
}

// JSON has no NaN or infinity, so such scores must become null, and bytes that are not UTF-8 must
// still end up in a valid string. The newline in a level has to be escaped, or one report would
// add two lines.
TEST_F(AnalyticsFileTest, OddValuesStillGiveOneValidLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        Report report;
        const char* event;
        bool scoreIsNull;
    } cases[] = {
        {"invalid UTF-8 level", [](IAnalyticsBackend& b) { b.GameStarted("\xff\xfe"); }, "game_started", false},
        {"quote and newline in level", [](IAnalyticsBackend& b) { b.GameStarted("a\"b\nc"); }, "game_started", false},
        {"NaN score", [nan](IAnalyticsBackend& b) { b.GameFinished(false, nan, "3"); }, "game_finished", true},
        {"infinite score", [inf](IAnalyticsBackend& b) { b.GameFinished(true, -inf, "3"); }, "game_finished", true},
    };
    size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.report(Analytics::Backend());
        const std::vector<std::string> lines = ReadLines(FilePath());
        ASSERT_EQ(lines.size(), ++count);
        ASSERT_TRUE(nlohmann::json::accept(lines.back())) << lines.back();
        const nlohmann::json j = nlohmann::json::parse(lines.back());
        EXPECT_EQ(j.at("event"), c.event);
        EXPECT_TRUE(j.at("level").is_string());
        if (c.scoreIsNull) {
            EXPECT_TRUE(j.at("score").is_null());
        }
    }
}

TEST_F(AnalyticsFileTest, AppendsToWhatTheFileAlreadyHolds) {
    // The seeded text ends in a newline; without it the new record would join the old one on the
    // same line.
    ASSERT_TRUE(FileIo::WriteFileAtomic(FilePath(), "{\"event\":\"game_started\",\"level\":\"5\"}\n"));
    Analytics::Backend().GameStarted("6");
    const std::vector<std::string> lines = ReadLines(FilePath());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[0]).at("level"), "5");
    EXPECT_EQ(nlohmann::json::parse(lines[1]).at("level"), "6");
}

TEST_F(AnalyticsFileTest, FollowsTheDataFolderSetAfterTheBackendWasMade) {
    // The default back end exists before the application chooses its data folder.
    const TempFolder second;
    // The folder is looked up when a report is made and not fixed at construction, which is why
    // the second folder gets the line and the first file is not created.
    Paths::SetPersistentDataPath(second.path());
    Analytics::Backend().GameStarted("2");
    EXPECT_EQ(ReadLines(second.path() + "/analytics.jsonl").size(), 1u);
    EXPECT_FALSE(fs::exists(FilePath()));
    // Points back to the fixture's folder while second still exists.
    Paths::SetPersistentDataPath(DataDir());
}

TEST_F(AnalyticsFileTest, UnwritableFileLogsAnErrorAndPlayGoesOn) {
    fs::create_directory(FilePath());  // a folder where the file should be
    {
        LogCapture log;
        Analytics::Backend().GameFinished(true, 0.5f, "4");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(FilePath()), std::string::npos) << log.Lines()[0].text;
    }
    // The directory is empty, so remove() can delete it and free the name. The first capture ended
    // with the inner scope, so the next one sees just what the later report logs.
    fs::remove(FilePath());
    LogCapture log;
    Analytics::Backend().GameStarted("4");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(ReadLines(FilePath()).size(), 1u) << "a later report writes once the file can be made";
}

}  // namespace
}  // namespace tt
