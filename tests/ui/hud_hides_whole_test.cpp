// When play ends on the real Main scene the gameplay display hides whole: a coin still flying
// (it lands on the counter's coin icon) and a wave alert still up fade with the display's view,
// so nothing of the display, the coin icon least of all, stays over the result screen.
#include <gtest/gtest.h>

#include <string>

#include "core/game_manager.h"
#include "core/level_manager.h"
#include "platform/engine/engine.h"
#include "platform/path/path_component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/castle.h"
#include "ui/gui_gameplay_controller.h"

namespace tt {
namespace {

constexpr glm::vec2 kCentre = kScreenCentre;
// Longer than a coin's whole flight and its landing (1.55 s).
constexpr int kWatchedFrames = 120;

struct EndCase {
    const char* name;
    void (GameManager::*end)();
};

class HudHidesWholeTest : public MainSceneTest, public ::testing::WithParamInterface<EndCase> {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(StartPlayAt(0));
        hud = GUIGameplayController::instance();
        ASSERT_NE(hud, nullptr);
        Transform* t = hud->CoinsText->transform();
        while (t->parent()) t = t->parent();
        canvas = t->gameObject();
        view = hud->CoinsText->transform()->parent()->gameObject()->GetComponent<CanvasGroup>();
        ASSERT_NE(view, nullptr);
    }
    // The most opaque thing the display draws, and a name for it.
    std::pair<float, std::string> MostOpaque() const {
        std::pair<float, std::string> most{0.0f, ""};
        for (const Image* i : canvas->GetComponentsInChildren<Image>())
            if (i->enabled() && i->drawColor().a > most.first) most = {i->drawColor().a, i->gameObject()->name};
        for (const Text* t : canvas->GetComponentsInChildren<Text>())
            if (t->enabled() && !t->text.empty() && t->drawColor().a > most.first)
                most = {t->drawColor().a, t->gameObject()->name};
        return most;
    }

    GUIGameplayController* hud = nullptr;
    GameObject* canvas = nullptr;
    Ref<CanvasGroup> view;
};

TEST_P(HudHidesWholeTest, NothingOfTheDisplayOutlastsItsView) {
    const LevelManager* level = GameManager::instance()->currentLevelManager.get();
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(level->allEnemyPaths.empty());
    hud->StartWaveAlert(level->allEnemyPaths.front().get(), 10.0f);
    hud->AddCoinOnPosition(level->Castle->transform()->position());
    Frames(1);
    ASSERT_TRUE(hud->IsAlertVisible(0));

    (GameManager::instance()->*GetParam().end)();
    for (int i = 0; i < kWatchedFrames; ++i) {
        Frames(1);
        const float shown = view->gameObject()->activeInHierarchy() ? view->alpha : 0.0f;
        const auto [alpha, what] = MostOpaque();
        ASSERT_LE(alpha, shown + 1e-4f) << what << " is drawn over the result screen without the display, frame " << i;
    }
    EXPECT_EQ(MostOpaque().first, 0.0f) << MostOpaque().second;
}

// After RESUME the display fades in again; a level that ends before that fade is done still
// takes the whole display away, rather than leaving it to finish its show over the result card.
TEST_P(HudHidesWholeTest, ADisplayStillFadingInAfterAResumeHidesToo) {
    ASSERT_NO_FATAL_FAILURE(TapButton("PauseButton"));
    Frames(kSettleFrames);
    ASSERT_TRUE(Panel(PanelNameID::Pause)->isPanelVisible);
    ASSERT_NO_FATAL_FAILURE(TapButton("ResumeButton"));
    Frames(5);
    ASSERT_EQ(State(), GameState::Gameplay);
    ASSERT_LT(view->alpha, 1.0f) << "the display is no longer fading in";

    (GameManager::instance()->*GetParam().end)();
    Frames(kWatchedFrames);
    EXPECT_EQ(MostOpaque().first, 0.0f) << MostOpaque().second;
    EXPECT_FALSE(Panel(PanelNameID::Gameplay)->isPanelVisible);
    EXPECT_FALSE(view->gameObject()->activeInHierarchy() && view->alpha > 0.0f) << "alpha " << view->alpha;
}

INSTANTIATE_TEST_SUITE_P(Ends, HudHidesWholeTest,
                         ::testing::Values(EndCase{"defeat", &GameManager::OnLevelLose},
                                           EndCase{"victory", &GameManager::OnLevelWin}),
                         [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt
