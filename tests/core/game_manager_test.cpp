/*
 * Drives GameManager through scene loads, frames and level results, then compares its state, its
 * progress record and the kwpp file on disk. Time is stepped by hand: loading the main scene
 * brings up the manager, the first frame enters the menu with a level, and StartLevel plus one
 * more frame reaches Gameplay, where a win or loss is accepted. The saved record and the loop list
 * steer which level is picked, so tests set them before the scene loads. StateEvents records from
 * its construction on, so its position in a test decides which transitions are counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/configuration.h"
#include "core/encryptor.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/ui/canvas.h"
#include "scene/game_setup.h"
#include "tests/support/process.h"
#include "towers/castle.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Records both state events with what GameManager reports while each one is delivered.
struct StateEvents {
    // propertyDuring is read from the manager at delivery, not taken from the arguments, so a test
    // can tell whether an event arrives before or after the state really changes.
    struct Seen {
        std::string event;
        GameState next, previous, propertyDuring;
    };
    std::vector<Seen> seen;
    void Pre(GameState n, GameState p) { seen.push_back({"pre", n, p, GameManager::instance()->gameState()}); }
    void Post(GameState n, GameState p) { seen.push_back({"post", n, p, GameManager::instance()->gameState()}); }
    // The listeners hold a pointer to this object, which tests keep as a local, so the destructor
    // must remove the same message and method pairs before that pointer dangles.
    StateEvents() {
        Messenger<GameState, GameState>::AddListener(Message::PreGameStateChange, this, &StateEvents::Pre);
        Messenger<GameState, GameState>::AddListener(Message::PostGameStateChange, this, &StateEvents::Post);
    }
    ~StateEvents() {
        Messenger<GameState, GameState>::RemoveListener(Message::PreGameStateChange, this, &StateEvents::Pre);
        Messenger<GameState, GameState>::RemoveListener(Message::PostGameStateChange, this, &StateEvents::Post);
    }
};

class GameManagerTest : public ProcessTest {
protected:
    void SetUp() override { RegisterGame(); }
    // Writes a record with defaults in every field but Level. Call it before loading the scene,
    // because the level template follows from the saved value.
    void SaveLevel(int level) {
        PlayerProgress p;
        p.Level = level;
        PlayerProgressHelper::SavePlayerProgress(&p);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
    }
    static GameManager* Gm() { return GameManager::instance(); }
    static std::string LevelName() {
        GameObject* level = Gm()->currentLevelObject();
        return level ? level->name : "";
    }
    // Adds the null check as 0 or 1 for each root object, so a result of 2 means an old and a new
    // level exist together.
    static size_t LevelRootCount() {
        size_t n = 0;
        for (GameObject* root : Engine::Roots()) n += root->GetComponent<LevelManager>() != nullptr;
        return n;
    }
    // The castle's HP fraction as the game's log lines print it.
    static std::string HpFraction() {
        // Without a level or castle the fraction falls back to 0, which still gives a printable
        // string.
        LevelManager* level = Gm()->currentLevelManager.get();
        Castle* castle = level ? level->Castle.get() : nullptr;
        return FormatFloat(castle ? castle->GetHPPercentage() : 0.0f);
    }
    // The first frame sets the menu state and the second moves PreGameplay on to Gameplay. A
    // failed ASSERT_EQ returns from this helper only, not from the calling test.
    void StartAndPlay() {
        Engine::LoadSceneNow(Scenes::MAIN);
        Frames(1);
        Gm()->StartLevel();
        Frames(1);
        ASSERT_EQ(Gm()->gameState(), GameState::Gameplay);
    }
};

TEST_F(GameManagerTest, FreshSaveStartsInMenuWithTheTutorialAndSavesANewRecord) {
    StateEvents events;
    Engine::LoadSceneNow(Scenes::MAIN);
    const std::string savePath = DataDir() + "/kwpp";
    ASSERT_TRUE(std::filesystem::exists(savePath)) << "a new record is saved at creation";
    std::string text;
    ASSERT_TRUE(FileIo::ReadWholeFile(savePath, text));
    const std::string json = Encryptor::DecryptBase64(text);
    // rfind with position 0 matches only at the start of the text, so Level must be the first key.
    // The value -1 is what selects the tutorial.
    EXPECT_EQ(json.rfind("{\"Level\":-1,", 0), 0u) << json;
    EXPECT_TRUE(events.seen.empty()) << "the first state is set at the first frame";
    Frames(1);
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[0].event, "pre");
    EXPECT_EQ(events.seen[0].next, GameState::Menu);
    // The first transition goes from Menu to Menu, so it is announced even though the state value
    // stays the same.
    EXPECT_EQ(events.seen[0].previous, GameState::Menu);
    EXPECT_EQ(events.seen[1].previous, GameState::Menu);
    EXPECT_EQ(LevelName(), "TutorialLevel");
    EXPECT_EQ(Application::targetFrameRate(), 60);
}

TEST_F(GameManagerTest, ProgressLevelChoosesTheTemplate) {
    // Twelve templates, LoopStartIndex 5: the shipped loop list holds the harder copies of
    // templates 5..11, chosen at (LoopStartIndex + L) mod 7.
    const std::pair<int, const char*> cases[] = {
        {-1, "TutorialLevel"}, {0, "Level01"},      {11, "Level12"},     {12, "Level09Loop"},
        {13, "Level10Loop"},   {15, "Level12Loop"}, {16, "Level06Loop"}, {19, "Level09Loop"},
    };
    // Level 12 gives (5 + 12) mod 7 = 3, the fourth entry of templates 5..11, which is
    // Level09Loop. Level 16 gives 0, so Level06Loop, and level 19 comes round to 3 again.
    for (const auto& [level, expected] : cases) {
        SCOPED_TRACE(level);
        // Resetting first gives each case a new manager that reads the level saved just below.
        Engine::ResetForTesting();
        SaveLevel(level);
        Engine::LoadSceneNow(Scenes::MAIN);
        Frames(1);
        EXPECT_EQ(LevelName(), expected);
    }
}

TEST_F(GameManagerTest, LoopListWithTwoEntriesIsUsedAsItIs) {
    SaveLevel(12);
    LevelsConfiguration::instance()->LoopLevels = {"Level02", "Level03"};
    Engine::LoadSceneNow(Scenes::MAIN);
    Frames(1);
    EXPECT_EQ(LevelName(), "Level03");  // (5 + 12) mod 2 = 1
    // The save file outlasts the reset, so the second half still runs at level 12.
    Engine::ResetForTesting();
    LevelsConfiguration::instance()->LoopLevels = {"Level02"};  // one entry: rebuilt
    Engine::LoadSceneNow(Scenes::MAIN);
    Frames(1);
    // The rebuilt list has seven entries with plain names: (5 + 12) mod 7 = 3 picks Level09. Using
    // the single entry as it stands would give Level02.
    EXPECT_EQ(LevelName(), "Level09");
}

TEST_F(GameManagerTest, StartLevelEntersGameplayAfterTheFrameIsDrawn) {
    Engine::LoadSceneNow(Scenes::MAIN);
    Frames(1);
    StateEvents events;
    // The count rises by one here although no level is won, so it follows starts rather than wins.
    const int starts = Gm()->Progress.globalLevelDoneCount;
    Gm()->StartLevel();
    EXPECT_EQ(Gm()->gameState(), GameState::PreGameplay);
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[0].propertyDuring, GameState::Menu) << "the old state during the pre event";
    EXPECT_EQ(events.seen[1].propertyDuring, GameState::PreGameplay);
    Frames(1);
    EXPECT_EQ(Gm()->gameState(), GameState::Gameplay);
    EXPECT_EQ(Gm()->PreviousGameState(), GameState::PreGameplay);
    EXPECT_EQ(Gm()->Progress.globalLevelDoneCount, starts + 1);
}

TEST_F(GameManagerTest, WinSavesTheNextLevelOnceAndLogsIt) {
    StartAndPlay();
    LogCapture log;
    StateEvents events;
    Gm()->OnLevelWin();
    Gm()->OnLevelWin();  // a second trigger in the same level does nothing
    EXPECT_EQ(Gm()->gameState(), GameState::GameOverWin);
    EXPECT_EQ(Gm()->Progress.Level, 0);
    // One win passes through two states within the call, each with a pre and a post event, so
    // indexes 0 and 2 are the pre events. A repeated win would add more.
    ASSERT_EQ(events.seen.size(), 4u);
    EXPECT_EQ(events.seen[0].next, GameState::PostGameplay);
    EXPECT_EQ(events.seen[2].next, GameState::GameOverWin);
    // The log line carries the level after the increment: a fresh record goes from -1 to 0. Two
    // spaces separate it from the HP fraction.
    EXPECT_TRUE(log.Contains("OnGameFinished: true, " + HpFraction() + "  0")) << HpFraction();
    EXPECT_TRUE(Gm()->WinPartcleGO->activeSelf());
    // Parses the file again instead of trusting the record in memory, which shows that the win
    // itself wrote it.
    const PlayerProgressReadResult saved = PlayerProgressHelper::ReadFileText([&] {
        std::string t;
        FileIo::ReadWholeFile(DataDir() + "/kwpp", t);
        return t;
    }());
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.progress->Level, 0);
    Gm()->OnLevelLose();
    EXPECT_EQ(Gm()->gameState(), GameState::GameOverWin) << "lose outside Gameplay is ignored";
}

TEST_F(GameManagerTest, LoseKeepsTheLevelAndDoesNotSave) {
    SaveLevel(3);
    StartAndPlay();
    // Changed in memory after the last write, so a save made by the loss would put 500 in the file
    // instead of 0.
    Gm()->Progress.coins = 500;
    LogCapture log;
    Gm()->OnLevelLose();
    EXPECT_EQ(Gm()->gameState(), GameState::GameOverLose);
    EXPECT_TRUE(log.Contains("OnGameFinished: false, " + HpFraction() + "  3")) << HpFraction();
    std::string t;
    FileIo::ReadWholeFile(DataDir() + "/kwpp", t);
    EXPECT_EQ(PlayerProgressHelper::ReadFileText(t).progress->coins, 0)
        << "coins reach the file only with the next save";
}

TEST_F(GameManagerTest, GoToMenuReplacesTheLevelWithoutOverlap) {
    StartAndPlay();
    Gm()->OnLevelWin();
    // The Ref tests false once its object is destroyed, which the check after the loop relies on;
    // a raw pointer could not show that.
    Ref<GameObject> oldLevel = Gm()->currentLevelObject();
    StateEvents events;
    Gm()->GoToMenu();
    EXPECT_TRUE(events.seen.empty()) << "the menu comes one frame later";
    // Checking after each frame catches an overlap that lasts a single frame. Zero levels is
    // allowed, since the old one may go before the new one comes.
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        EXPECT_LE(LevelRootCount(), 1u) << "two levels never share the scene";
    }
    ASSERT_FALSE(events.seen.empty());
    EXPECT_EQ(events.seen[0].next, GameState::Menu);
    EXPECT_FALSE(oldLevel);
    EXPECT_EQ(LevelName(), "Level01");
}

TEST_F(GameManagerTest, ApplicationPauseSavesTheQuitTimeAndResumeWritesNothing) {
    Engine::LoadSceneNow(Scenes::MAIN);
    Frames(1);
    // False means resume, which must leave the quit time at its initial 0.
    Engine::SendApplicationPause(false);
    EXPECT_EQ(Gm()->Progress.appQuitTime, 0.0);
    Engine::SendApplicationPause(true);
    const double minutes = Gm()->Progress.appQuitTime;
    // 1.0e9 minutes is about 1901 years, so a present-day count from year one passes, while one
    // from 1970, around 3e7, would fail.
    EXPECT_GT(minutes, 1.0e9) << "minutes since year one";
    std::string t;
    FileIo::ReadWholeFile(DataDir() + "/kwpp", t);
    // The exact comparison of doubles requires the saved text to keep full precision.
    EXPECT_EQ(PlayerProgressHelper::ReadFileText(t).progress->appQuitTime, minutes);
}

TEST_F(GameManagerTest, ASecondGameManagerRemovesItselfOnSceneReload) {
    Engine::LoadSceneNow(Scenes::MAIN);
    Frames(1);
    GameManager* first = Gm();
    // This value is set in memory and not saved, so finding it after the reload proves the same
    // manager lived on rather than one read back from the file.
    first->Progress.coins = 42;
    StateEvents events;
    Engine::LoadScene(Scenes::MAIN);
    Frames(3);
    EXPECT_EQ(Gm(), first);
    EXPECT_EQ(Gm()->Progress.coins, 42);
    EXPECT_EQ(Engine::FindObjectsOfType<GameManager>().size(), 1u);
    // The copy never reaches its first frame; the manager that lived on starts the new scene
    // once, as a fresh start does: the menu, with the level loaded again.
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[0].next, GameState::Menu);
    EXPECT_EQ(events.seen[1].next, GameState::Menu);
    EXPECT_EQ(LevelRootCount(), 1u);
    EXPECT_EQ(LevelName(), "TutorialLevel");
}

}  // namespace
}  // namespace tt
