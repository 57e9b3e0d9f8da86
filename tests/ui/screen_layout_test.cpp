// How the Main scene's menu and result screens read: the start prompt sits clear of the castle
// and the upgrade buttons on a dark pill and pulses only while the menu is up, the menu's coin
// counter carries the coin at the top right where the display has it, and each result card is
// opaque and holds its title, level, stars and tap prompt one under another, while the whole
// screen stays the control a tap anywhere (the prompt included) reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/tween/tweens.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_pulse.h"
#include "ui/gui_result_stats.h"
#include "ui/gui_stars_panel.h"
#include "ui/gui_upgrade_button.h"
#include "ui/gui_win_controller.h"

namespace tt {
namespace {

constexpr glm::vec2 kCentre = kScreenCentre;

UiRect RectOf(const GameObject* go) { return go->GetComponent<RectTransform>()->screenRect(); }

// The weights add up to 1, so white gives 1 and black 0. Alpha takes no part, which is why the
// pill's alpha gets a check of its own.
float Luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

class ScreenLayoutTest : public MainSceneTest {
protected:
    // A fatal failure in the base set-up only returns from that function, hence the check before
    // anything of the scene is touched. The settle frames run before the state is read, and each
    // test then begins in the menu.
    void SetUp() override {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        Frames(kSettleFrames);
        menu = GUIMenuController::instance();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(State(), GameState::Menu);
    }
    static Text* TextSaying(GameObject* view, const std::string& caption) {
        for (Text* t : view->GetComponentsInChildren<Text>(true))
            if (t->text == caption) return t;
        return nullptr;
    }

    GUIMenuController* menu = nullptr;
};

// The steps build on each other: the pulse is measured with the menu open, then with time stopped,
// and only then does the tap close the menu.
TEST_F(ScreenLayoutTest, StartPromptReadsAboveTheUpgradesAndPulsesOnlyWhileTheMenuIsUp) {
    GameObject* view = menu->PanelViewGO.get();
    ASSERT_NE(view, nullptr);
    GUIPulse* pulse = view->GetComponentInChildren<GUIPulse>();
    ASSERT_NE(pulse, nullptr) << "the start prompt does not pulse";
    Text* text = TextSaying(view, "TAP TO START");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetComponentInParent<GUIPulse>(), pulse);
    const Image* pill = pulse->GetComponent<Image>();
    ASSERT_NE(pill, nullptr) << "the prompt has nothing behind it";
    EXPECT_GE(Luminance(text->color), 0.9f) << "light text";
    EXPECT_LE(Luminance(pill->color), 0.2f) << "on a dark pill";
    EXPECT_GE(pill->color.a, 0.4f) << "that hides what is behind enough to read";
    EXPECT_FALSE(pill->raycastTarget) << "a tap on the prompt is a tap on the screen";

    const UiRect prompt = RectOf(pulse->gameObject());
    // Screen y grows upward, so lower down means a smaller y. With a centre at y 960, for example,
    // the prompt's top edge has to stay under 660.
    EXPECT_LT(prompt.max.y, kCentre.y - 300.0f) << "clear of the castle in the middle of the screen";
    ASSERT_EQ(menu->UpgradeButtons.size(), 4u);
    for (const Ref<GUIUpgradeButton>& b : menu->UpgradeButtons)
        EXPECT_GT(prompt.min.y, RectOf(b->gameObject()).max.y) << "above the upgrade buttons";

    float smallest = 1e9f, largest = -1e9f;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        const float s = pulse->transform()->localScale().x;
        smallest = std::min(smallest, s);
        largest = std::max(largest, s);
    }
    EXPECT_GE(smallest, 1.0f - 1e-4f);
    EXPECT_LE(largest, 1.0f + pulse->amount + 1e-4f) << "a gentle pulse";
    // A scale that never moved would pass both bounds above, so the spread is checked too. Half of
    // the amount is enough, because the sampled frames need not hit the exact ends of the swing.
    EXPECT_GE(largest - smallest, pulse->amount * 0.5f) << "the prompt does not pulse";

    // With time stopped the scale may not change at all, hence the exact comparison. That check
    // does not end the test when it fails, so the time scale is still put back for the tap and the
    // frames below.
    Time::set_timeScale(0.0f);
    const glm::vec3 held = pulse->transform()->localScale();
    Frames(5);
    EXPECT_EQ(pulse->transform()->localScale(), held) << "the pulse runs on game time";
    Time::set_timeScale(1.0f);

    Tap(kCentre);
    ASSERT_EQ(State(), GameState::Gameplay);
    Frames(kSettleFrames);
    // Stopping wherever the swing happened to be would leave the prompt slightly enlarged, so the
    // scale must be exactly 1.
    EXPECT_EQ(pulse->transform()->localScale(), glm::vec3(1.0f)) << "the closed menu's prompt is back at rest";
    EXPECT_FALSE(pulse->isActiveAndEnabled()) << "and no longer pulses";
}

TEST_F(ScreenLayoutTest, MenuCoinCounterShowsTheCoinAtTheTopRightLikeTheDisplay) {
    ASSERT_TRUE(menu->CoinsText);
    const GameObject* counter = menu->CoinsText->gameObject();
    const Transform* iconT = counter->transform()->parent()->Find("CoinIcon");
    ASSERT_NE(iconT, nullptr) << "the menu's coin counter has no coin";
    const Image* icon = iconT->gameObject()->GetComponent<Image>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->sprite, "coin");

    const UiRect digits = RectOf(counter), coin = RectOf(iconT->gameObject());
    EXPECT_GT(digits.min.x, kCentre.x) << "on the right";
    // 1.6 times the centre's height is 80% of the screen height; the lower edge of the digits must
    // lie above that.
    EXPECT_GT(digits.min.y, kCentre.y * 1.6f) << "at the top";
    EXPECT_LE(digits.max.x, coin.min.x) << "the coin follows the amount";
    EXPECT_TRUE(digits.min.y < coin.center().y && coin.center().y < digits.max.y) << "on one line";

    const GUIGameplayController* hud = GUIGameplayController::instance();
    ASSERT_TRUE(hud->CoinsText);
    const UiRect hudDigits = hud->CoinsText->GetComponent<RectTransform>()->screenRect();
    // Both corners are compared exactly, so the number keeps its place and size when the menu
    // gives way to play.
    EXPECT_EQ(digits.min, hudDigits.min) << "where the gameplay display shows the coins";
    EXPECT_EQ(digits.max, hudDigits.max);
}

struct ResultCase {
    const char* name;
    GameState state;
    const char* title;
    const char* prompt;
    // Decides whether a star row is expected between the level and the figures.
    bool stars;
};

class ResultCardTest : public ScreenLayoutTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultCardTest, CardIsOpaqueStacksItsPartsAndTheWholeScreenTakesTheTap) {
    const ResultCase& c = GetParam();
    // A result is reached from play, so the menu is left first. The outcome is then reported to
    // the game manager directly instead of playing the level out.
    Tap(kCentre);
    ASSERT_EQ(State(), GameState::Gameplay);
    Frames(kSettleFrames);
    GameObject* view = nullptr;
    const Button* button = nullptr;
    const Text* level = nullptr;
    // The two controllers name their tap button differently, so each branch reduces its screen to
    // a view, a button and a level text, and the checks below are shared.
    if (c.state == GameState::GameOverWin) {
        const GUIWinController* win = Engine::FindObjectOfType<GUIWinController>();
        ASSERT_NE(win, nullptr);
        GameManager::instance()->OnLevelWin();
        view = win->PanelViewGO.get();
        button = win->GreatButton.get();
        level = win->LevelText.get();
    } else {
        const GUILoseController* lose = Engine::FindObjectOfType<GUILoseController>();
        ASSERT_NE(lose, nullptr);
        GameManager::instance()->OnLevelLose();
        view = lose->PanelViewGO.get();
        button = lose->RestartButton.get();
        level = lose->LevelText.get();
    }
    ASSERT_EQ(State(), c.state);
    Frames(kSettleFrames);
    ASSERT_TRUE(view && button && level);
    ASSERT_TRUE(view->activeInHierarchy());

    // The whole screen is the control; an image on it would be drawn as a raised card (a lighter
    // band over its top and a frame round the screen), so the veil is an image of its own.
    EXPECT_EQ(RectOf(button->gameObject()).min, glm::vec2(0.0f));
    // Twice the centre is the screen's top right corner, so with a minimum of zero the button
    // covers the whole screen.
    EXPECT_EQ(RectOf(button->gameObject()).max, kCentre * 2.0f);
    EXPECT_EQ(button->GetComponent<Image>(), nullptr);
    const Transform* cardT = view->transform()->Find("Card");
    ASSERT_NE(cardT, nullptr);
    const Image* card = cardT->gameObject()->GetComponent<Image>();
    ASSERT_NE(card, nullptr);
    EXPECT_GE(card->color.a, 0.95f) << "the island shows through the card";

    const Text* title = TextSaying(view, c.title);
    const Text* promptText = TextSaying(view, c.prompt);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(promptText, nullptr) << "nothing tells the player to tap";
    const GUIPulse* prompt = promptText->GetComponentInParent<GUIPulse>();
    ASSERT_NE(prompt, nullptr);
    // The order of this list is the expected order on the card from top to bottom. A new part has
    // to go in at its place, since the loop below compares neighbours.
    std::vector<std::pair<const char*, const GameObject*>> parts{{"title", title->gameObject()},
                                                                 {"level", level->gameObject()}};
    if (c.stars) {
        const GUIStarsPanel* stars = view->GetComponentInChildren<GUIStarsPanel>();
        ASSERT_NE(stars, nullptr);
        parts.emplace_back("stars", stars->gameObject());
    }
    const GUIResultStats* figures = view->GetComponentInChildren<GUIResultStats>();
    ASSERT_NE(figures, nullptr) << "the card shows nothing of the play";
    parts.emplace_back("figures", figures->gameObject());
    parts.emplace_back("prompt", prompt->gameObject());

    const UiRect cardRect = RectOf(cardT->gameObject());
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(parts[i].first);
        const UiRect r = RectOf(parts[i].second);
        EXPECT_TRUE(cardRect.Contains(r.min) && cardRect.Contains(r.max)) << "on the card";
        if (i > 0) {
            EXPECT_LE(r.max.y, RectOf(parts[i - 1].second).min.y) << "under " << parts[i - 1].first;
        }
    }
    const UiRect promptRect = RectOf(prompt->gameObject());
    // On a card 1000 units high, the prompt's lower edge may be at most 150 units above the
    // card's.
    EXPECT_LE(promptRect.min.y - cardRect.min.y, cardRect.size().y * 0.15f) << "the card's lower part is empty";

    // This point also lies inside the full-screen button, so the state changes only if nothing on
    // the card swallows the tap.
    Tap(promptRect.center());
    Frames(2);
    EXPECT_EQ(State(), GameState::Menu) << "a tap on the prompt leaves the screen";
}

// The last argument names each test after its row, giving the suffixes win and lose. Such names
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Screens, ResultCardTest,
    ::testing::Values(ResultCase{"win", GameState::GameOverWin, "VICTORY", "TAP TO CONTINUE", true},
                      ResultCase{"lose", GameState::GameOverLose, "DEFEAT", "TAP TO RETRY", false}),
    [](const ::testing::TestParamInfo<ResultCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt
