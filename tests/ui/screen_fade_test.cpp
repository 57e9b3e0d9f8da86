// The menu and the result screens of the real Main scene fade out when their state ends, as the
// panel system fades every panel, instead of vanishing at once; while a screen fades out it takes
// no tap (a tap there reaches what is behind it), and once faded its view is switched off.
#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_win_controller.h"

namespace tt {
namespace {

constexpr glm::vec2 kCentre = kScreenCentre;
// Frames watched at the start of a fade of 0.7 s: well inside it.
constexpr int kWatchedFrames = 20;

enum class Leaving { Menu, Victory, Defeat };

struct FadeCase {
    const char* name;
    Leaving screen;
    GameState after;  // the state its button leads to
};

class ScreenFadeTest : public MainSceneTest, public ::testing::WithParamInterface<FadeCase> {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        GameManager::instance()->Progress.Level = 0;
        Frames(kSettleFrames);
    }
    // The screen's view, reached on screen and settled.
    GameObject* Reach(Leaving s) {
        if (s == Leaving::Menu) return GUIMenuController::instance()->PanelViewGO.get();
        Tap(kCentre);
        Frames(kSettleFrames);
        if (s == Leaving::Victory) {
            GameManager::instance()->OnLevelWin();
            Frames(kSettleFrames);
            return Engine::FindObjectOfType<GUIWinController>()->PanelViewGO.get();
        }
        GameManager::instance()->OnLevelLose();
        Frames(kSettleFrames);
        return Engine::FindObjectOfType<GUILoseController>()->PanelViewGO.get();
    }
};

TEST_P(ScreenFadeTest, TheScreenFadesOutTakingNoTapAndThenSwitchesOff) {
    const FadeCase& c = GetParam();
    GameObject* view = Reach(c.screen);
    ASSERT_NE(view, nullptr);
    const CanvasGroup* fade = view->GetComponent<CanvasGroup>();
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(view->activeSelf());
    ASSERT_EQ(fade->alpha, 1.0f);
    Button* control = view->GetComponent<Button>();
    ASSERT_NE(control, nullptr);

    Tap(kCentre);  // the screen's own button: its state ends
    Frames(2);
    ASSERT_EQ(State(), c.after);
    float last = fade->alpha;
    for (int i = 0; i < kWatchedFrames; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(view->activeSelf()) << "the screen vanished instead of fading out";
        EXPECT_GT(fade->alpha, 0.0f);
        EXPECT_LT(fade->alpha, 1.0f);
        EXPECT_LE(fade->alpha, last) << "a fade out only darkens";
        last = fade->alpha;
        EXPECT_FALSE(control->IsInteractable()) << "the fading screen takes taps";
        EXPECT_NE(EventSystem::ButtonAt(kCentre), control);
        Frames(1);
    }
    Frames(kSettleFrames);
    EXPECT_FALSE(view->activeSelf());
    EXPECT_EQ(fade->alpha, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFadeTest,
                         ::testing::Values(FadeCase{"menu", Leaving::Menu, GameState::Gameplay},
                                           FadeCase{"victory", Leaving::Victory, GameState::Menu},
                                           FadeCase{"defeat", Leaving::Defeat, GameState::Menu}),
                         [](const ::testing::TestParamInfo<FadeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt
