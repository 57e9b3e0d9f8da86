/*
 * Checks the file helpers against a real temporary folder: atomic writes, whole-file reads,
 * existence, rename, remove and moving a file aside. A test plants entries with plain streams or
 * std::filesystem, calls FileIo, then compares the bytes and the names found in the folder, so a
 * temporary left behind shows up as an extra name. The write fault and the written hook stay in
 * force across calls, so a test that sets one has to clear it before the locals it captured go
 * away.
 */
#include "platform/engine/file_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "tests/support/process.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// The process reset mends a write fault a test leaves behind.
class FileIoTest : public ProcessTest {
protected:
    // The written hook is the application's to set once at start-up, so the reset keeps it; a
    // test that sets one takes it back.
    void TearDown() override { FileIo::SetWrittenHook(nullptr); }

    std::string PathOf(const std::string& name) const { return dir_.path() + "/" + name; }

    // Bypasses FileIo, so planting neither meets a write fault nor reaches the written hook. The
    // stream is a temporary that closes at the end of the statement, so the bytes are in the file
    // before the code under test runs.
    void Plant(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }

    // A failed read is reported but does not stop the test; the caller's comparison then runs on
    // whatever is in out.
    std::string Content(const std::string& name) const {
        std::string out;
        EXPECT_TRUE(FileIo::ReadWholeFile(PathOf(name), out)) << name;
        return out;
    }

    // Sorted because directory_iterator promises no order. It does not descend, so "save/inside"
    // counts only as "save".
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const TempFolder dir_;
};

// Byte i is (i * 31 + 7) mod 256: 7, 38, 69 and so on. As 31 is odd, 256 bytes in a row hold each
// value once, zero and newline included, so a cut at a zero byte or a newline conversion would
// show.
std::string Bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31 + 7);
    return s;
}

TEST_F(FileIoTest, AtomicWriteStoresExactlyTheBytesAndLeavesNoTemporary) {
    // The explicit length 5 keeps the zero byte; built from the literal alone, the string would
    // end after "a".
    const std::string payloads[] = {"", "x", std::string("a\0b\nc", 5), Bytes(100000)};
    for (const std::string& payload : payloads) {
        SCOPED_TRACE(payload.size());
        // If the file were overwritten in place without truncating, an old tail would survive
        // behind the shorter payloads.
        Plant("data", "previous content that is longer than some payloads");
        std::string error;
        ASSERT_TRUE(FileIo::WriteFileAtomic(PathOf("data"), payload, &error)) << error;
        EXPECT_EQ(Content("data"), payload);
        EXPECT_EQ(Names(), std::vector<std::string>{"data"});
    }
}

TEST_F(FileIoTest, FailedWriteKeepsThePreviousFileAndRemovesTheTemporary) {
    const std::string before = "the old save";
    const std::string after = Bytes(64);
    struct Case {
        const char* name;
        size_t failAt;  // the fault fires when this many bytes are written
        int reason;     // the error the message names, in the C library's own words
    };
    const Case cases[] = {
        {"nothing written", 0, ENOSPC},
        {"after one byte", 1, ENOSPC},
        {"half written", 32, ENOSPC},
        {"all written, flush fails", 64, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plant("save", before);
        // With 64 bytes to write, failAt 32 fires once at least half are out, while 64 fires only
        // when none remain, the one case that expects EIO instead of ENOSPC.
        FileIo::SetWriteFaultForTesting([&](size_t bytesSoFar) { return bytesSoFar >= c.failAt; });
        std::string error;
        EXPECT_FALSE(FileIo::WriteFileAtomic(PathOf("save"), after, &error));
        // The lambda refers to locals of this test, so the fault must not outlive them.
        FileIo::SetWriteFaultForTesting(nullptr);
        EXPECT_NE(error.find(std::strerror(c.reason)), std::string::npos) << error;
        EXPECT_EQ(Content("save"), before);
        EXPECT_EQ(Names(), std::vector<std::string>{"save"});
    }
}

TEST_F(FileIoTest, FailedRenameRemovesTheTemporary) {
    // A non-empty folder where the file should go cannot be replaced by a file.
    fs::create_directories(PathOf("save/inside"));
    std::string error;
    EXPECT_FALSE(FileIo::WriteFileAtomic(PathOf("save"), "new", &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_EQ(Names(), std::vector<std::string>{"save"});
    EXPECT_TRUE(fs::is_directory(PathOf("save/inside")));
}

TEST_F(FileIoTest, WriteIntoAMissingFolderFails) {
    std::string error;
    EXPECT_FALSE(FileIo::WriteFileAtomic(PathOf("missing/save"), "x", &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_TRUE(Names().empty());
}

TEST_F(FileIoTest, ReadRefusesWhatIsNotARegularFile) {
    fs::create_directory(PathOf("folder"));
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);  // opening it must not wait for a writer
    // Node's file system (the web build's tests) has no pipes: mkfifo makes a plain file there.
    const bool pipes = fs::is_fifo(PathOf("pipe"));
    if (!pipes) std::printf("[   NOTE   ] this file system makes no pipes; the pipe case is left out\n");
    for (const char* name : {"missing", "folder", "pipe"}) {
        SCOPED_TRACE(name);
        if (!pipes && std::string(name) == "pipe") continue;
        // Starts non-empty so that the check below proves a failed read clears the output.
        std::string out = "stale";
        std::string error;
        EXPECT_FALSE(FileIo::ReadWholeFile(PathOf(name), out, &error));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(FileIoTest, ExistenceOfEachKindOfEntry) {
    Plant("file", "x");
    fs::create_directory(PathOf("folder"));
    fs::create_symlink(PathOf("file"), PathOf("link"));
    // FileExists follows a link to its target, so this one is no file, while PathExists counts the
    // link itself.
    fs::create_symlink(PathOf("gone"), PathOf("dangling"));
    struct Case {
        const char* name;
        bool file;
        bool any;
    };
    const Case cases[] = {
        {"file", true, true},      {"link", true, true},      {"folder", false, true},
        {"dangling", false, true}, {"missing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileIo::FileExists(PathOf(c.name)), c.file);
        EXPECT_EQ(FileIo::PathExists(PathOf(c.name)), c.any);
    }
}

TEST_F(FileIoTest, RemoveAndRename) {
    Plant("a", "1");
    Plant("b", "2");
    EXPECT_TRUE(FileIo::RenameFile(PathOf("a"), PathOf("b")));
    EXPECT_EQ(Content("b"), "1");
    EXPECT_FALSE(FileIo::RenameFile(PathOf("a"), PathOf("c")));
    EXPECT_TRUE(FileIo::RemoveFile(PathOf("b")));
    EXPECT_TRUE(FileIo::RemoveFile(PathOf("b")));  // already gone is fine
    EXPECT_TRUE(Names().empty());
}

TEST_F(FileIoTest, AsideNameCountsUpWhileTaken) {
    const std::time_t stamp = 1797983999;  // 2026-12-22 23:59:59 UTC
    const std::string base = PathOf("kwpp.unreadable-20261222T235959Z");
    EXPECT_EQ(FileIo::AsideName(PathOf("kwpp"), "unreadable", stamp), base);
    // Taking each name in turn makes the next call go on: base, then base-1, then base-2.
    Plant("kwpp.unreadable-20261222T235959Z", "");
    EXPECT_EQ(FileIo::AsideName(PathOf("kwpp"), "unreadable", stamp), base + "-1");
    fs::create_directory(base + "-1");  // any kind of entry takes the name
    EXPECT_EQ(FileIo::AsideName(PathOf("kwpp"), "unreadable", stamp), base + "-2");
}

TEST_F(FileIoTest, MoveAsideKeepsTheContent) {
    Plant("kwpp", "damaged");
    std::string movedTo;
    ASSERT_TRUE(FileIo::MoveAside(PathOf("kwpp"), "unreadable", &movedTo));
    EXPECT_FALSE(FileIo::PathExists(PathOf("kwpp")));
    // The rest of the name depends on the moment of the call, so only its start can be checked;
    // rfind with position 0 matches at the beginning or not at all.
    ASSERT_EQ(movedTo.rfind(PathOf("kwpp.unreadable-"), 0), 0u) << movedTo;
    std::string moved;
    ASSERT_TRUE(FileIo::ReadWholeFile(movedTo, moved));
    EXPECT_EQ(moved, "damaged");
}

// The browser copies the data folder to lasting storage when told; a write that failed has
// nothing new to copy, and one that worked must never go untold.
TEST_F(FileIoTest, WrittenHookHearsOfEachChangeThatTookPlace) {
    std::vector<std::string> told;
    FileIo::SetWrittenHook([&](const std::string& path) { told.push_back(path); });
    ASSERT_TRUE(FileIo::WriteFileAtomic(PathOf("kwpp"), "v1"));
    EXPECT_FALSE(FileIo::WriteFileAtomic(PathOf("missing/kwpp"), "v1"));
    FileIo::SetWriteFaultForTesting([](size_t) { return true; });
    EXPECT_FALSE(FileIo::WriteFileAtomic(PathOf("kwpp"), "v2"));
    FileIo::SetWriteFaultForTesting(nullptr);
    std::string movedTo;
    ASSERT_TRUE(FileIo::MoveAside(PathOf("kwpp"), "unreadable", &movedTo));
    EXPECT_FALSE(FileIo::RenameFile(PathOf("gone"), PathOf("elsewhere")));
    FileIo::SetWrittenHook(nullptr);
    EXPECT_TRUE(FileIo::WriteFileAtomic(PathOf("kwpp"), "v3"));
    // Of the calls above, only the first write and the move succeeded while the hook was set. The
    // move reports the new path, not the old one, and the "v3" write is absent because the hook
    // was gone by then.
    EXPECT_EQ(told, (std::vector<std::string>{PathOf("kwpp"), movedTo}));
}

}  // namespace
}  // namespace tt
