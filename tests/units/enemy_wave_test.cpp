/*
 * Checks how wave files turn into EnemyWaveSO objects and how faults come back as a ContentError
 * with file, JSON path and reason. Checking has two stages: loading tests the fields themselves,
 * while CheckReferences and ValidateAll later ask whether the enemy template is registered.
 * LoadFile takes a full path; Load takes a name, looks under the content path and caches the
 * result. Content path and template lookup are static state, so a test sets them before it needs
 * them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/configuration.h"
#include "platform/engine/file_io.h"
#include "platform/engine/json_fields.h"
#include "platform/engine/paths.h"
#include "tests/support/process.h"
#include "units/enemy_wave.h"

namespace tt {
namespace {

// Wave files are written into a temporary content folder; the cache starts empty.
class EnemyWaveTest : public ProcessTest {
protected:
    // Load looks for names in the waves folder under the content path, so one layout serves both
    // LoadFile and Load.
    void SetUp() override { std::filesystem::create_directories(dir_.path() + "/waves"); }
    // Writing a name again replaces the file, which the cache test relies on. The full path is
    // returned because errors quote it.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string file = dir_.path() + "/waves/" + name + ".json";
        EXPECT_TRUE(FileIo::WriteFileAtomic(file, text));
        return file;
    }
    // The lambda holds its own copy of the set, since it is called long after this function
    // returns. A later call replaces the whole set and does not add to it. The transparent
    // comparison lets count take a string_view without building a string.
    static void KnowTemplates(std::set<std::string, std::less<>> names) {
        Configuration::templateExists = [names](std::string_view n) { return names.count(n) > 0; };
    }
    const TempFolder dir_;  // the content folder of a test that reads its own waves
};

TEST_F(EnemyWaveTest, ReadsEveryFieldAndKeepsDefaultsForMissingOnes) {
    // Every value here differs from the default checked further down, so a field that was not read
    // would show.
    const std::string file = Write("Full", R"({"WaveDelay": 2.5, "EnemyPrefab": "EnemyBasic", "EnemyDelay": 0.4,
        "EnemyDelayVariation": 0.1, "NumberOfEnemies": 7, "BossWave": true})");
    auto wave = EnemyWaveSO::LoadFile(file);
    EXPECT_FLOAT_EQ(wave->WaveDelay, 2.5f);
    EXPECT_EQ(wave->EnemyPrefab, "EnemyBasic");
    EXPECT_FLOAT_EQ(wave->EnemyDelay, 0.4f);
    EXPECT_FLOAT_EQ(wave->EnemyDelayVariation, 0.1f);
    EXPECT_EQ(wave->NumberOfEnemies, 7);
    EXPECT_TRUE(wave->BossWave);

    // EnemyPrefab is the one key that must be present; the others fall back to the defaults listed
    // here.
    auto sparse = EnemyWaveSO::LoadFile(Write("Sparse", R"({"EnemyPrefab": "EnemyBasic"})"));
    EXPECT_FLOAT_EQ(sparse->WaveDelay, 0.0f);
    EXPECT_FLOAT_EQ(sparse->EnemyDelay, 0.3f);
    EXPECT_FLOAT_EQ(sparse->EnemyDelayVariation, 0.2f);
    EXPECT_EQ(sparse->NumberOfEnemies, 10);
    EXPECT_FALSE(sparse->BossWave);
}

// Each row holds a single fault, so the reported path can only mean that one. An empty reason in
// the table matches any reason and leaves the wording open.
TEST_F(EnemyWaveTest, FaultyFileThrowsOneLineWithFilePathAndReason) {
    const struct {
        const char* name;
        const char* text;
        const char* path;    // JSON path of the fault; "" for the whole file
        const char* reason;  // the start of the reason
    } cases[] = {
        {"text delay", R"({"EnemyPrefab": "E", "WaveDelay": "3"})", "WaveDelay", "must be a number"},
        {"unknown key", R"({"EnemyPrefab": "E", "Speed": 3})", "Speed", ""},
        {"no enemies", R"({"EnemyPrefab": "E", "NumberOfEnemies": 0})", "NumberOfEnemies", "must be at least 1, got 0"},
        {"fractional count", R"({"EnemyPrefab": "E", "NumberOfEnemies": 2.5})", "NumberOfEnemies",
         "must be a whole number"},
        {"negative gap", R"({"EnemyPrefab": "E", "EnemyDelay": -0.5})", "EnemyDelay", "must not be negative"},
        {"negative variation", R"({"EnemyPrefab": "E", "EnemyDelayVariation": -1})", "EnemyDelayVariation",
         "must not be negative"},
        {"negative warning", R"({"EnemyPrefab": "E", "WaveDelay": -2})", "WaveDelay", "must not be negative"},
        {"number as flag", R"({"EnemyPrefab": "E", "BossWave": 1})", "BossWave", ""},
        {"no enemy template", R"({"NumberOfEnemies": 3})", "EnemyPrefab", "must be given"},
        {"empty enemy template", R"({"EnemyPrefab": ""})", "EnemyPrefab", "must not be empty"},
        {"not an object", R"([1, 2])", "", ""},
        {"not JSON", R"({"EnemyPrefab": )", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows reuse one file name, so LoadFile has to read the disk on every call.
        const std::string file = Write("Bad", c.text);
        try {
            EnemyWaveSO::LoadFile(file);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            const std::string line = e.what();
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            EXPECT_EQ(e.file(), file);
            // rfind with position 0 can only match at the start, so this is a prefix test. The
            // reason is compared in the same way below.
            EXPECT_EQ(line.rfind(file + ": ", 0), 0u) << line;
            EXPECT_EQ(e.path(), c.path) << line;
            EXPECT_EQ(e.reason().rfind(c.reason, 0), 0u) << line;
        }
    }
}

// The steps build on each other: a missing file, a faulty one, its corrected form, then a changed
// form that must go unnoticed.
TEST_F(EnemyWaveTest, LoadByNameCachesOnlyGoodFiles) {
    Paths::SetContentPath(dir_.path());
    EXPECT_THROW(EnemyWaveSO::Load("Missing"), ContentError);
    Write("Wave_A", R"({"EnemyPrefab": "E", "NumberOfEnemies": 0})");
    // This failure must leave no trace under the name, or the corrected file below would never be
    // read.
    EXPECT_THROW(EnemyWaveSO::Load("Wave_A"), ContentError);
    Write("Wave_A", R"({"EnemyPrefab": "E", "NumberOfEnemies": 4})");
    auto first = EnemyWaveSO::Load("Wave_A");
    EXPECT_EQ(first->name, "Wave_A");
    EXPECT_EQ(first->NumberOfEnemies, 4) << "a failed load caches nothing";
    Write("Wave_A", R"({"EnemyPrefab": "E", "NumberOfEnemies": 9})");
    EXPECT_EQ(EnemyWaveSO::Load("Wave_A"), first) << "read once per run";
    // The object already handed out is not refreshed either: it keeps 4 although the file now says
    // 9.
    EXPECT_EQ(first->NumberOfEnemies, 4);
}

TEST_F(EnemyWaveTest, MissingFileNamesTheFile) {
    Paths::SetContentPath(dir_.path());
    try {
        EnemyWaveSO::Load("Nowhere");
        ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), dir_.path() + "/waves/Nowhere.json");
        // The fault lies with the file as a whole, so there is no field to point to.
        EXPECT_EQ(e.path(), "");
    }
}

TEST_F(EnemyWaveTest, ReferenceCheckNeedsARegisteredEnemyTemplate) {
    KnowTemplates({"EnemyBasic"});
    const std::string file = Write("Ref", R"({"EnemyPrefab": "EnemyGhost"})");
    auto wave = EnemyWaveSO::LoadFile(file);  // templates are not checked at load
    try {
        wave->CheckReferences(file);
        ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.path(), "EnemyPrefab");
        EXPECT_EQ(e.reason(), "no template named \"EnemyGhost\"");
    }
    // The same object passes once its name is known, so the check looks at the current field and
    // keeps no earlier verdict.
    wave->EnemyPrefab = "EnemyBasic";
    EXPECT_NO_THROW(wave->CheckReferences(file));
}

TEST_F(EnemyWaveTest, ValidateAllChecksTheLoopWavesAndEveryLoadedWave) {
    Paths::SetContentPath(ShippedContent());
    KnowTemplates({"EnemyBasic", "EnemyRunner"});
    // Puts a basic wave into the cache, which the last check of this test depends on.
    EnemyWaveSO::Load("Wave_Basic_Small");
    try {
        EnemyWaveSO::ValidateAll();
        ADD_FAILURE() << "the boss template is unknown";
    } catch (const ContentError& e) {
        // The test never loaded BossWave by itself, so ValidateAll must have gone to that file on
        // its own.
        EXPECT_EQ(e.file(), EnemyWaveSO::AssetPath("BossWave"));
        EXPECT_EQ(e.path(), "EnemyPrefab");
    }
    KnowTemplates({"EnemyBasic", "EnemyRunner", "EnemyBoss"});
    EXPECT_NO_THROW(EnemyWaveSO::ValidateAll());
    // Runner and boss are known again and only EnemyBasic is missing, so the error has to come
    // from the wave loaded by name above.
    KnowTemplates({"EnemyRunner", "EnemyBoss"});
    EXPECT_THROW(EnemyWaveSO::ValidateAll(), ContentError) << "the loaded basic wave is checked too";
}

TEST_F(EnemyWaveTest, ShippedWavesLoadAndNameTheShippedEnemies) {
    Paths::SetContentPath(ShippedContent());
    // The only enemy names a shipped wave may use here; a wave naming another one fails its
    // reference check.
    KnowTemplates({"EnemyBasic", "EnemyRunner", "EnemyBoss"});
    const struct {
        const char* name;
        bool boss;
    } cases[] = {{"RunnerWave", false},        {"BossWave", true},          {"Wave_Basic_Small", false},
                 {"Wave_Basic_Medium", false}, {"Wave_Basic_Large", false}, {"Wave_Fast", false},
                 {"Wave_Fast_Pack", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto wave = EnemyWaveSO::Load(c.name);
        EXPECT_EQ(wave->BossWave, c.boss);
        EXPECT_NO_THROW(wave->CheckReferences(EnemyWaveSO::AssetPath(c.name)));
    }
    // Both names are also rows of the table above, so the files behind them have just been loaded
    // and checked.
    const AssetsConfiguration* assets = AssetsConfiguration::instance();
    EXPECT_EQ(assets->RunnerWave, "RunnerWave");
    EXPECT_EQ(assets->BossWave, "BossWave");
}

}  // namespace
}  // namespace tt
