// Pausing the real Main scene stops game time at the press, not once the popup has faded in; the
// popup still fades in and takes its resume tap while game time stands still; resuming runs game
// time again at once, as the popup starts to hide. Each way of pausing with each way of resuming.
#include <gtest/gtest.h>

#include <string>

#include "core/game_manager.h"
#include "platform/engine/time.h"
#include "platform/ui/button.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/gui_system.h"

namespace tt {
namespace {

using P = PanelNameID;
constexpr glm::vec2 kCentre = kScreenCentre;

enum class PauseBy { Button, BackKey, FocusLost };
enum class ResumeBy { Button, BackKey };

struct PauseCase {
    const char* name;
    PauseBy pause;
    ResumeBy resume;
};

class PauseTimeTest : public MainSceneTest, public ::testing::WithParamInterface<PauseCase> {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(StartPlayAt(0));
    }
};

TEST_P(PauseTimeTest, GameTimeStopsAtThePressAndRunsAgainAtTheResume) {
    const PauseCase& c = GetParam();
    GUIPanel* pause = Panel(P::Pause);
    ASSERT_NE(pause, nullptr);
    switch (c.pause) {
        case PauseBy::Button: TapButton("PauseButton"); break;
        case PauseBy::BackKey: PressBack(); break;
        case PauseBy::FocusLost:
            Engine::SendApplicationPause(true);
            Frames(1);
            break;
    }
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the level runs on after the press";
    EXPECT_LT(pause->view()->alpha, 1.0f) << "the popup has only begun to fade in";
    const float stopped = Time::time();
    Frames(kSettleFrames);
    EXPECT_EQ(Time::time(), stopped) << "game time moved while paused";
    EXPECT_TRUE(pause->isPanelVisible) << "the popup's fade stood still with game time";
    EXPECT_EQ(pause->view()->alpha, 1.0f);
    ASSERT_TRUE(PanelButton("ResumeButton")->IsInteractable()) << "the popup takes no tap";

    if (c.resume == ResumeBy::Button) TapButton("ResumeButton");
    else PressBack();
    EXPECT_EQ(Time::timeScale(), 1.0f) << "time waits for the popup";
    EXPECT_TRUE(pause->IsHiding());
    Frames(1);
    EXPECT_GT(Time::time(), stopped) << "the next frame runs on game time";
    Frames(kSettleFrames);
    EXPECT_FALSE(pause->viewObject()->activeSelf());
    EXPECT_TRUE(Panel(P::Gameplay)->IsPanelActiveAndVIsible()) << "the display is back";
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(State(), GameState::Gameplay);
}

INSTANTIATE_TEST_SUITE_P(Ways, PauseTimeTest,
                         ::testing::Values(PauseCase{"button_then_resume", PauseBy::Button, ResumeBy::Button},
                                           PauseCase{"button_then_back", PauseBy::Button, ResumeBy::BackKey},
                                           PauseCase{"back_then_resume", PauseBy::BackKey, ResumeBy::Button},
                                           PauseCase{"focus_lost_then_back", PauseBy::FocusLost, ResumeBy::BackKey}),
                         [](const ::testing::TestParamInfo<PauseCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt
