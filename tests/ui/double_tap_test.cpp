// Taps that land twice on the real Main scene: a screen that has just come up takes no tap until
// its show time has passed, so a double tap on a result screen goes back to the menu and stops
// there, and a tap on a result screen that is still fading in does nothing.
#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"

namespace tt {
namespace {

constexpr glm::vec2 kCentre = kScreenCentre;
// A quick second tap: its press lands 0.07 s and its release 0.13 s after the first release.
constexpr int kBetweenTaps = 4;

struct ResultCase {
    const char* name;
    void (GameManager::*end)();
    GameState result;
};

class DoubleTapTest : public MainSceneTest, public ::testing::WithParamInterface<ResultCase> {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(StartPlayAt(0));
    }
    static int Starts() { return GameManager::instance()->Progress.globalLevelDoneCount; }
};

TEST_P(DoubleTapTest, ADoubleTapOnTheResultScreenStopsAtTheMenu) {
    const ResultCase& c = GetParam();
    (GameManager::instance()->*c.end)();
    ASSERT_EQ(State(), c.result);
    Frames(kSettleFrames);
    const int starts = Starts();

    Tap(kCentre);
    Frames(kBetweenTaps);
    Tap(kCentre);
    Frames(2);
    EXPECT_EQ(State(), GameState::Menu) << "the second tap ran through the menu";
    EXPECT_EQ(Starts(), starts);
    Frames(kSettleFrames);
    EXPECT_EQ(State(), GameState::Menu);

    // Once the menu is up its tap starts the level, as always.
    Tap(kCentre);
    EXPECT_EQ(State(), GameState::Gameplay);
    EXPECT_EQ(Starts(), starts + 1);
}

// The tap that ended play (on a tower, say) and the next one come before the result screen is
// up: they do not continue past it.
TEST_P(DoubleTapTest, ATapWhileTheResultScreenComesUpDoesNothing) {
    const ResultCase& c = GetParam();
    (GameManager::instance()->*c.end)();
    Frames(3);
    Tap(kCentre);
    Frames(kBetweenTaps);
    Tap(kCentre);
    Frames(2);
    EXPECT_EQ(State(), c.result);
    Frames(kSettleFrames);
    Tap(kCentre);
    Frames(2);
    EXPECT_EQ(State(), GameState::Menu) << "the settled screen takes its tap";
}

INSTANTIATE_TEST_SUITE_P(Screens, DoubleTapTest,
                         ::testing::Values(ResultCase{"victory", &GameManager::OnLevelWin, GameState::GameOverWin},
                                           ResultCase{"defeat", &GameManager::OnLevelLose, GameState::GameOverLose}),
                         [](const ::testing::TestParamInfo<ResultCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt
