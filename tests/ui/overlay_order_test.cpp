// What lies in front of what on the real Main scene, in the order the renderer draws and the
// pointer hits the canvases: on the tutorial level the pause popup and the development menu
// cover the tutorial's instruction and hand, which cover the gameplay display.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/game_manager.h"
#include "core/test_menu.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/tutorial_manager.h"

namespace tt {
namespace {

// The place of the canvas drawing `go` among the canvases, back to front.
int DrawnAt(const GameObject* go) {
    const std::vector<Canvas*> order = Canvas::RootCanvases();
    const auto it = std::find(order.begin(), order.end(), Canvas::RootOf(go));
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

class OverlayOrderTest : public MainSceneTest {};

TEST_F(OverlayOrderTest, PopupsAndTheDevelopmentMenuCoverTheTutorialWhichCoversTheDisplay) {
    Frames(kSettleFrames);  // a fresh save: the tutorial level
    Tap(kScreenCentre);
    ASSERT_EQ(State(), GameState::Gameplay);
    Frames(kSettleFrames);
    const TutorialManager* tutorial = TutorialManager::instance();
    ASSERT_NE(tutorial, nullptr);
    const int instruction = DrawnAt(tutorial->TutorialTMP->gameObject());
    const int display = DrawnAt(GUIGameplayController::instance()->CoinsText->gameObject());
    const int pause = DrawnAt(Panel(PanelNameID::Pause)->gameObject());
    const int devMenu = DrawnAt(Engine::FindObjectOfType<TestMenu>()->canvasPanel.get());
    ASSERT_GE(instruction, 0);
    EXPECT_LT(display, instruction) << "the instruction is drawn under the display";
    EXPECT_GT(pause, instruction) << "the tutorial is drawn over the pause popup";
    EXPECT_GT(devMenu, instruction) << "the tutorial is drawn over the development menu";
}

}  // namespace
}  // namespace tt
