// The back key (Escape) on every screen of the real Main scene, pressed as a player presses it
// (twice in a row, too): in play it pauses, on Pause it resumes, on a result screen it does what
// the screen's button does, once, on Settings it closes; the menu never comes up over a level,
// and a tap afterwards never starts the level a second time. A start-level request while a level
// is in play or over is ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/ui/button.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/gui_system.h"

namespace tt {
namespace {

using P = PanelNameID;
constexpr glm::vec2 kCentre = kScreenCentre;

enum class Screen { Menu, Play, Pause, Settings, Victory, Defeat };

class BackKeyTest : public MainSceneTest {
protected:
    // The first level (not the tutorial), its menu settled.
    void SetUp() override {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        GameManager::instance()->Progress.Level = 0;
        Messenger<GameState, GameState>::AddListener(Message::PreGameStateChange, this, &BackKeyTest::OnState);
        Frames(kSettleFrames);
        ASSERT_EQ(State(), GameState::Menu);
    }
    void TearDown() override {
        Messenger<GameState, GameState>::RemoveListener(Message::PreGameStateChange, this, &BackKeyTest::OnState);
        MainSceneTest::TearDown();
    }
    void OnState(GameState next, GameState) { entered.push_back(next); }

    // Gets there the way a player does, and lets the screen settle.
    void GoTo(Screen s) {
        if (s == Screen::Settings) TapButton("SettingsButton");
        if (s == Screen::Play || s == Screen::Pause || s == Screen::Victory || s == Screen::Defeat) {
            Tap(kCentre);
            ASSERT_EQ(State(), GameState::Gameplay);
            Frames(kSettleFrames);
        }
        if (s == Screen::Pause) TapButton("PauseButton");
        if (s == Screen::Victory) GameManager::instance()->OnLevelWin();
        if (s == Screen::Defeat) GameManager::instance()->OnLevelLose();
        Frames(kSettleFrames);
        entered.clear();
    }
    // The panels whose view is on screen.
    static std::set<P> Shown() {
        std::set<P> out;
        for (const Ref<GUIPanel>& p : GUISystem::instance->allGuiPanels)
            if (p && p->viewObject() && p->viewObject()->activeSelf()) out.insert(p->nameID);
        return out;
    }
    static std::string Names(const std::set<P>& panels) {
        std::string s = "shown:";
        for (P p : panels) s += std::string(" ") + PanelNameIDName(p);
        return s;
    }
    static int Count(const LogCapture& log, const std::string& text) {
        const std::vector<std::string> texts = log.Texts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }

    std::vector<GameState> entered;  // the states set since the screen was reached
};

struct BackCase {
    const char* name;
    Screen screen;
    // After one press (and the same again right after it), settled:
    GameState state;
    std::set<P> shown;
    float timeScale;
    std::vector<GameState> entered;  // the states the presses led through
    int level;                       // Progress.Level
    // Then a tap at the screen's centre: the level it starts, if any.
    bool tapStartsTheLevel;
};

class BackKeyScreenTest : public BackKeyTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackKeyScreenTest, BackDoesWhatTheScreenOffersOnceAndTheMenuNeverComesOverPlay) {
    const BackCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(GoTo(c.screen));
    LogCapture log;
    const int starts = GameManager::instance()->Progress.globalLevelDoneCount;

    PressBack();
    PressBack();  // a second press right after the first changes nothing more
    Frames(kSettleFrames);
    EXPECT_EQ(State(), c.state);
    EXPECT_EQ(Shown(), c.shown) << Names(Shown());
    EXPECT_EQ(Time::timeScale(), c.timeScale);
    EXPECT_EQ(entered, c.entered);
    EXPECT_EQ(GameManager::instance()->Progress.Level, c.level);
    EXPECT_EQ(GameManager::instance()->Progress.globalLevelDoneCount, starts) << "the back key started a level";

    Tap(kCentre);
    Frames(kSettleFrames);
    const int startsAfter = GameManager::instance()->Progress.globalLevelDoneCount - starts;
    EXPECT_EQ(startsAfter, c.tapStartsTheLevel ? 1 : 0);
    EXPECT_EQ(Count(log, "StartPerfectSystem"), c.tapStartsTheLevel ? 1 : 0) << "the level's start ran again";
    EXPECT_EQ(State(), c.tapStartsTheLevel ? GameState::Gameplay : c.state);
}

using G = GameState;
INSTANTIATE_TEST_SUITE_P(Screens, BackKeyScreenTest,
                         ::testing::Values(
                             // The menu has nothing to go back to: it stays, and its tap starts the level.
                             BackCase{"menu", Screen::Menu, G::Menu, {P::Menu}, 1.0f, {}, 0, true},
                             // In play the key pauses, as the pause button does; the second press lands on Pause while
                             // it still fades in and does nothing. The tap lands on the popup's veil.
                             BackCase{"play", Screen::Play, G::Gameplay, {P::Pause}, 0.0f, {}, 0, false},
                             // On Pause the key resumes; the tap then goes to the level, never to a start control.
                             BackCase{"pause", Screen::Pause, G::Gameplay, {P::Gameplay}, 1.0f, {}, 0, false},
                             // Settings closes back to the menu.
                             BackCase{"settings", Screen::Settings, G::Menu, {P::Menu}, 1.0f, {}, 0, true},
                             // A result screen continues (or retries) once: one return to the menu, the level advanced
                             // by the win only, no display brought back.
                             BackCase{"victory", Screen::Victory, G::Menu, {P::Menu}, 1.0f, {G::Menu}, 1, true},
                             BackCase{"defeat", Screen::Defeat, G::Menu, {P::Menu}, 1.0f, {G::Menu}, 0, true}),
                         [](const ::testing::TestParamInfo<BackCase>& p) { return std::string(p.param.name); });

// A start-level request outside the menu (the menu's tap landing twice, a stray control) does
// nothing: no second "PreGameplay", no second start of the level's systems or of its count.
TEST_F(BackKeyTest, StartLevelOutsideTheMenuIsIgnored) {
    struct Case {
        const char* name;
        Screen screen;
    };
    const Case cases[] = {{"in play", Screen::Play}, {"won", Screen::Victory}, {"lost", Screen::Defeat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.screen != Screen::Play) {
            GameManager::instance()->GoToMenu();
            Frames(kSettleFrames);
        }
        ASSERT_EQ(State(), GameState::Menu);
        ASSERT_NO_FATAL_FAILURE(GoTo(c.screen));
        const GameState before = State();
        const int starts = GameManager::instance()->Progress.globalLevelDoneCount;
        LogCapture log;
        GameManager::instance()->StartLevel();
        GameManager::instance()->RestartLevel();
        Frames(2);
        EXPECT_EQ(State(), before);
        EXPECT_TRUE(entered.empty());
        EXPECT_EQ(GameManager::instance()->Progress.globalLevelDoneCount, starts);
        EXPECT_EQ(Count(log, "StartPerfectSystem"), 0);
    }
    // While the start is under way (PreGameplay, before the frame ends) a second request too.
    GameManager::instance()->GoToMenu();
    Frames(kSettleFrames);
    const int starts = GameManager::instance()->Progress.globalLevelDoneCount;
    LogCapture log;
    GameManager::instance()->StartLevel();
    GameManager::instance()->StartLevel();
    Frames(2);
    EXPECT_EQ(State(), GameState::Gameplay);
    EXPECT_EQ(GameManager::instance()->Progress.globalLevelDoneCount, starts + 1);
    EXPECT_EQ(Count(log, "StartPerfectSystem"), 1);
}

}  // namespace
}  // namespace tt
