// The level map on the real Main scene, driven by taps like a player: the menu names the level
// tap to start plays, the map lists every level reached (the tutorial, the levels won, the
// player's own) with its best stars, a page at a time, and a tap on a reached level replays it.
// A replay plays and reports as its own level, updates only that level's best, and never moves
// the player's own level: winning it leaves Level where it was (and the save says so), losing it
// brings the replayed level back, and choosing the own level again goes back to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/player_progress.h"
#include "core/player_stats.h"
#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "scene/game_setup.h"
#include "services/level_stats_recorder.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_result_stats.h"
#include "ui/gui_win_controller.h"
#include "ui/panels/gui_level_map_controller.h"

namespace tt {
namespace {

using P = PanelNameID;
using Map = GUILevelMapController;

PlayerProgress& Progress() { return GameManager::instance()->Progress; }

glm::vec2 CentreOf(const Component* c) { return c->GetComponent<RectTransform>()->screenRect().center(); }

// Stars per level as the stats file holds them before the game starts: -1 three, 0 two, 1 one;
// level 2 was won before there were stats (no record), level 3 is the player's own.
constexpr int kOwnLevel = 3;
const std::vector<std::pair<int, int>> kBestStars = {{-1, 3}, {0, 2}, {1, 1}};

class LevelMapTest : public MainSceneTest {
protected:
    // A save at `ownLevel` and the stats above, written before the game reads them.
    void StartAt(int ownLevel) {
        PlayerProgress p;
        p.Level = ownLevel;
        p.coins = 50;
        ASSERT_TRUE(PlayerProgressHelper::SavePlayerProgress(&p));
        PlayerStats stats;
        for (const auto& [level, stars] : kBestStars) stats.levels[level] = LevelStats{1, 1, stars, 40.0f, 50, 0, 120};
        ASSERT_TRUE(PlayerStatsHelper::Save(stats));
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        Frames(kSettleFrames);
        ASSERT_EQ(State(), GameState::Menu);
    }
    void SetUp() override {}  // each test starts where it needs to

    static GUIMenuController* Menu() { return GUIMenuController::instance(); }
    static std::string MenuLevelText() {
        const Text* t = Menu()->LevelToPlayText.get();
        return t ? t->text : "(none)";
    }
    static Map* LevelMap() { return Engine::FindObjectOfType<Map>(true); }

    void OpenMap() {
        GameObject* button = Menu()->LevelMapButtonGO.get();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->activeInHierarchy()) << "the menu offers no level map";
        Tap(CentreOf(button->GetComponent<RectTransform>()));
        Frames(kSettleFrames);
        ASSERT_TRUE(Panel(P::LevelMap)->isPanelVisible);
        ASSERT_EQ(State(), GameState::Menu) << "opening the map started the level";
    }
    // The shown tiles' names and star counts, in order.
    static std::vector<std::pair<std::string, int>> ShownTiles() {
        std::vector<std::pair<std::string, int>> out;
        for (const Map::Tile& t : LevelMap()->tiles) {
            if (!t.button || !t.button->gameObject()->activeInHierarchy()) continue;
            int stars = 0;
            for (const Ref<Image>& s : t.stars) stars += s && s->sprite == "star";
            out.emplace_back(t.name->text, stars);
        }
        return out;
    }
    void TapTileOf(int level) {
        for (const Map::Tile& t : LevelMap()->tiles)
            if (t.button && t.button->gameObject()->activeInHierarchy() && t.level == level) {
                Tap(CentreOf(t.button.get()));
                Frames(kSettleFrames);
                return;
            }
        FAIL() << "no tile for level " << level;
    }
    void TapToStart() {
        Tap(kScreenCentre);
        Frames(2);
        ASSERT_EQ(State(), GameState::Gameplay);
    }
    static PlayerProgress SavedRecord() {
        std::string text;
        EXPECT_TRUE(FileIo::ReadWholeFile(PlayerProgressHelper::SaveFilePath(), text));
        const PlayerProgressReadResult read = PlayerProgressHelper::ReadFileText(text);
        EXPECT_TRUE(read.ok());
        return read.progress.value_or(PlayerProgress{});
    }
};

TEST_F(LevelMapTest, TheMenuNamesTheLevelTapToStartPlays) {
    const struct {
        int ownLevel;
        const char* shown;
        bool mapOffered;  // the tutorial is the only level reached before its win
    } cases[] = {{-1, "Training", false}, {0, "LEVEL 1", true}, {4, "LEVEL 5", true}, {16, "LEVEL 17", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ownLevel);
        Engine::ResetForTesting();
        for (const std::string f : {"kwpp", "stats.json"}) FileIo::RemoveFile(DataDir() + "/" + f);
        StartAt(c.ownLevel);
        EXPECT_EQ(MenuLevelText(), c.shown);
        EXPECT_EQ(Menu()->LevelMapButtonGO->activeInHierarchy(), c.mapOffered);
    }
}

TEST_F(LevelMapTest, ListsEveryReachedLevelWithItsBestStars) {
    StartAt(kOwnLevel);
    OpenMap();
    const std::vector<std::pair<std::string, int>> expected = {{"Training", 3}, {"1", 2}, {"2", 1}, {"3", 0}, {"4", 0}};
    EXPECT_EQ(ShownTiles(), expected);
    EXPECT_EQ(LevelMap()->PageText->text, "1 / 1");
    EXPECT_FALSE(LevelMap()->PreviousPage->gameObject()->activeInHierarchy());
    EXPECT_FALSE(LevelMap()->NextPage->gameObject()->activeInHierarchy());
    // The back key closes the map as CLOSE does, and changes nothing.
    Input::Inject(InputEvent::KeyDown(KeyCode::Escape));
    Frames(1);
    Input::Inject(InputEvent::KeyUp(KeyCode::Escape));
    Frames(kSettleFrames);
    EXPECT_FALSE(Panel(P::LevelMap)->isPanelVisible);
    EXPECT_TRUE(Panel(P::Menu)->isPanelVisible);
    EXPECT_EQ(MenuLevelText(), "LEVEL 4");
    EXPECT_EQ(GameManager::instance()->PlayedLevel(), kOwnLevel);
}

TEST_F(LevelMapTest, ManyLevelsComeAPageAtATimeFromThePageOfTheLevelToPlay) {
    StartAt(24);  // 26 levels reached: the tutorial and levels 0 to 24
    OpenMap();
    EXPECT_EQ(LevelMap()->page(), 1);
    EXPECT_EQ(LevelMap()->PageText->text, "2 / 2");
    std::vector<std::pair<std::string, int>> second;
    for (int n = 20; n <= 25; ++n) second.emplace_back(std::to_string(n), 0);
    EXPECT_EQ(ShownTiles(), second);
    ASSERT_TRUE(LevelMap()->PreviousPage->gameObject()->activeInHierarchy());
    EXPECT_FALSE(LevelMap()->NextPage->gameObject()->activeInHierarchy());

    Tap(CentreOf(LevelMap()->PreviousPage.get()));
    Frames(kSettleFrames);
    const std::vector<std::pair<std::string, int>> first = ShownTiles();
    ASSERT_EQ(first.size(), static_cast<size_t>(Map::kTilesPerPage));
    EXPECT_EQ(first.front(), (std::pair<std::string, int>{"Training", 3}));
    EXPECT_EQ(first.back(), (std::pair<std::string, int>{"19", 0}));
    EXPECT_EQ(LevelMap()->PageText->text, "1 / 2");
    EXPECT_TRUE(LevelMap()->NextPage->gameObject()->activeInHierarchy());
}

TEST_F(LevelMapTest, AWonReplayLeavesTheOwnLevelAndUpdatesOnlyItsOwnBest) {
    StartAt(kOwnLevel);
    const PlayerStats before = LevelStatsRecorder::instance->stats();
    OpenMap();
    TapTileOf(1);
    ASSERT_TRUE(Panel(P::Menu)->isPanelVisible) << "choosing a level goes back to the menu";
    EXPECT_EQ(MenuLevelText(), "LEVEL 2");
    EXPECT_EQ(GameManager::instance()->PlayedLevel(), 1);
    EXPECT_TRUE(GameManager::instance()->IsReplay());
    ASSERT_NE(GameManager::instance()->currentLevelObject(), nullptr);
    EXPECT_EQ(GameManager::instance()->currentLevelObject()->name, "Level02") << "the chosen level is in the scene";

    LogCapture log;
    const int starts = Progress().globalLevelDoneCount;
    TapToStart();
    EXPECT_TRUE(log.Contains("Gameplay shows Level 2"));
    EXPECT_EQ(Progress().globalLevelDoneCount, starts + 1) << "a replay is a level start";
    Frames(120);
    GameManager::instance()->OnLevelWin();
    Frames(kSettleFrames);
    ASSERT_EQ(State(), GameState::GameOverWin);
    EXPECT_TRUE(log.ContainsSubstring("OnGameFinished: true, 1  2")) << "reported as the level after the one won";
    EXPECT_TRUE(log.Contains("GameoverWin shows Level 2"));

    // Level stays, in memory and in the save the win wrote.
    EXPECT_EQ(Progress().Level, kOwnLevel);
    EXPECT_EQ(SavedRecord().Level, kOwnLevel);
    // Only the replayed level's record changed: one more play and win, and its stars went up
    // from 1 to the 3 of an untouched castle, which the card calls a new best.
    const PlayerStats after = PlayerStatsHelper::Read();
    for (const auto& [level, record] : before.levels) {
        SCOPED_TRACE(level);
        if (level == 1) continue;
        ASSERT_NE(after.Find(level), nullptr);
        EXPECT_EQ(*after.Find(level), record);
    }
    ASSERT_NE(after.Find(1), nullptr);
    EXPECT_EQ(after.Find(1)->plays, 2);
    EXPECT_EQ(after.Find(1)->wins, 2);
    EXPECT_EQ(after.Find(1)->stars, 3);
    EXPECT_EQ(after.Find(kOwnLevel), nullptr);
    const GUIWinController* win = Engine::FindObjectOfType<GUIWinController>();
    ASSERT_NE(win->ResultStats->starsNewBest.get(), nullptr);
    EXPECT_TRUE(win->ResultStats->starsNewBest->activeSelf());

    // Continuing brings the player's own level back.
    Tap(kScreenCentre);
    Frames(kSettleFrames);
    ASSERT_EQ(State(), GameState::Menu);
    EXPECT_EQ(MenuLevelText(), "LEVEL 4");
    EXPECT_FALSE(GameManager::instance()->IsReplay());
    EXPECT_EQ(GameManager::instance()->PlayedLevel(), kOwnLevel);
    EXPECT_EQ(GameManager::instance()->currentLevelObject()->name, "Level04");
}

TEST_F(LevelMapTest, ALostReplayComesBackUntilTheOwnLevelIsChosenAgain) {
    StartAt(kOwnLevel);
    OpenMap();
    TapTileOf(-1);
    EXPECT_EQ(MenuLevelText(), "Training");
    TapToStart();
    LogCapture log;
    GameManager::instance()->OnLevelLose();
    Frames(kSettleFrames);
    ASSERT_EQ(State(), GameState::GameOverLose);
    EXPECT_TRUE(log.ContainsSubstring("OnGameFinished: false, ")) << "the loss is reported";
    EXPECT_TRUE(log.ContainsSubstring("  -1")) << "as the tutorial's";
    Tap(kScreenCentre);  // retry
    Frames(kSettleFrames);
    EXPECT_EQ(MenuLevelText(), "Training") << "a retry plays the replayed level again";
    EXPECT_EQ(Progress().Level, kOwnLevel);

    OpenMap();
    TapTileOf(kOwnLevel);
    EXPECT_EQ(MenuLevelText(), "LEVEL 4");
    EXPECT_FALSE(GameManager::instance()->IsReplay());
    TapToStart();
    Frames(120);
    GameManager::instance()->OnLevelWin();
    EXPECT_EQ(Progress().Level, kOwnLevel + 1) << "the own level's win still moves on";
}

TEST_F(LevelMapTest, OnlyAReachedLevelCanBeChosenAndOnlyFromTheMenu) {
    StartAt(kOwnLevel);
    GameManager* gm = GameManager::instance();
    for (int level : {-2, kOwnLevel + 1, 1000}) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(gm->SelectLevel(level));
        EXPECT_EQ(gm->LevelToPlay(), kOwnLevel);
    }
    TapToStart();
    EXPECT_FALSE(gm->SelectLevel(0)) << "chosen in play";
    EXPECT_EQ(gm->PlayedLevel(), kOwnLevel);
    EXPECT_EQ(gm->LevelToPlay(), kOwnLevel);
}

}  // namespace
}  // namespace tt
