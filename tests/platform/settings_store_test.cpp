/*
 * Checks the store that keeps int, float and string values by key and saves them as a JSON object
 * in settings.json in the data folder. The tests set values through static calls, save, unload the
 * store and read again, so that the second read has to come from the file. Others plant raw bytes
 * first and look at what the store makes of them, or list the folder to see which files are left.
 * The store and the data path are shared by the whole process, so the order of planting, unloading
 * and reading matters in every test.
 */
#include "platform/engine/settings_store.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "tests/support/process.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// "i0", "f3", ... built by appending (g++ 12 warns falsely on "literal" + temporary).
std::string KeyOf(const char* prefix, size_t index) {
    std::string key = prefix;
    key += std::to_string(index);
    return key;
}

// The process reset unloads the store and mends a write fault a test leaves behind.
class SettingsStoreTest : public ProcessTest {
protected:
    std::string FilePath() const { return DataDir() + "/settings.json"; }
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the store can read it. Binary mode keeps them exactly as given.
    void PlantFile(const std::string& bytes) const { std::ofstream(FilePath(), std::ios::binary) << bytes; }
    std::string FileBytes() const {
        std::string out;
        EXPECT_TRUE(FileIo::ReadWholeFile(FilePath(), out));
        return out;
    }
    // Lists everything in the folder, so a stray temporary file shows up as well. Sorted because
    // directory iteration has no set order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(DataDir())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Drops what is in memory so that the next read comes from the file.
    static void Reload() { SettingsStore::Unload(); }
};

TEST_F(SettingsStoreTest, ValuesSurviveTheFileWithTheirType) {
    const int ints[] = {0, -1, INT_MAX, INT_MIN};
    // 2.0f could be written like an int, -0.0f could lose its sign, and the smallest denormal and
    // the largest float sit at the two ends of the range.
    const float floats[] = {
        0.1f, 2.0f, -0.0f, 1e30f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()};
    // Covers the empty string, characters of two and four UTF-8 bytes, and the characters that
    // JSON requires to be escaped, among them a bare control byte.
    const std::string strings[] = {"", "plain", "\xC3\xA9\xF0\x9F\x98\x80", "quote \" backslash \\ line\n tab\t \x01"};
    for (size_t i = 0; i < std::size(ints); ++i) SettingsStore::SetInt(KeyOf("i", i), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i) SettingsStore::SetFloat(KeyOf("f", i), floats[i]);
    for (size_t i = 0; i < std::size(strings); ++i) SettingsStore::SetString(KeyOf("s", i), strings[i]);
    ASSERT_TRUE(SettingsStore::Save());
    // The folder holds just the one file after a save: nothing used while writing is left beside
    // it.
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.json"});
    Reload();

    for (size_t i = 0; i < std::size(ints); ++i) {
        const std::string key = KeyOf("i", i);
        EXPECT_EQ(SettingsStore::GetInt(key, 42), ints[i]) << key;
        EXPECT_EQ(SettingsStore::GetFloat(key, 4.5f), 4.5f) << key;  // an int stays an int
    }
    for (size_t i = 0; i < std::size(floats); ++i) {
        const std::string key = KeyOf("f", i);
        const float back = SettingsStore::GetFloat(key, 4.5f);
        EXPECT_EQ(back, floats[i]) << key;
        // -0.0f == 0.0f is true, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(back), std::signbit(floats[i])) << key;
        EXPECT_EQ(SettingsStore::GetInt(key, 42), 42) << key;  // 2.0f does not come back as an int
    }
    for (size_t i = 0; i < std::size(strings); ++i) {
        EXPECT_EQ(SettingsStore::GetString(KeyOf("s", i), "default"), strings[i]) << i;
    }
}

TEST_F(SettingsStoreTest, AbsentOrOtherTypeGivesTheDefault) {
    SettingsStore::SetInt("k", 3);
    EXPECT_EQ(SettingsStore::GetString("k", "d"), "d");
    EXPECT_EQ(SettingsStore::GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(SettingsStore::GetInt("absent", 9), 9);
    EXPECT_EQ(SettingsStore::GetInt("absent"), 0);
    SettingsStore::SetString("k", "now text");  // a set replaces any type
    EXPECT_EQ(SettingsStore::GetInt("k", 9), 9);
    EXPECT_EQ(SettingsStore::GetString("k"), "now text");
}

TEST_F(SettingsStoreTest, DeleteKeyReachesTheFileOnSave) {
    SettingsStore::SetInt("keep", 1);
    SettingsStore::SetInt("drop", 2);
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::DeleteKey("drop");
    EXPECT_FALSE(SettingsStore::HasKey("drop"));
    // The second save is what takes the key out of the file; the delete alone is checked only in
    // memory.
    ASSERT_TRUE(SettingsStore::Save());
    Reload();
    EXPECT_TRUE(SettingsStore::HasKey("keep"));
    EXPECT_FALSE(SettingsStore::HasKey("drop"));
}

TEST_F(SettingsStoreTest, DeleteAllEmptiesMemoryAndFile) {
    SettingsStore::SetInt("a", 1);
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::DeleteAll();
    EXPECT_FALSE(SettingsStore::HasKey("a"));
    // The file itself is gone at once, with no call to Save, so the reload that follows finds
    // nothing to read.
    EXPECT_TRUE(Names().empty());
    Reload();
    EXPECT_FALSE(SettingsStore::HasKey("a"));
}

// A replay reads the player's settings but leaves their file as it was, also through a delete.
TEST_F(SettingsStoreTest, KeptInMemoryTheFileIsReadButNeverWritten) {
    PlantFile("{\"volume\":0.25}");
    const std::string before = FileBytes();
    SettingsStore::KeepInMemory();
    EXPECT_EQ(SettingsStore::GetFloat("volume"), 0.25f);
    SettingsStore::SetInt("tip", 1);
    // Reports success although nothing is written, so callers need not know that the store is held
    // in memory.
    EXPECT_TRUE(SettingsStore::Save());
    EXPECT_EQ(SettingsStore::GetInt("tip"), 1);
    EXPECT_EQ(FileBytes(), before);
    SettingsStore::DeleteAll();
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(SettingsStoreTest, FileIsReadOnFirstUse) {
    // Planted before the first call to the store, since whatever is loaded stays until it is
    // unloaded. 0.25 is exact in binary, which allows the plain comparison.
    PlantFile("{\"volume\":0.25,\"runs\":3,\"name\":\"x\"}");
    EXPECT_EQ(SettingsStore::GetFloat("volume"), 0.25f);
    EXPECT_EQ(SettingsStore::GetInt("runs"), 3);
    EXPECT_EQ(SettingsStore::GetString("name"), "x");
}

TEST_F(SettingsStoreTest, SwitchingTheFolderSwitchesTheStore) {
    SettingsStore::SetInt("here", 1);
    ASSERT_TRUE(SettingsStore::Save());
    const TempFolder other;
    Paths::SetPersistentDataPath(other.path());
    EXPECT_FALSE(SettingsStore::HasKey("here"));
    // The value was saved under the first folder and has to be found there again. Going back also
    // means that the path no longer names the local folder when the test ends.
    Paths::SetPersistentDataPath(DataDir());
    EXPECT_EQ(SettingsStore::GetInt("here"), 1);
}

TEST_F(SettingsStoreTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    // 2147483648 is INT_MAX + 1, and 1e39 lies above the largest float, about 3.4e38. One bad
    // entry is enough to refuse the whole file: in the duplicate-key case not even the first "a"
    // is kept.
    const char* const cases[] = {
        "",  // empty
        "not json",
        "[1]",           // not an object
        "{\"a\":true}",  // types the store never writes
        "{\"a\":null}",
        "{\"a\":[1]}",
        "{\"a\":{}}",
        "{\"a\":1,\"a\":2}",   // duplicate key
        "{\"a\":2147483648}",  // beyond int
        "{\"a\":1e39}",        // beyond float
        "{\"a\":1}x",          // trailing garbage
        "{\"a\":\"\xFF\"}",    // not UTF-8
    };
    for (const char* bytes : cases) {
        SCOPED_TRACE(bytes);
        // Removes the file that the previous case left moved aside, as otherwise the folder would
        // hold two names and the count below would fail.
        for (const std::string& n : Names()) fs::remove(DataDir() + "/" + n);
        PlantFile(bytes);
        Reload();
        LogCapture log;
        // This first read after the reload is what loads the file, so the log capture has to be in
        // place before it.
        EXPECT_FALSE(SettingsStore::HasKey("a"));
        const std::vector<std::string> names = Names();
        ASSERT_EQ(names.size(), 1u);
        // rfind with position 0 can match only at the start, which makes this a test of the
        // prefix; what follows the dash is left open.
        EXPECT_EQ(names[0].rfind("settings.json.unreadable-", 0), 0u) << names[0];
        std::string kept;
        ASSERT_TRUE(FileIo::ReadWholeFile(DataDir() + "/" + names[0], kept));
        EXPECT_EQ(kept, bytes);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    }
}

TEST_F(SettingsStoreTest, FailedSaveKeepsThePreviousFile) {
    SettingsStore::SetInt("a", 1);
    ASSERT_TRUE(SettingsStore::Save());
    const std::string before = FileBytes();
    SettingsStore::SetInt("a", 2);
    // Fails the write once 3 bytes or more are out, so the save breaks off in the middle of the
    // document and not before it starts.
    FileIo::SetWriteFaultForTesting([](size_t bytesSoFar) { return bytesSoFar >= 3; });
    LogCapture log;
    EXPECT_FALSE(SettingsStore::Save());
    FileIo::SetWriteFaultForTesting(nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(SettingsStore::GetInt("a"), 2);  // memory still holds the change for the next save
}

TEST_F(SettingsStoreTest, ValuesTheFileCannotHoldAreRefused) {
    // JSON has no form for NaN or infinity, and its text must be valid UTF-8. "\xC3" opens a
    // two-byte character that never ends, and it stands as a key here, so keys are checked as well
    // as values. Each refusal logs one line.
    LogCapture log;
    SettingsStore::SetFloat("nan", std::nanf(""));
    SettingsStore::SetFloat("inf", std::numeric_limits<float>::infinity());
    SettingsStore::SetString("bytes", "\xFF\xFE");
    SettingsStore::SetInt("\xC3", 1);
    EXPECT_EQ(log.Lines().size(), 4u);
    for (const char* key : {"nan", "inf", "bytes", "\xC3"}) EXPECT_FALSE(SettingsStore::HasKey(key)) << key;
    EXPECT_TRUE(SettingsStore::Save());  // the file stays writable
}

}  // namespace
}  // namespace tt
