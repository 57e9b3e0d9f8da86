// A save that cannot be written keeps the previous one whole and says why in the log: on a disk
// that is really full (a small tmpfs, where the machine lets the test mount one), and at each
// step of the atomic write (create the temporary file, write it, sync it, rename it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/encryptor.h"
#include "core/player_progress.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "tests/support/process.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// The process reset mends a write fault a test leaves behind.
class SaveFailureTest : public ProcessTest {
protected:
    void TearDown() override {
        if (mounted_) ::umount2(DataDir().c_str(), MNT_DETACH);
    }

    // Mounts a 64 KiB tmpfs over the data folder; false (with the reason) where that is not allowed.
    bool MountSmallDisk(std::string& why) {
        if (::mount("tmpfs", DataDir().c_str(), "tmpfs", 0, "size=64k") != 0) {
            why = std::string("cannot mount a 64k tmpfs: ") + std::strerror(errno);
            return false;
        }
        mounted_ = true;
        return true;
    }

    // Writes into "filler" until the disk refuses one more byte.
    void FillTheDisk() const {
        const int fd = ::open((DataDir() + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string block(4096, 'f');
        for (size_t chunk : {block.size(), size_t{1}}) {
            while (::write(fd, block.data(), chunk) == static_cast<ssize_t>(chunk)) {}
        }
        const int lastError = errno;
        ::close(fd);
        ASSERT_EQ(lastError, ENOSPC) << std::strerror(lastError);
    }

    std::string SavePath() const { return DataDir() + "/kwpp"; }

    std::string SaveBytes() const {
        std::string out;
        EXPECT_TRUE(FileIo::ReadWholeFile(SavePath(), out));
        return out;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(DataDir())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static PlayerProgress WithCoins(int coins) {
        PlayerProgress p;
        p.coins = coins;
        return p;
    }

    bool mounted_ = false;
};

TEST_F(SaveFailureTest, FullDiskKeepsThePreviousSaveWholeAndLogsAnError) {
    std::string why;
    if (!MountSmallDisk(why)) GTEST_SKIP() << why;
    const PlayerProgress before = WithCoins(10);
    ASSERT_TRUE(PlayerProgressHelper::SavePlayerProgress(&before));
    const std::string saved = SaveBytes();
    ASSERT_NO_FATAL_FAILURE(FillTheDisk());

    const PlayerProgress after = WithCoins(20);
    {
        LogCapture log;
        EXPECT_FALSE(PlayerProgressHelper::SavePlayerProgress(&after));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(std::strerror(ENOSPC)), std::string::npos) << log.Lines()[0].text;
    }
    EXPECT_EQ(SaveBytes(), saved);
    EXPECT_EQ(Names(), (std::vector<std::string>{"filler", "kwpp"})) << "the temporary file is removed";
    {
        LogCapture log;
        EXPECT_EQ(PlayerProgressHelper::ReadPlayerProgress(), [] {
            PlayerProgress p = WithCoins(10);
            p.FillData();
            return p;
        }());
        EXPECT_TRUE(log.Lines().empty()) << "the kept save reads as it is, nothing is moved aside";
    }

    // Once there is room again the next save goes through.
    fs::remove(DataDir() + "/filler");
    EXPECT_TRUE(PlayerProgressHelper::SavePlayerProgress(&after));
    EXPECT_EQ(PlayerProgressHelper::ReadPlayerProgress().coins, 20);
}

// Every step of the atomic write failing in turn. Creating and renaming fail for real (an
// entry of the wrong kind is in the way, which holds even for a user that ignores
// permissions); writing and syncing fail through the file layer's fault seam. The temporary
// name is random; the seam fixes it so that something can stand in its way.
TEST_F(SaveFailureTest, EachFailingStepKeepsThePreviousSaveAndLogsAnError) {
    const std::string temporary = SavePath() + ".tmp-taken";
    const size_t size = Encryptor::EncryptBase64(PlayerProgressHelper::WriteJson(WithCoins(20))).size();
    struct Case {
        const char* step;
        std::function<void()> arrange;  // makes the step fail
        std::function<void()> undo;
        const char* reason;  // part of the logged line
        bool keepsOldSave;   // false where the thing in the way is not a save
    };
    const Case cases[] = {
        {"create",
         [&] {
             FileIo::SetTemporarySuffixForTesting([] { return std::string("taken"); });
             fs::create_directory(temporary);
         },
         [&] {
             FileIo::SetTemporarySuffixForTesting(nullptr);
             fs::remove(temporary);
         },
         "cannot create", true},
        {"write", [] { FileIo::SetWriteFaultForTesting([](size_t done) { return done >= 7; }); },
         [] { FileIo::SetWriteFaultForTesting(nullptr); }, "No space left", true},
        {"sync", [size] { FileIo::SetWriteFaultForTesting([size](size_t done) { return done >= size; }); },
         [] { FileIo::SetWriteFaultForTesting(nullptr); }, "cannot flush", true},
        // A folder holding something cannot be replaced by a file.
        {"rename",
         [&] {
             fs::remove(SavePath());
             fs::create_directories(SavePath() + "/inside");
         },
         [&] { fs::remove_all(SavePath()); }, "cannot replace", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const PlayerProgress before = WithCoins(10);
        ASSERT_TRUE(PlayerProgressHelper::SavePlayerProgress(&before));
        const std::string saved = SaveBytes();
        c.arrange();
        const std::vector<std::string> namesBefore = Names();

        const PlayerProgress after = WithCoins(20);
        LogCapture log;
        EXPECT_FALSE(PlayerProgressHelper::SavePlayerProgress(&after));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(c.reason), std::string::npos) << log.Lines()[0].text;
        EXPECT_EQ(Names(), namesBefore) << "nothing new is left in the folder";
        if (c.keepsOldSave) {
            EXPECT_EQ(SaveBytes(), saved);
        }
        c.undo();
    }
}

}  // namespace
}  // namespace tt
