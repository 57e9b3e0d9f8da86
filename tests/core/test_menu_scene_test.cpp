// The development menu on the real Main scene, opened with F1 and used with taps: each of its
// five choices, made from the menu or in the middle of play, reloads the scene into the menu
// with the current level built, and the game then plays that level to a win with the chosen
// game type and scheme. F1, CLOSE and the back key close the menu without touching the game
// under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot/bot_player.h"
#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/test_menu.h"
#include "input/tower_input_drag_and_hold.h"
#include "input/tower_input_drag_and_release.h"
#include "platform/engine/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/tower_manager.h"
#include "ui/gui_system.h"
#include "units/player_unit_visual_paths.h"

namespace tt {
namespace {

using P = PanelNameID;
// Runs two parameterised suites over one fixture, which brings the real scene to the menu state at
// level 0. The reload suite opens the development menu, taps a choice, checks the scene and
// configuration that come up, then hands the level to the bot and waits for its report. The close
// suite notes the level object and the panel history before the menu opens and compares them once
// it is closed. Keys and taps go in as input and take effect as frames run, so the order of
// presses and frames matters throughout.
constexpr glm::vec2 kCentre = kScreenCentre;
// A level of the first list takes the bot well under this long.
constexpr int kPlayFrames = 60 * 150;

class TestMenuSceneTest : public MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a scene that may not be there.
        if (HasFatalFailure()) return;
        GameManager::instance()->Progress.Level = 0;
        Frames(kSettleFrames);
        ASSERT_EQ(State(), GameState::Menu);
    }
    void TearDown() override {
        // The reload test's sink refers to a vector local to the test body, which is gone by now,
        // so it is cleared before the base class tears the scene down.
        BotPlayer::SetReportSink(nullptr);
        MainSceneTest::TearDown();
    }
    // Down and up fall in separate frames, so the key is seen held for one frame and a second
    // Press of the same key starts from a released one.
    static void Press(KeyCode key) {
        Input::Inject(InputEvent::KeyDown(key));
        Frames(1);
        Input::Inject(InputEvent::KeyUp(key));
        Frames(1);
    }
    // Looked up afresh on each call, because a choice reloads the scene and replaces the menu; a
    // pointer kept from before would dangle.
    static TestMenu* Menu() { return Engine::FindObjectOfType<TestMenu>(); }
    static Button* MenuButton(const char* label) {
        // The search takes in inactive objects too, so a hidden button is found here and
        // TapMenuButton can report it as off screen instead of missing.
        for (Button* b : Menu()->GetComponentsInChildren<Button>(true))
            if (b->gameObject()->name == label) return b;
        return nullptr;
    }
    // The assertions only return from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    static void TapMenuButton(const char* label) {
        Button* b = MenuButton(label);
        ASSERT_NE(b, nullptr) << label;
        ASSERT_TRUE(b->gameObject()->activeInHierarchy()) << label << " is not on screen";
        Tap(b->GetComponent<RectTransform>()->screenRect().center());
    }
    static void StartPlay() {
        Tap(kCentre);
        ASSERT_EQ(State(), GameState::Gameplay);
        Frames(kSettleFrames);
    }
    static size_t LevelRoots() {
        size_t n = 0;
        // Adds one for each root that carries a LevelManager. After a reload, 0 means no level was
        // built and 2 means the old one stayed or a second was made.
        for (GameObject* root : Engine::Roots()) n += root->GetComponent<LevelManager>() != nullptr;
        return n;
    }
};

struct ChoiceCase {
    const char* label;
    GameType gameType;
    InputType inputType;
};

// The labels must match the names of the button objects, since MenuButton searches by them.
// DragAndHold_State comes with both game types, so only the pair identifies a choice.
constexpr ChoiceCase kChoices[] = {
    {"CLASSIC", GameType::Classic, InputType::TapAndHold_CircleRange},
    {"UNIT CROSSING", GameType::WithUnitCrossing, InputType::TapAndHold_GetFromAllTowers},
    {"DRAG AND DROP", GameType::Classic, InputType::DragAndHold_State},
    {"CROSSING DRAG AND DROP", GameType::WithUnitCrossing, InputType::DragAndHold_State},
    {"DRAG AND RELEASE", GameType::Classic, InputType::DragAndRelease},
};

struct ReloadCase {
    ChoiceCase choice;
    bool fromPlay;  // chosen in the middle of play, else from the menu
};

class TestMenuReloadTest : public TestMenuSceneTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(TestMenuReloadTest, TheChoiceReloadsIntoTheMenuWithTheLevelAndPlaysIt) {
    const ReloadCase& c = GetParam();
    if (c.fromPlay) {
        ASSERT_NO_FATAL_FAILURE(StartPlay());
    }
    Press(KeyCode::F1);
    ASSERT_TRUE(Menu()->IsOpen());
    ASSERT_NO_FATAL_FAILURE(TapMenuButton(c.choice.label));
    Frames(kSettleFrames);

    EXPECT_EQ(State(), GameState::Menu);
    EXPECT_EQ(LevelRoots(), 1u) << "the island is empty, or holds two levels";
    ASSERT_NE(GameManager::instance()->currentLevelManager.get(), nullptr);
    // SetUp put the progress at level 0, whose object is named Level01; a choice made from play
    // must come back to that same level.
    EXPECT_EQ(GameManager::instance()->currentLevelObject()->name, "Level01");
    EXPECT_TRUE(Panel(P::Menu)->IsPanelActiveAndVIsible());
    EXPECT_EQ(TestMenu::FindOpen(), nullptr);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(GameplayConfiguration::instance()->GameType, c.choice.gameType);
    EXPECT_EQ(GameplayConfiguration::instance()->InputType, c.choice.inputType);
    // The scene holds the chosen scheme's input only.
    EXPECT_EQ(Engine::FindObjectOfType<TowerInputDragAndRelease>() != nullptr,
              c.choice.inputType == InputType::DragAndRelease);
    // For the two tap-and-hold choices both checks expect no such component, so a drag scheme left
    // over from the earlier scene would fail here.
    EXPECT_EQ(Engine::FindObjectOfType<TowerInputDragAndHold>() != nullptr,
              c.choice.inputType == InputType::DragAndHold_State);

    // A player plays the level from here: the bot, through the chosen scheme's gestures.
    std::vector<std::string> ends;
    BotPlayer::SetReportSink([&ends](const std::string& line) { ends.push_back(line); });
    // The bot is installed only after the reload checks, so it cannot start play while they still
    // expect the menu.
    BotPlayer::Install(BotStrategy::Greedy, 1);
    // The loop ends with the first report line or after 9000 frames, which is 150 seconds of play
    // at 60 frames a second. The check below then tells a timeout (0 lines) from a finished level
    // (1 line).
    for (int i = 0; i < kPlayFrames && ends.empty(); ++i) {
        Frames(1);
        if (State() == GameState::Gameplay && c.choice.gameType == GameType::WithUnitCrossing) {
            EXPECT_NE(Engine::FindObjectOfType<PlayerUnitVisualPaths>(), nullptr) << "crossing draws its paths";
        }
    }
    ASSERT_EQ(ends.size(), 1u) << "the level did not end";
    // This matches raw text, so it depends on the report having no space between the key and its
    // value.
    EXPECT_NE(ends[0].find("\"result\":\"win\""), std::string::npos) << ends[0];
    EXPECT_EQ(State(), GameState::GameOverWin);
}

// Five choices from two starting points give ten cases.
std::vector<ReloadCase> ReloadCases() {
    std::vector<ReloadCase> out;
    for (const ChoiceCase& c : kChoices)
        for (bool fromPlay : {false, true}) out.push_back({c, fromPlay});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Choices, TestMenuReloadTest, ::testing::ValuesIn(ReloadCases()),
                         [](const ::testing::TestParamInfo<ReloadCase>& p) {
                             // Test names may not contain spaces, so "UNIT CROSSING" chosen in
                             // play becomes "UNIT_CROSSING_from_play".
                             std::string name = p.param.choice.label;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name + (p.param.fromPlay ? "_from_play" : "_from_the_menu");
                         });

enum class CloseBy { F1, CloseButton, BackKey };

struct CloseCase {
    const char* name;
    CloseBy by;
    bool inPlay;
};

class TestMenuCloseTest : public TestMenuSceneTest, public ::testing::WithParamInterface<CloseCase> {};

// Closing changes nothing under the menu: no reload, no pause, no panel brought up, and the
// screen under it takes its taps again.
TEST_P(TestMenuCloseTest, ClosingLeavesTheGameAsItWas) {
    const CloseCase& c = GetParam();
    if (c.inPlay) {
        ASSERT_NO_FATAL_FAILURE(StartPlay());
    }
    // Kept only to compare addresses after the menu is closed; it is not dereferenced, as a reload
    // would have destroyed the object.
    GameObject* level = GameManager::instance()->currentLevelObject();
    const std::vector<PanelNameID> history = GUISystem::instance->panelHistory;
    Press(KeyCode::F1);
    ASSERT_TRUE(Menu()->IsOpen());
    switch (c.by) {
        case CloseBy::F1: Press(KeyCode::F1); break;
        case CloseBy::CloseButton: ASSERT_NO_FATAL_FAILURE(TapMenuButton("CLOSE")); break;
        case CloseBy::BackKey: Press(KeyCode::Escape); break;
    }
    Frames(kSettleFrames);
    EXPECT_FALSE(Menu()->IsOpen());
    EXPECT_EQ(GameManager::instance()->currentLevelObject(), level) << "the scene was reloaded";
    EXPECT_EQ(State(), c.inPlay ? GameState::Gameplay : GameState::Menu);
    // Escape must be used up by closing the menu; in play the same press must not go on to open
    // the pause panel.
    EXPECT_FALSE(Panel(P::Pause)->viewObject()->activeSelf()) << "the key also paused";
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(GUISystem::instance->panelHistory, history);
    // Only the menu cases try a tap, since there it has a visible result: it starts play.
    if (!c.inPlay) {
        Tap(kCentre);
        EXPECT_EQ(State(), GameState::Gameplay) << "the menu under it no longer takes its tap";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, TestMenuCloseTest,
                         ::testing::Values(CloseCase{"f1_in_the_menu", CloseBy::F1, false},
                                           CloseCase{"close_in_the_menu", CloseBy::CloseButton, false},
                                           CloseCase{"back_in_the_menu", CloseBy::BackKey, false},
                                           CloseCase{"f1_in_play", CloseBy::F1, true},
                                           CloseCase{"close_in_play", CloseBy::CloseButton, true},
                                           CloseCase{"back_in_play", CloseBy::BackKey, true}),
                         [](const ::testing::TestParamInfo<CloseCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt
