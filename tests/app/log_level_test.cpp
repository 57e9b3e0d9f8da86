// Which engine log lines reach standard error, run as a player or a script starts the game: in
// the window only warnings and errors (a player's terminal is not flooded with a line per coin
// and per send), every line with --verbose; a log file keeps every line either way, and a
// headless run keeps every line on standard error, where scripts and tests read them. Each run
// starts on an unreadable settings file, which gives a warning (the window's run is a replay,
// which leaves the save file alone), and opens the menu, which gives an information line. The window runs on SDL's offscreen driver and replays a 30-frame recording,
// which ends it.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TT_LEAK_CHECKER 1
#else
#define TT_LEAK_CHECKER 0
#endif

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/render/window.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kInfoLine = "[info] Open Menu";
constexpr const char* kWarningLine = "[warning] The settings file ";

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct LogCase {
    const char* name;
    bool window;          // else headless
    const char* options;  // added to the command line
    bool logFile;         // with --log FILE
    bool infoOnStderr;    // an information line reaches standard error
};

// Whether the offscreen driver gives an OpenGL context here (the driver's own allocations left
// out of the leak check).
bool WindowCanOpen() {
#if TT_LEAK_CHECKER
    __lsan_disable();
#endif
    const bool available = tt::render::OffscreenAvailable();
    tt::render::ReleaseOffscreen();
#if TT_LEAK_CHECKER
    __lsan_enable();
#endif
    return available;
}

class LogLevelTest : public ::testing::TestWithParam<LogCase> {
protected:
    // Runs the game on fresh, unreadable settings; its standard error.
    std::string Run(const LogCase& c) {
        const fs::path data = dir_ / "data";
        fs::create_directories(data);
        std::ofstream(data / "settings.json") << "not settings";
        std::string cmd = std::string(TT_BINARY) + " --data-dir " + data.string() + " " + c.options;
        // The system OpenGL driver keeps allocations to the end of the process on purpose: a
        // sanitized game leaves them unreported, as the drawing tests do in process.
        if (c.window)
            cmd = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " + cmd + " --replay " + Recording().string();
        else cmd += " --headless --frames 30";
        if (c.logFile) cmd += " --log " + (dir_ / "game.log").string();
        cmd += " > " + (dir_ / "out.txt").string() + " 2> " + (dir_ / "err.txt").string();
        status_ = std::system(cmd.c_str());
        return ReadText(dir_ / "err.txt");
    }
    // A headless recording of 30 frames, made once per test.
    fs::path Recording() {
        const fs::path file = dir_ / "run.rec";
        const std::string cmd = std::string(TT_BINARY) + " --headless --frames 30 --seed 1 --record " + file.string() +
                                " --data-dir " + (dir_ / "rec-data").string() + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return file;
    }

    const tt::TempFolder folder_;
    const fs::path dir_ = folder_.path();
    int status_ = -1;
};

TEST_P(LogLevelTest, StandardErrorShowsWhatTheRunIsFor) {
    const LogCase& c = GetParam();
    if (c.window && !WindowCanOpen()) GTEST_SKIP() << "no offscreen OpenGL here";
    const std::string err = Run(c);
    ASSERT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << err;
    EXPECT_NE(err.find(kWarningLine), std::string::npos) << "a warning is always shown:\n" << err;
    EXPECT_EQ(err.find(kInfoLine) != std::string::npos, c.infoOnStderr) << err;
    if (c.logFile) {
        const std::string log = ReadText(dir_ / "game.log");
        EXPECT_NE(log.find(kInfoLine), std::string::npos) << "the log file keeps every line:\n" << log;
        EXPECT_NE(log.find(kWarningLine), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, LogLevelTest,
                         ::testing::Values(LogCase{"window", true, "", false, false},
                                           LogCase{"window_verbose", true, "--verbose", false, true},
                                           LogCase{"window_with_a_log_file", true, "", true, false},
                                           LogCase{"headless", false, "", false, true},
                                           LogCase{"headless_with_a_log_file", false, "", true, true}),
                         [](const ::testing::TestParamInfo<LogCase>& p) { return std::string(p.param.name); });

}  // namespace
