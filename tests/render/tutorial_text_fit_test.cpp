// The tutorial's instruction text on the real Main scene, measured with the font the window
// draws it in, at every window size the display is checked at: each of its lines fits the
// text's box, the box stays on screen, and it runs under none of the display's parts (the pause
// and speed buttons, the level text, the coin counter, the wave bar).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.h"
#include "platform/camera/screen.h"
#include "platform/render/font.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/tutorial_manager.h"

namespace tt {
namespace {

constexpr glm::vec2 kCentre = kScreenCentre;
constexpr float kLineSpacing = 1.2f;  // the font's line height over its size

struct WindowSize {
    const char* name;
    int width, height;
};
// The sizes the display's own layout is checked at: the default window, the phone it is laid out
// for, a wide desktop window and a tall phone.
constexpr WindowSize kWindowSizes[] = {
    {"540x960", 540, 960}, {"1080x1920", 1080, 1920}, {"1280x720", 1280, 720}, {"720x1600", 720, 1600}};

bool Overlapping(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

UiRect RectOf(const GameObject* go) { return go->GetComponent<RectTransform>()->screenRect(); }

class TutorialTextFitTest : public MainSceneTest {};

TEST_F(TutorialTextFitTest, TheInstructionFitsItsBoxClearOfTheDisplayAtEveryWindowSize) {
    render::Font font;
    std::string error;
    if (!font.Load(TT_FONT_FILE, &error)) GTEST_SKIP() << error;
    Frames(kSettleFrames);  // a fresh save: the tutorial level
    Tap(kCentre);
    ASSERT_EQ(State(), GameState::Gameplay);
    Frames(kSettleFrames);
    const TutorialManager* tutorial = TutorialManager::instance();
    ASSERT_NE(tutorial, nullptr);
    const Text* text = tutorial->TutorialTMP.get();
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(text->text.empty());
    const GUIGameplayController* hud = GUIGameplayController::instance();
    const GameObject* view = hud->CoinsText->transform()->parent()->gameObject();

    for (const WindowSize& size : kWindowSizes) {
        SCOPED_TRACE(size.name);
        Screen::SetSize(size.width, size.height);
        Frames(1);
        const RectTransform* rect = text->GetComponent<RectTransform>();
        const UiRect box = rect->screenRect();
        const float scale = box.size().x / rect->sizeDelta.x;  // screen pixels per canvas unit
        const float pixelSize = text->fontSize * scale;
        const std::vector<std::vector<TextRun>> lines = render::SplitLines(text->runs());
        for (const std::vector<TextRun>& line : lines)
            EXPECT_LE(font.LineWidth(line, pixelSize), box.size().x) << "a line runs out of its box";
        EXPECT_LE(pixelSize * kLineSpacing * static_cast<float>(lines.size()), box.size().y + 0.5f)
            << "the lines run out of the box's height";
        EXPECT_GE(box.min.x, 0.0f);
        EXPECT_LE(box.max.x, static_cast<float>(Screen::width));
        EXPECT_LE(box.max.y, static_cast<float>(Screen::height));

        const struct {
            const char* name;
            UiRect rect;
        } parts[] = {
            {"pause button", RectOf(view->transform()->Find("PauseButton")->gameObject())},
            {"speed button", RectOf(view->transform()->Find("SpeedButton")->gameObject())},
            {"level text", RectOf(hud->LevelNumberText->gameObject())},
            {"coin counter", RectOf(hud->CoinsText->gameObject())},
            {"coin icon", RectOf(view->transform()->Find("CoinIcon")->gameObject())},
            {"wave bar", hud->WaveIndicatorsScaler->screenRect()},
        };
        for (const auto& part : parts) EXPECT_FALSE(Overlapping(box, part.rect)) << "it runs under the " << part.name;
    }
}

}  // namespace
}  // namespace tt
