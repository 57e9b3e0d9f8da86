// The words of the display and the pause popup on the real Main scene, measured with the font the
// window draws them in, at every window size the display is checked at: each tip's lines fit the
// tips' banner, the fastest speed's label fits the speed button, and each of the pause popup's
// labels fits its button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/camera/screen.h"
#include "platform/render/font.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/game_speed.h"
#include "ui/gui_tips.h"

namespace tt {
namespace {

constexpr float kLineSpacing = 1.2f;  // the font's line height over its size

struct WindowSize {
    const char* name;
    int width, height;
};
constexpr WindowSize kWindowSizes[] = {
    {"540x960", 540, 960}, {"1080x1920", 1080, 1920}, {"1280x720", 1280, 720}, {"720x1600", 720, 1600}};

class HudTextFitTest : public MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        std::string error;
        if (!font_.Load(TT_FONT_FILE, &error)) GTEST_SKIP() << error;
        Frames(kSettleFrames);
    }
    // `text` laid out in `field`'s box at the field's size fits it, lines and height.
    void ExpectFits(const Text& field, const std::string& text) {
        const RectTransform* rect = field.GetComponent<RectTransform>();
        const UiRect box = rect->screenRect();
        const float pixelSize = field.fontSize * box.size().x / rect->sizeDelta.x;
        const std::vector<std::vector<TextRun>> lines = render::SplitLines(Text::ParseRuns(text));
        for (const std::vector<TextRun>& line : lines)
            EXPECT_LE(font_.LineWidth(line, pixelSize), box.size().x * 0.95f) << text << ": a line runs out of its box";
        EXPECT_LE(pixelSize * kLineSpacing * static_cast<float>(lines.size()), box.size().y + 0.5f)
            << text << ": the lines run out of the box's height";
    }
    static const Text* LabelOf(const char* button) {
        for (Button* b : Engine::FindObjectsOfType<Button>(true))
            if (b->gameObject()->name == button) return b->GetComponentInChildren<Text>(true);
        return nullptr;
    }

    render::Font font_;
};

TEST_F(HudTextFitTest, TipsSpeedAndPauseLabelsFitTheirBoxesAtEveryWindowSize) {
    const Text* tip = GUITips::instance->TipText.get();
    const Text* speed = GameSpeed::instance->Label.get();
    ASSERT_TRUE(tip && speed);
    for (const WindowSize& size : kWindowSizes) {
        SCOPED_TRACE(size.name);
        Screen::SetSize(size.width, size.height);
        Frames(1);
        for (Tip t : {Tip::TowerKinds, Tip::Bonus, Tip::Chain}) ExpectFits(*tip, GUITips::TextOf(t));
        for (int s = GameSpeed::kSlowest; s <= GameSpeed::kFastest; ++s) ExpectFits(*speed, GameSpeed::LabelText(s));
        for (const char* button : {"ResumeButton", "RestartButton", "HomeButton"}) {
            const Text* label = LabelOf(button);
            ASSERT_NE(label, nullptr) << button;
            ExpectFits(*label, label->text);
        }
    }
}

}  // namespace
}  // namespace tt
