/*
 * Checks the configuration assets from the JSON text on disk to the cached objects the game reads.
 * The fixture points the content path at a temporary folder, a test writes asset files there, and
 * then reads them through instance(), which caches, or through Load, which gives a separate
 * object. Bad input must end in a ConfigError whose text names the file, the key and the reason.
 * ValidateAll goes further and compares names in the assets with known templates and wave files.
 * Since the caches, paths and hooks are static, a file rewritten after a first read through
 * instance() needs a reset before it is seen.
 */
#include "core/configuration.h"
#include "scene/game_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/player_progress.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/engine/settings_store.h"
#include "tests/support/process.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// Empties every cache so that the next reads load the files again (the process fixture does
// this around each test; the tests here also do it between the files they write).
void ResetAllInstances() {
    // The cache is kept per class, so a new asset class needs its own line here; without it, its
    // old object would outlive a change of its file.
    GameplayConfiguration::ResetForTesting();
    LevelsConfiguration::ResetForTesting();
    UpgradeConfiguration::ResetForTesting();
    AssetsConfiguration::ResetForTesting();
    GUIConfiguration::ResetForTesting();
    AudioConfiguration::ResetForTesting();
    EditorConfiguration::ResetForTesting();
}

// Each name serves both as the class name given to Load and as the file name without its ending.
// WriteValidSet and the tests that go through the whole set rely on this list being complete.
const char* const kAllAssets[] = {"GameplayConfiguration", "LevelsConfiguration", "UpgradeConfiguration",
                                  "AssetsConfiguration",   "GUIConfiguration",    "AudioConfiguration",
                                  "EditorConfiguration"};

// The smallest valid LevelsConfiguration: the only asset whose empty file is not valid.
constexpr const char* kValidLevels =
    R"({"TutorialLevel": "Tutorial", "AllLevels": ["Level01", "Level02"], "LoopStartIndex": 1})";

// Each test gets its own content folder and no cached assets.
class ConfigurationTest : public ProcessTest {
protected:
    // Creates the two folders that the assets and the waves are looked up in, then makes the
    // temporary folder the content path. No asset file exists yet, so a test that reads one must
    // write it first.
    void SetUp() override {
        fs::create_directories(root_ / "_Configuration");
        fs::create_directories(root_ / "waves");
        Paths::SetContentPath(root_.path());
    }
    // The hook a test set captures its locals; the GUI manager, which sets it in play, is
    // not there to take it back.
    void TearDown() override { GUIConfiguration::onGuiVisibilityChanged = nullptr; }

    // Replaces what the file held before. The stream is a temporary that closes at the end of the
    // statement, so the text is on disk before the next line can read it.
    void WriteAsset(const std::string& typeName, const std::string& json) {
        std::ofstream(root_ / "_Configuration" / (typeName + ".json")) << json;
    }

    // Every asset present and valid, templates all known and no wave files named.
    void WriteValidSet() {
        // The order matters: the loop writes an empty object for LevelsConfiguration too, which
        // would not load, and the line after it puts a valid one in its place.
        for (const char* name : kAllAssets) WriteAsset(name, "{}");
        WriteAsset("LevelsConfiguration", kValidLevels);
    }

    const TempFolder root_;  // the content folder
};

// Builds the objects directly, with no file and no fixture, so what is compared here are the
// initial values in the classes themselves.
TEST(ConfigurationDefaultsTest, NewAssetsHoldTheCodeDefaults) {
    const GameplayConfiguration gameplay;
    EXPECT_FLOAT_EQ(gameplay.EnemyPathWidth, 0.45f);
    EXPECT_FLOAT_EQ(gameplay.SpawnNextWaveMinPercentage, 0.7f);
    EXPECT_EQ(gameplay.InputType, InputType::TapAndHold_CircleRange);
    EXPECT_EQ(gameplay.GameType, GameType::Classic);
    EXPECT_TRUE(gameplay.TowerInputAnimCurve.empty());
    // This default makes a short level list fail unless the file gives its own start. With one
    // level and no LoopStartIndex, the 5 is not below 1 and the load is refused, as a row of
    // kBadFiles shows.
    EXPECT_EQ(LevelsConfiguration().LoopStartIndex, 5);
    EXPECT_TRUE(GUIConfiguration().GuiVisible);
}

// Asset files may give an enum by number as well as by name, so moving an enumerator would
// silently change the meaning of existing files. The names from ToString matter in the same way
// for files that use text.
TEST(ConfigurationDefaultsTest, EnumeratorsKeepTheirNumbers) {
    EXPECT_EQ(static_cast<int>(InputType::TapAndHold_CircleRange), 0);
    EXPECT_EQ(static_cast<int>(InputType::DragAndRelease), 3);
    EXPECT_EQ(static_cast<int>(GameType::WithUnitCrossing), 1);
    EXPECT_EQ(static_cast<int>(Sound::Run), 2);
    EXPECT_EQ(static_cast<int>(PitchType::RandomHigh), 5);
    EXPECT_EQ(ToString(InputType::DragAndHold_State), "DragAndHold_State");
    EXPECT_EQ(ToString(GameType::WithUnitCrossing), "WithUnitCrossing");
}

// A file that leaves every key out must load, so the code defaults must pass the value checks.
TEST(ConfigurationDefaultsTest, CodeDefaultsPassTheValueChecks) {
    // LevelsConfiguration is not in the list because its defaults cannot pass: with neither a
    // tutorial name nor a level, both checks for emptiness fail.
    const FieldChecks check("defaults");
    EXPECT_NO_THROW(GameplayConfiguration().CheckValues(check));
    EXPECT_NO_THROW(UpgradeConfiguration().CheckValues(check));
    EXPECT_NO_THROW(AssetsConfiguration().CheckValues(check));
    EXPECT_NO_THROW(GUIConfiguration().CheckValues(check));
}

TEST_F(ConfigurationTest, FirstReadLoadsAndLaterReadsReturnTheSameObject) {
    WriteAsset("GameplayConfiguration", R"({"CastleBaseHP": 70})");
    GameplayConfiguration* first = GameplayConfiguration::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CastleBaseHP, 70);

    // The file now says 80, but the cached object still answers with 70. The pointer comparison
    // shows that the object itself was kept, not reloaded with equal values.
    WriteAsset("GameplayConfiguration", R"({"CastleBaseHP": 80})");
    EXPECT_EQ(GameplayConfiguration::instance(), first);
    EXPECT_EQ(GameplayConfiguration::instance()->CastleBaseHP, 70);

    // Destroys nothing the test still uses: from here on the pointer in first is not touched, as
    // the object behind it may be gone.
    GameplayConfiguration::ResetForTesting();
    EXPECT_EQ(GameplayConfiguration::instance()->CastleBaseHP, 80);
}

TEST_F(ConfigurationTest, SetInstanceReplacesTheCachedAsset) {
    auto asset = std::make_unique<GameplayConfiguration>();
    asset->BaseUnitSpeed = 9.0f;
    // The address is taken before the move, since asset is empty afterwards. Comparing it with
    // instance() shows that the cache took over this very object and did not copy it.
    GameplayConfiguration* raw = asset.get();
    GameplayConfiguration::set_instance(std::move(asset));  // no file needed
    EXPECT_EQ(GameplayConfiguration::instance(), raw);
    EXPECT_EQ(GameplayConfiguration::instance()->BaseUnitSpeed, 9.0f);

    // Emptying the cache makes the next read go to the file again.
    WriteAsset("GameplayConfiguration", R"({"BaseUnitSpeed": 3})");
    // Passing null empties the cache just as ResetForTesting does, so the next read must find the
    // file written above. The 3 in place of 9 shows that it did.
    GameplayConfiguration::set_instance(nullptr);
    EXPECT_EQ(GameplayConfiguration::instance()->BaseUnitSpeed, 3.0f);
}

// A missing file is handled in two ways. Load reports it with a null pointer and leaves the
// decision to the caller, while instance(), whose callers use the result at once, throws.
TEST_F(ConfigurationTest, MissingFileLoadsNothingAndStopsTheFirstRead) {
    EXPECT_EQ(Configuration::Load<UpgradeConfiguration>(), nullptr);
    EXPECT_EQ(Configuration::Load("UpgradeConfiguration"), nullptr);
    try {
        UpgradeConfiguration::instance();
        FAIL() << "a missing asset file must stop the read";
    } catch (const ConfigError& e) {
        // The message has no key part, because the fault lies with the file as a whole.
        EXPECT_EQ(std::string(e.what()),
                  Configuration::AssetPath("UpgradeConfiguration") + ": the asset file does not exist");
    }
}

// Every file is valid here, so a null result could only mean that the name was not recognised.
// TypeName then shows that the object is of the class asked for and not of another one that also
// accepts an empty file.
TEST_F(ConfigurationTest, LoadByNameGivesTheAssetOfThatClass) {
    WriteValidSet();
    for (const char* name : kAllAssets) {
        SCOPED_TRACE(name);
        std::unique_ptr<Configuration> asset = Configuration::Load(name);
        ASSERT_NE(asset, nullptr);
        EXPECT_STREQ(asset->TypeName(), name);
    }
    // The name must match in full: the beginning of a class name and the name of the base class
    // both give null, without an exception.
    EXPECT_EQ(Configuration::Load("Gameplay"), nullptr);
    EXPECT_EQ(Configuration::Load("Configuration"), nullptr);
}

TEST_F(ConfigurationTest, KeysLeftOutKeepTheirDefaults) {
    WriteAsset("GameplayConfiguration", R"({"CastleBaseHP": 70, "InputType": "DragAndRelease"})");
    const GameplayConfiguration* g = GameplayConfiguration::instance();
    // The expected values come from a new object and not from literals, so changing a default does
    // not break this test.
    const GameplayConfiguration defaults;
    EXPECT_EQ(g->CastleBaseHP, 70);
    EXPECT_EQ(g->InputType, InputType::DragAndRelease);
    EXPECT_EQ(g->GameType, defaults.GameType);
    EXPECT_EQ(g->TowerUnitsPerFloor, defaults.TowerUnitsPerFloor);
    EXPECT_EQ(g->EnemyPathWidth, defaults.EnemyPathWidth);
    EXPECT_EQ(g->RandomizeEnemyPositionOnRoad, defaults.RandomizeEnemyPositionOnRoad);
    EXPECT_EQ(g->TowerAttackRangeColor, defaults.TowerAttackRangeColor);
    EXPECT_TRUE(g->TowerInputAnimCurve.empty());
}

TEST_F(ConfigurationTest, ReadsEveryKindOfField) {
    // Mixes the accepted spellings on purpose. One enum is given by number and the other by name,
    // a float field gets the whole number 7, and an integer field gets 5.0, which is accepted
    // because it has no fraction; 2.5 is refused in kBadFiles.
    WriteAsset("GameplayConfiguration", R"({
        "GameType": 1,
        "InputType": "DragAndHold_State",
        "UseSnapping": true,
        "SendUnitDelay": 0.25,
        "BaseUnitSpeed": 7,
        "CastleBaseHP": 5.0,
        "TowerAttackRangeColor": [0.1, 0.2, 0.3, 0.4],
        "TowerInputAnimCurve": {"keys": [{"time": 0, "value": 0, "outTangent": 2},
                                         {"time": 1, "value": 2, "inTangent": 0.5}]}
    })");
    // One slot is filled out of the middle of the numbered lists, and it is read back by its
    // number below.
    WriteAsset("AudioConfiguration", R"({"_clipsArray_7": ["step", "step2"]})");
    const GameplayConfiguration* g = GameplayConfiguration::instance();
    EXPECT_EQ(g->GameType, GameType::WithUnitCrossing);
    EXPECT_EQ(g->InputType, InputType::DragAndHold_State);
    EXPECT_TRUE(g->UseSnapping);
    EXPECT_FLOAT_EQ(g->SendUnitDelay, 0.25f);
    EXPECT_FLOAT_EQ(g->BaseUnitSpeed, 7.0f);
    EXPECT_EQ(g->CastleBaseHP, 5);
    EXPECT_EQ(g->TowerAttackRangeColor, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    // The count is asserted first because the next two lines index into the list.
    ASSERT_EQ(g->TowerInputAnimCurve.keys().size(), 2u);
    // The members run time, value, inTangent, outTangent. The first key gives only outTangent and
    // the second only inTangent, so the tangent left out of each must read as 0.
    EXPECT_EQ(g->TowerInputAnimCurve.keys()[0], (Keyframe{0.0f, 0.0f, 0.0f, 2.0f}));
    EXPECT_EQ(g->TowerInputAnimCurve.keys()[1], (Keyframe{1.0f, 2.0f, 0.5f, 0.0f}));
    EXPECT_EQ(*AudioConfiguration::instance()->GetSoundArray(7), (std::vector<std::string>{"step", "step2"}));
}

// One faulty file and the error it must give. The members are plain pointers, so the text they
// point at has to outlive the table; literals do, and so do the two strings built below at
// namespace scope.
struct BadFile {
    const char* asset;
    const char* json;
    const char* key;  // JSON path of the fault; "" for a fault of the whole file
    // Searched for as a part of the message, so a row may leave out the tail, such as the value
    // found or the rest of a list of accepted names.
    const char* reason;
};

// A file nested far deeper than any asset: the load must stop at a fixed depth, not recurse.
const std::string kDeepJson = std::string(100000, '[') + std::string(100000, ']');
// The outermost bracket is level 1 and has an empty path, and each step inwards adds one "[0]".
// After 64 steps the reader stands at level 65, the first one past the limit, and that is the
// place the error must name.
const std::string kDeepPath = [] {
    std::string path;
    for (int i = 0; i < 64; ++i) path += "[0]";
    return path;
}();

// Numbers are tried just past several limits: 3000000000 exceeds 32 bits, 9223372036854775808
// exceeds a signed 64-bit integer and 18446744073709551616 an unsigned one, and each must give the
// same 32-bit message. 1e39 fits a double but not a float, so it is a fault of the key, while
// 1e400 fits neither and already fails as JSON. Where a minimum is checked against a maximum, a
// file may give just one of them: ShowPerfectMinDelay 20 fails against the default 15 of its
// partner. A repeated key is reported at the object that holds it.
const BadFile kBadFiles[] = {
    // Wrong JSON types and forms.
    {"GameplayConfiguration", kDeepJson.c_str(), kDeepPath.c_str(), "nested deeper than 64 levels"},
    {"GameplayConfiguration", R"({"CastleBaseHP": 60, "CastleBaseHP": 61})", "",
     "the key \"CastleBaseHP\" appears twice"},
    {"GameplayConfiguration", R"({"TowerInputAnimCurve": {"keys": [], "keys": []}})", "TowerInputAnimCurve",
     "the key \"keys\" appears twice"},
    {"GameplayConfiguration", "[1, 2]", "", "must be a JSON object"},
    {"GameplayConfiguration", "{\"CastleBaseHP\": 60,", "", "not valid JSON"},
    {"GameplayConfiguration", R"({"BaseUnitSpeed": 1e400})", "", "not valid JSON: number overflow"},
    {"GameplayConfiguration", "", "", "not valid JSON"},
    {"GameplayConfiguration", "  \n", "", "not valid JSON"},
    {"GameplayConfiguration", "{} {}", "", "not valid JSON"},
    {"GameplayConfiguration", "{\"CastleBaseHP\": 60} x", "", "not valid JSON"},
    {"GameplayConfiguration", "{\"BaseUnitSpeed\": NaN}", "", "not valid JSON"},
    {"GameplayConfiguration", "{\"InputType\": \"Drag\xFF\"}", "", "not valid JSON"},
    {"GameplayConfiguration", "\"GameplayConfiguration\"", "", "must be a JSON object"},
    {"GameplayConfiguration", "null", "", "must be a JSON object"},
    {"GameplayConfiguration", R"({"CastleBaseHP": true})", "CastleBaseHP", "must be a whole number, got true"},
    {"GameplayConfiguration", R"({"CastleBaseHP": [60]})", "CastleBaseHP", "must be a whole number"},
    {"GameplayConfiguration", R"({"CastleBaseHP": 9223372036854775808})", "CastleBaseHP",
     "must fit in a 32-bit integer"},
    {"GameplayConfiguration", R"({"CastleBaseHP": 18446744073709551616})", "CastleBaseHP",
     "must fit in a 32-bit integer"},
    {"GameplayConfiguration", R"({"UseSnapping": "true"})", "UseSnapping", "must be true or false"},
    {"GameplayConfiguration", R"({"TowerInputAnimCurve": {"keys": [3]}})", "TowerInputAnimCurve.keys[0]",
     "must be a JSON object"},
    {"GameplayConfiguration", R"({"TowerUnitsPerFloor": "five"})", "TowerUnitsPerFloor",
     "must be a whole number, got \"five\""},
    {"GameplayConfiguration", R"({"TowerUnitsPerFloor": 2.5})", "TowerUnitsPerFloor",
     "must be a whole number, got 2.5"},
    {"GameplayConfiguration", R"({"CastleBaseHP": 3000000000})", "CastleBaseHP", "must fit in a 32-bit integer"},
    {"GameplayConfiguration", R"({"CastleBaseHP": -3000000000})", "CastleBaseHP", "must fit in a 32-bit integer"},
    {"GameplayConfiguration", R"({"UseSnapping": 1})", "UseSnapping", "must be true or false, got 1"},
    {"GameplayConfiguration", R"({"BaseUnitSpeed": "fast"})", "BaseUnitSpeed", "must be a number"},
    {"GameplayConfiguration", R"({"BaseUnitSpeed": 1e39})", "BaseUnitSpeed", "must fit in a 32-bit float"},
    {"GameplayConfiguration", R"({"BaseUnitSpeed": null})", "BaseUnitSpeed", "must be a number, got null"},
    {"GameplayConfiguration", R"({"CastleBaseHp": 60})", "CastleBaseHp", "unknown key"},
    {"GameplayConfiguration", R"({"InputType": "Swipe"})", "InputType",
     "unknown value \"Swipe\", expected one of TapAndHold_CircleRange"},
    {"GameplayConfiguration", R"({"InputType": 4})", "InputType", "must be a number from 0 to 3, got 4"},
    {"GameplayConfiguration", R"({"GameType": -1})", "GameType", "must be a number from 0 to 1, got -1"},
    {"GameplayConfiguration", R"({"GameType": true})", "GameType", "must be one of Classic, WithUnitCrossing"},
    {"GameplayConfiguration", R"({"TowerAttackRangeColor": [1, 1, 1]})", "TowerAttackRangeColor",
     "must be [r, g, b, a]"},
    {"GameplayConfiguration", R"({"TowerAttackRangeColor": [1, 1, 2, 1]})", "TowerAttackRangeColor[2]",
     "must be within [0, 1], got 2"},
    {"GameplayConfiguration", R"({"TowerAttackRangeColor": [1, "x", 1, 1]})", "TowerAttackRangeColor[1]",
     "must be a number"},
    {"GameplayConfiguration", R"({"TowerInputAnimCurve": [1]})", "TowerInputAnimCurve", "must be a JSON object"},
    {"GameplayConfiguration", R"({"TowerInputAnimCurve": {}})", "TowerInputAnimCurve.keys", "must be given"},
    {"GameplayConfiguration", R"({"TowerInputAnimCurve": {"keys": [], "loop": true}})", "TowerInputAnimCurve.loop",
     "unknown key"},
    {"GameplayConfiguration", R"({"TowerInputAnimCurve": {"keys": 3}})", "TowerInputAnimCurve.keys",
     "must be a list of keys"},
    {"GameplayConfiguration", R"({"TowerInputAnimCurve": {"keys": [{"time": 0}]}})",
     "TowerInputAnimCurve.keys[0].value", "must be given"},
    {"GameplayConfiguration", R"({"TowerInputAnimCurve": {"keys": [{"time": 0, "value": 0, "weight": 1}]}})",
     "TowerInputAnimCurve.keys[0].weight", "unknown key"},
    {"GameplayConfiguration",
     R"({"TowerInputAnimCurve": {"keys": [{"time": 1, "value": 0}, {"time": 0.5, "value": 1}]}})",
     "TowerInputAnimCurve.keys[1].time", "must be greater than the previous key's time (1), got 0.5"},
    {"GameplayConfiguration", R"({"TowerInputAnimCurve": {"keys": [{"time": 0, "value": 0, "inTangent": "flat"}]}})",
     "TowerInputAnimCurve.keys[0].inTangent", "must be a number"},
    // Impossible values of play.
    {"GameplayConfiguration", R"({"TowerUnitsPerFloor": 0})", "TowerUnitsPerFloor", "must be at least 1, got 0"},
    {"GameplayConfiguration", R"({"TowerMaxFloorInputCollider": -1})", "TowerMaxFloorInputCollider",
     "must be at least 0, got -1"},
    {"GameplayConfiguration", R"({"CastleBaseHP": 0})", "CastleBaseHP", "must be at least 1, got 0"},
    {"GameplayConfiguration", R"({"TowerDragAndDropUnitCount": 0})", "TowerDragAndDropUnitCount",
     "must be at least 1, got 0"},
    {"GameplayConfiguration", R"({"PlayerUnitsProductionRate": 0})", "PlayerUnitsProductionRate",
     "must be greater than 0, got 0"},
    {"GameplayConfiguration", R"({"BaseUnitSpeed": 0})", "BaseUnitSpeed", "must be greater than 0, got 0"},
    {"GameplayConfiguration", R"({"SendUnitDelay": -0.5})", "SendUnitDelay", "must not be negative, got -0.5"},
    {"GameplayConfiguration", R"({"TowerBaseFireRate": -1})", "TowerBaseFireRate", "must not be negative, got -1"},
    {"GameplayConfiguration", R"({"TowerAttackRange": -1})", "TowerAttackRange", "must not be negative"},
    {"GameplayConfiguration", R"({"TowerInputMinRange": -1})", "TowerInputMinRange", "must not be negative"},
    {"GameplayConfiguration", R"({"TowerInputMaxRange": -1})", "TowerInputMaxRange", "must not be negative"},
    {"GameplayConfiguration", R"({"TowerInputMaxAnimTime": -2})", "TowerInputMaxAnimTime", "must not be negative"},
    {"GameplayConfiguration", R"({"PerfectVisibilityTime": -3})", "PerfectVisibilityTime", "must not be negative"},
    {"GameplayConfiguration", R"({"EnemyPathWidth": -0.1})", "EnemyPathWidth", "must not be negative, got -0.1"},
    {"GameplayConfiguration", R"({"LastEnemyAdditionalCoins": -1})", "LastEnemyAdditionalCoins", "must be at least 0"},
    {"GameplayConfiguration", R"({"ShowPerfectMinDelay": -1, "ShowPerfectMaxDelay": 0})", "ShowPerfectMinDelay",
     "must not be negative"},
    {"GameplayConfiguration", R"({"ShowPerfectMinDelay": 20})", "ShowPerfectMinDelay",
     "must not exceed ShowPerfectMaxDelay (15), got 20"},
    {"GameplayConfiguration", R"({"TowerMinArc": 0.5})", "TowerMinArc", "must not exceed TowerMaxArc (0.3), got 0.5"},
    {"GameplayConfiguration", R"({"FirstSegmentHeight": 6})", "FirstSegmentHeight",
     "must not exceed SecondSegmentHeight (5), got 6"},
    {"GameplayConfiguration", R"({"SpawnNextWaveMinPercentage": 0.9, "SpawnNextWaveMaxPercentage": 0.8})",
     "SpawnNextWaveMinPercentage", "must not exceed SpawnNextWaveMaxPercentage (0.8), got 0.9"},
    {"GameplayConfiguration", R"({"SpawnNextWaveMaxPercentage": 1.5})", "SpawnNextWaveMaxPercentage",
     "must be within [0, 1], got 1.5"},
    {"GameplayConfiguration", R"({"SpawnNextWaveMinPercentage": -0.1})", "SpawnNextWaveMinPercentage",
     "must be within [0, 1], got -0.1"},
    {"GameplayConfiguration", R"({"MoneyPercetage": 1.5})", "MoneyPercetage", "must be within [0, 1], got 1.5"},
    // Upgrades.
    {"UpgradeConfiguration", R"({"CastleHpPriceMult": -0.1})", "CastleHpPriceMult", "must not be negative, got -0.1"},
    {"UpgradeConfiguration", R"({"UnitSpeedPriceMult": -1})", "UnitSpeedPriceMult", "must not be negative"},
    {"UpgradeConfiguration", R"({"ArrowDamagePriceMult": -1})", "ArrowDamagePriceMult", "must not be negative"},
    {"UpgradeConfiguration", R"({"MoneyEarningsPriceMult": -1})", "MoneyEarningsPriceMult", "must not be negative"},
    {"UpgradeConfiguration", R"({"CastleHpFirstPrice": -100})", "CastleHpFirstPrice", "must be at least 0, got -100"},
    {"UpgradeConfiguration", R"({"MaxNumberOfArrowDamageUpgrades": -1})", "MaxNumberOfArrowDamageUpgrades",
     "must be at least 0"},
    // Levels.
    {"LevelsConfiguration", R"({"TutorialLevel": "T", "AllLevels": [], "LoopStartIndex": 0})", "AllLevels",
     "must not be empty"},
    {"LevelsConfiguration", R"({"TutorialLevel": "T", "LoopStartIndex": 0})", "AllLevels", "must not be empty"},
    {"LevelsConfiguration", R"({"AllLevels": ["A"], "LoopStartIndex": 0})", "TutorialLevel", "must not be empty"},
    {"LevelsConfiguration", R"({"TutorialLevel": "", "AllLevels": ["A"], "LoopStartIndex": 0})", "TutorialLevel",
     "must not be empty"},
    {"LevelsConfiguration", R"({"TutorialLevel": "T", "AllLevels": ["A"], "LoopStartIndex": -1})", "LoopStartIndex",
     "must be at least 0, got -1"},
    {"LevelsConfiguration", R"({"TutorialLevel": "T", "AllLevels": ["A", "B"], "LoopStartIndex": 2})", "LoopStartIndex",
     "must be below the number of AllLevels (2), got 2"},
    {"LevelsConfiguration", R"({"TutorialLevel": "T", "AllLevels": ["A"]})", "LoopStartIndex",
     "must be below the number of AllLevels (1), got 5"},
    {"LevelsConfiguration", R"({"TutorialLevel": "T", "AllLevels": ["A", 3], "LoopStartIndex": 0})", "AllLevels[1]",
     "must be text, got 3"},
    {"LevelsConfiguration", R"({"TutorialLevel": "T", "AllLevels": ["A", ""], "LoopStartIndex": 0})", "AllLevels[1]",
     "must not be empty"},
    {"LevelsConfiguration", R"({"TutorialLevel": "T", "AllLevels": "A", "LoopStartIndex": 0})", "AllLevels",
     "must be a list of text"},
    {"LevelsConfiguration", R"({"TutorialLevel": 7, "AllLevels": ["A"], "LoopStartIndex": 0})", "TutorialLevel",
     "must be text, got 7"},
    // The others.
    {"AssetsConfiguration", R"({"floorHeight": 0})", "floorHeight", "must be greater than 0, got 0"},
    {"AssetsConfiguration", R"({"BossWave": 1})", "BossWave", "must be text"},
    {"GUIConfiguration", R"({"CoinAnimTime": -1})", "CoinAnimTime", "must not be negative"},
    {"GUIConfiguration", R"({"hidePopusTime": -0.1})", "hidePopusTime", "must not be negative"},
    {"GUIConfiguration", R"({"GuiVisible": "yes"})", "GuiVisible", "must be true or false"},
    {"AudioConfiguration", R"({"_clipsArray_3": "clip"})", "_clipsArray_3", "must be a list of text"},
    {"AudioConfiguration", R"({"_clipsArray_20": []})", "_clipsArray_20", "unknown key"},
    {"EditorConfiguration", R"({"Grid": 1})", "Grid", "unknown key"},
};

// Runs each row through the same four checks, so a new kind of fault needs just a row in the
// table. The trace names the asset and its text, as a failure inside the loop would otherwise not
// tell which row it came from.
TEST_F(ConfigurationTest, BadFilesStopTheLoadWithOneLineNamingFileKeyAndReason) {
    for (const BadFile& c : kBadFiles) {
        SCOPED_TRACE(std::string(c.asset) + " " + c.json);
        WriteAsset(c.asset, c.json);
        const std::string file = Configuration::AssetPath(c.asset);
        try {
            // Load reads the file anew on each call and does not go through the cache, so the rows
            // need no reset between them even though many share one asset.
            Configuration::Load(c.asset);
            ADD_FAILURE() << "loaded without complaint";
        } catch (const ConfigError& e) {
            const std::string what = e.what();
            // A fault of the whole file has no key, and then the key part and its colon are left
            // out. For CastleBaseHP the message begins with the path, then ": CastleBaseHP: "; for
            // text that is not JSON the reason follows the path directly.
            const std::string where = *c.key ? file + ": " + c.key + ": " : file + ": ";
            // A search from the end limited to position 0 can match only at the very start, so
            // this asks whether the message begins with the expected text.
            EXPECT_EQ(what.rfind(where, 0), 0u) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
            // Checked for every row, including those whose own text holds a line break, so that an
            // error stays a single line in a log.
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
            // The error also carries the key by itself, without the file name, and this is
            // compared in full.
            EXPECT_EQ(e.path(), c.key);
        }
    }
}

// Keys come from the file: one holding a control character must still give a one-line message,
// with the character shown escaped, while path() keeps the key as the file has it.
TEST_F(ConfigurationTest, ControlCharactersInKeysStayOnTheMessagesLine) {
    const struct {
        // Written as raw strings, so the backslashes reach the file as JSON escapes. The parser
        // turns them into real control characters, which is why the key has to be escaped again
        // before it is shown.
        const char* json;
        std::string key;    // as decoded from the file
        const char* shown;  // as the message shows it
    } cases[] = {
        {R"({"Coin\nAnimTime": 1})", "Coin\nAnimTime", "Coin\\nAnimTime"},
        {R"({"Coin\r\tTime": 1})", "Coin\r\tTime", "Coin\\r\\tTime"},
        {R"({"\u0001\u001f\u007f": 1})", "\x01\x1f\x7f", "\\u0001\\u001f\\u007f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        WriteAsset("GUIConfiguration", c.json);
        try {
            Configuration::Load("GUIConfiguration");
            ADD_FAILURE() << "loaded without complaint";
        } catch (const ConfigError& e) {
            // The whole message is compared here, not just parts of it, so a control character
            // left unescaped anywhere in it would be noticed.
            EXPECT_EQ(std::string(e.what()),
                      Configuration::AssetPath("GUIConfiguration") + ": " + c.shown + ": unknown key");
            // The path must hold the decoded characters: for the first case a real line break
            // between Coin and AnimTime, not a backslash and an n.
            EXPECT_EQ(e.path(), c.key);
        }
    }
}

TEST_F(ConfigurationTest, CreateLoopLevelsKeepsTheTailFromTheStartIndex) {
    struct Case {
        int32_t start;
        // Positions in AllLevels, counted from 0; the names are looked up from them when the case
        // runs.
        std::vector<int> expectedIndices;
    };
    // With twelve levels, start 5 gives the seven names from Level6 to Level12, and start 11 the
    // last name alone. Start 12 equals the size and must give an empty list without reading past
    // the end. Loading a file refuses that start, but an object filled in code can still hold it.
    const Case cases[] = {
        {5, {5, 6, 7, 8, 9, 10, 11}},
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {11, {11}},
        {12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        LevelsConfiguration levels;
        for (int i = 1; i <= 12; ++i) levels.AllLevels.push_back("Level" + std::to_string(i));
        // An old entry is put in first, so the comparison fails if the method adds to the list and
        // does not replace it.
        levels.LoopLevels = {"Stale"};
        levels.LoopStartIndex = c.start;
        levels.CreateLoopLevels();
        std::vector<std::string> expected;
        for (int i : c.expectedIndices) expected.push_back(levels.AllLevels[static_cast<std::size_t>(i)]);
        EXPECT_EQ(levels.LoopLevels, expected);
    }
}

TEST_F(ConfigurationTest, CreateLoopLevelsChangesTheLoadedInstance) {
    // Two levels and start 1 leave just the second one in the loop. Asking for the instance again
    // afterwards shows that the change was made in the cached object and lasts between calls.
    WriteAsset("LevelsConfiguration", kValidLevels);
    LevelsConfiguration::instance()->CreateLoopLevels();
    EXPECT_EQ(LevelsConfiguration::instance()->LoopLevels, (std::vector<std::string>{"Level02"}));
}

// A number is turned into one of twenty separate members, so the ends and a two-digit number are
// tried: 0, 1, 10 and 19 exist, while 20, -1 and 1000 must give null.
TEST(AudioConfigurationTest, GetSoundArrayGivesTheNumberedSlotOrNothing) {
    AudioConfiguration audio;
    audio._clipsArray_0 = {"zero"};
    audio._clipsArray_19 = {"nineteen"};
    struct Case {
        int index;
        // Compared as an address, so the result must point at the member itself and not at a copy.
        // Slots 1 and 10 are left empty, and they must still give their own empty list, which is
        // different from the null for a number that has no slot.
        const std::vector<std::string>* expected;
    };
    const Case cases[] = {
        {0, &audio._clipsArray_0},
        {1, &audio._clipsArray_1},
        {10, &audio._clipsArray_10},
        {19, &audio._clipsArray_19},
        {20, nullptr},
        {-1, nullptr},
        {1000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(audio.GetSoundArray(c.index), c.expected);
    }
}

TEST_F(ConfigurationTest, GuiVisibilityChangeLogsAndReachesTheHook) {
    GUIConfiguration gui;
    {
        // The first capture ends with this block, before the second one begins, so the lines of
        // the two calls are not mixed. The hook is still null here, and the call must get by
        // without it.
        LogCapture log;
        gui.OnGuiVisibleValueChanged();  // no UI yet: only the log line
        EXPECT_EQ(log.Texts(), (std::vector<std::string>{"OnGuiVisibleValueChanged"}));
    }
    int calls = 0;
    // The hook is static, so it is reached from a local object that was never made the cached
    // instance.
    GUIConfiguration::onGuiVisibilityChanged = [&] { ++calls; };
    LogCapture log;
    gui.OnGuiVisibleValueChanged();
    // Exactly one call for one change, so a listener is not told twice.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("OnGuiVisibleValueChanged"));
}

TEST_F(ConfigurationTest, ClearAllGameFilesDeletesSaveAndSettings) {
    // The data path belongs to the whole process. It is noted here and put back at the end, so
    // that later tests do not go on working in this folder.
    const std::string savedData = Paths::PersistentDataPath();
    Paths::SetPersistentDataPath((root_ / "data").string());
    // The file path is asked for after the data path has changed, so the save that is written and
    // later deleted lies in the temporary folder and not among real saved games.
    std::ofstream(PlayerProgressHelper::SaveFilePath()) << "save";
    SettingsStore::SetInt("volume", 3);
    // The settings must really reach the disk first. If this failed, the later check that the file
    // is gone would pass without anything having been deleted.
    ASSERT_TRUE(SettingsStore::Save());

    LogCapture log;
    GameplayConfiguration().ClearAllGameFiles();
    EXPECT_FALSE(fs::exists(PlayerProgressHelper::SaveFilePath()));
    EXPECT_FALSE(fs::exists(SettingsStore::FilePath()));
    // Deleting the file would not be enough: the value held in memory has to go too, or a later
    // Save could write it back.
    EXPECT_FALSE(SettingsStore::HasKey("volume"));
    EXPECT_TRUE(log.Contains("All data cleared!"));

    // The settings in memory are dropped before the path is restored, so nothing from this folder
    // is carried over to the old one.
    SettingsStore::Unload();
    Paths::SetPersistentDataPath(savedData);
}

// ValidateAll: the checks against templates and wave files, on top of every check at load.
class ConfigurationValidateTest : public ConfigurationTest {
protected:
    // The base fixture must run first, because it creates the folder that WriteValidSet writes
    // into. The starting point is a set that passes, so a test changes one file and knows that the
    // error comes from it.
    void SetUp() override {
        ConfigurationTest::SetUp();
        WriteValidSet();
        // Replaces the template lookup with the small set below, so these tests need no real
        // prefabs. The set is searched at the moment of the call, and the view is copied to a
        // string because the set is keyed by strings.
        Configuration::templateExists = [this](std::string_view name) { return known_.count(std::string(name)) > 0; };
    }
    // Writes an empty object: the valid case passes with it, and the error expected for a wave is
    // that its file does not exist.
    void WriteWave(const std::string& name) { std::ofstream(root_ / "waves" / (name + ".json")) << "{}"; }

    // The first three names are those used by kValidLevels, so the untouched set passes. The last
    // two are for the asset fields that name prefabs.
    std::set<std::string> known_{"Tutorial", "Level01", "Level02", "Floor", "Coin"};
};

TEST_F(ConfigurationValidateTest, AValidSetPasses) {
    // The two prefab names are looked up among the templates, while Boss is looked up as
    // waves/Boss.json. Boss is not a known template, so this would fail if the wave were checked
    // in the wrong place.
    WriteAsset("AssetsConfiguration",
               R"({"TowerFloorPrefab": "Floor", "UICoinPrefab": "Coin", "BossWave": "Boss", "RunnerWave": ""})");
    WriteWave("Boss");
    EXPECT_NO_THROW(Configuration::ValidateAll());
}

TEST_F(ConfigurationValidateTest, UnknownNamesStopTheStart) {
    // The first five rows name templates that known_ lacks, and the last two name wave files that
    // were not written. For lists the key carries the position, so AllLevels[1] points at Level99
    // while Level01 before it is accepted.
    const BadFile cases[] = {
        {"LevelsConfiguration", R"({"TutorialLevel": "Intro", "AllLevels": ["Level01"], "LoopStartIndex": 0})",
         "TutorialLevel", "no template named \"Intro\""},
        {"LevelsConfiguration",
         R"({"TutorialLevel": "Tutorial", "AllLevels": ["Level01", "Level99"], "LoopStartIndex": 0})", "AllLevels[1]",
         "no template named \"Level99\""},
        {"LevelsConfiguration",
         R"({"TutorialLevel": "Tutorial", "AllLevels": ["Level01"], "LoopStartIndex": 0, "LoopLevels": ["Nope"]})",
         "LoopLevels[0]", "no template named \"Nope\""},
        {"AssetsConfiguration", R"({"TopSegmentTwo": "Segment2"})", "TopSegmentTwo", "no template named \"Segment2\""},
        {"AssetsConfiguration", R"({"PerfectPrefab": "Star"})", "PerfectPrefab", "no template named \"Star\""},
        {"AssetsConfiguration", R"({"BossWave": "BossWave"})", "BossWave", "/waves/BossWave.json does not exist"},
        {"AssetsConfiguration", R"({"RunnerWave": "Runners"})", "RunnerWave", "/waves/Runners.json does not exist"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.json);
        // Puts back the file that the row before replaced, so that just one asset is wrong at a
        // time and the error cannot come from an earlier row.
        WriteValidSet();
        WriteAsset(c.asset, c.json);
        // ValidateAll uses objects that are already cached. Without this reset, the second row
        // would still be judged by the level list loaded for the first.
        ResetAllInstances();
        try {
            Configuration::ValidateAll();
            ADD_FAILURE() << "validated without complaint";
        } catch (const ConfigError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(Configuration::AssetPath(c.asset) + ": " + c.key + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
    }
}

// Takes three faults one after the other and mends each before the next: a value refused while
// loading, a missing file, and a bad value in an object that was never read from a file.
TEST_F(ConfigurationValidateTest, FaultsOfLoadingAndOfInstancesSetInCodeAreFound) {
    WriteAsset("UpgradeConfiguration", R"({"CastleHpPriceMult": -1})");
    EXPECT_THROW(Configuration::ValidateAll(), ConfigError);

    WriteAsset("UpgradeConfiguration", "{}");
    // A file that is gone stops the validation with an error, although Load would report it with
    // null. EditorConfiguration accepts no such gap even though its file may be an empty object.
    fs::remove(root_ / "_Configuration" / "EditorConfiguration.json");
    EXPECT_THROW(Configuration::ValidateAll(), ConfigError);

    WriteAsset("EditorConfiguration", "{}");
    auto gameplay = std::make_unique<GameplayConfiguration>();
    // The file on disk is still a valid empty object, so the 0 can come only from this object. The
    // value checks therefore have to run again on cached instances, not just when a file is read.
    gameplay->TowerUnitsPerFloor = 0;
    GameplayConfiguration::set_instance(std::move(gameplay));
    try {
        Configuration::ValidateAll();
        ADD_FAILURE() << "validated without complaint";
    } catch (const ConfigError& e) {
        // The message names the asset's file even though the value was set in code, so it has the
        // same form as an error found while loading.
        EXPECT_EQ(std::string(e.what()), Configuration::AssetPath("GameplayConfiguration") +
                                             ": TowerUnitsPerFloor: must be at least 1, got 0");
    }
}

TEST_F(ConfigurationTest, ShippedAssetsLoadAndPassTheChecksAtLoad) {
    // Leaves the temporary folder and reads the content that is delivered with the game, so a
    // mistake in one of those files fails here and not at the start of the game.
    Paths::SetContentPath(ShippedContent());
    for (const char* name : kAllAssets) {
        SCOPED_TRACE(name);
        // The two checks are nested because Load fails in two ways: it throws for a bad file and
        // returns null for a missing one.
        EXPECT_NO_THROW(EXPECT_NE(Configuration::Load(name), nullptr));
    }
    const GameplayConfiguration* g = GameplayConfiguration::instance();
    EXPECT_EQ(g->InputType, InputType::DragAndRelease);
    // Three points on a curve whose output equals its input, at the start, the middle and the end.
    EXPECT_FLOAT_EQ(g->TowerInputAnimCurve.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(g->TowerInputAnimCurve.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(g->TowerInputAnimCurve.Evaluate(1.0f), 1.0f);
    const LevelsConfiguration* levels = LevelsConfiguration::instance();
    EXPECT_EQ(levels->TutorialLevel, "TutorialLevel");
    // The count is asserted because front and back may not be called on an empty list.
    ASSERT_EQ(levels->AllLevels.size(), 12u);
    EXPECT_EQ(levels->AllLevels.front(), "Level01");
    EXPECT_EQ(levels->AllLevels.back(), "Level12");
    // With twelve levels and start 5, the loop runs from Level06 to Level12.
    EXPECT_EQ(levels->LoopStartIndex, 5);
    // The templates have to be registered before ValidateAll looks the names up. The loads above
    // do without them, because loading checks just the form and the values of a file.
    RegisterGame();
    EXPECT_NO_THROW(Configuration::ValidateAll()) << "every shipped name resolves";
}

}  // namespace
}  // namespace tt
