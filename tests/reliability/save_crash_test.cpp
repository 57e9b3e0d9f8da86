// The save survives the process being killed at any moment. A child process saves the record
// over and over, each time with one more coin, and tells the parent through a pipe which value
// it is about to write; the parent kills it with SIGKILL after a random pause. Whatever moment
// the kill hits (writing the temporary file, syncing it, renaming it, syncing the folder), the
// save that remains must read cleanly and hold the value being written or the one before it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "core/player_progress.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "tests/support/process.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
constexpr int kMaxPauseMicros = 20000;

// Saves coins = first, first + 1, ... until killed. Before each save it writes the value to
// `announceFd`, so the parent knows the newest value that may have reached the disk.
[[noreturn]] void SaveForever(int announceFd, int32_t first) {
    Log::SetStderrEnabled(false);
    PlayerProgress progress;
    for (int32_t value = first;; ++value) {
        progress.coins = value;
        if (::write(announceFd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) ::_exit(3);
        if (!PlayerProgressHelper::SavePlayerProgress(&progress)) ::_exit(4);
    }
}

// The last whole value in the pipe, read until the writer's end is closed.
std::optional<int32_t> LastAnnounced(int readFd) {
    std::optional<int32_t> last;
    int32_t value = 0;
    size_t have = 0;
    for (;;) {
        const ssize_t n = ::read(readFd, reinterpret_cast<char*>(&value) + have, sizeof value - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<size_t>(n);
        if (have == sizeof value) {
            last = value;
            have = 0;
        }
    }
    return last;
}

class SaveCrashTest : public ProcessTest {
protected:
    // The coins of the save on disk; fails the test if there is no readable save.
    int32_t SavedCoins() const {
        std::string text;
        std::string error;
        if (!FileIo::ReadWholeFile(PlayerProgressHelper::SaveFilePath(), text, &error)) {
            ADD_FAILURE() << "no save to read: " << error;
            return -1;
        }
        const PlayerProgressReadResult read = PlayerProgressHelper::ReadFileText(text);
        if (!read.ok()) {
            ADD_FAILURE() << "the save does not read: " << ProgressReadErrorName(read.error) << ": " << read.reason;
            return -1;
        }
        return read.progress->coins;
    }

    bool AnyMovedAside() const {
        for (const auto& e : fs::directory_iterator(DataDir())) {
            if (e.path().filename().string().rfind("kwpp.unreadable-", 0) == 0) return true;
        }
        return false;
    }
};

TEST_F(SaveCrashTest, KilledDuringSavesLeavesTheLastOrThePreviousRecord) {
    PlayerProgress start;
    start.coins = 0;
    ASSERT_TRUE(PlayerProgressHelper::SavePlayerProgress(&start));

    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> pauseMicros(0, kMaxPauseMicros);
    int roundsThatSaved = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE(testing::Message() << "kill " << round);
        const int32_t base = SavedCoins();
        ASSERT_GE(base, 0);

        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveForever(fds[1], base + 1);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::optional<int32_t> announced = LastAnnounced(fds[0]);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving child stopped by itself with status " << status;

        const int32_t saved = SavedCoins();
        if (!announced) {
            EXPECT_EQ(saved, base) << "killed before its first save";
        } else {
            EXPECT_TRUE(saved == *announced || saved == *announced - 1)
                << "on disk " << saved << ", the child was writing " << *announced;
            roundsThatSaved += saved > base;
        }
        ASSERT_FALSE(AnyMovedAside());
        if (HasFailure()) break;
    }
    EXPECT_GT(roundsThatSaved, 0) << "no kill landed after a finished save; the pauses are too short";

    // What the game reads at its next start: the last save, with the killed writers' temporary
    // files left beside it and ignored.
    const int32_t last = SavedCoins();
    LogCapture log;
    EXPECT_EQ(PlayerProgressHelper::ReadPlayerProgress().coins, last);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(AnyMovedAside());
}

}  // namespace
}  // namespace tt
