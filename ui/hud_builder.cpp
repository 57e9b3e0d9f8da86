#include "ui/hud_builder.h"

#include "core/config_gui.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "ui/game_speed.h"
#include "ui/gui_fade_follower.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/gui_manager.h"
#include "ui/gui_tips.h"
#include "ui/wave_progress_indicator.h"
#include "ui/world_to_ui_panel.h"
#include "util/scene_components.h"

namespace tt {
namespace {

constexpr Color kCellColour{0.85f, 0.85f, 0.85f, 1.0f};
constexpr Color kBossCellColour{0.85f, 0.2f, 0.2f, 1.0f};
constexpr Color kFrameColour{1.0f, 0.85f, 0.1f, 0.7f};
constexpr Color kAlertColour{0.9f, 0.15f, 0.1f, 1.0f};
constexpr Color kCoinColour{1.0f, 0.8f, 0.1f, 1.0f};
constexpr Color kTextColour{1.0f, 1.0f, 1.0f, 1.0f};

// The canvas lays rectangles out without their turn, so the alert's tip is placed by hand where
// the turned arrow would put it: `offset` (art pointing down) turned with the parent.
class HudAlertTip : public Component {
public:
    glm::vec2 offset{0.0f, -60.0f};  // the tip's place in the unturned art, in canvas units

    void LateUpdate() override {
        RectTransform* rect = GetComponent<RectTransform>();
        Transform* parent = transform()->parent();
        if (!rect || !parent) return;
        const glm::vec3 turned = parent->rotation() * glm::vec3(offset, 0.0f);
        rect->anchoredPosition = {turned.x, turned.y};
    }
};

GameObject* UiChild(GameObject* parent, std::string name, glm::vec2 size, glm::vec2 at = glm::vec2(0.0f)) {
    GameObject* go = GameObject::Create(std::move(name));
    go->layer = Layers::UI_INT;
    if (parent) go->transform()->SetParent(parent->transform(), false);
    auto* rect = go->AddComponent<RectTransform>();
    rect->sizeDelta = size;
    rect->anchoredPosition = at;
    return go;
}

Image* Fill(GameObject* go, Color colour) {
    auto* image = go->AddComponent<Image>();
    image->color = colour;
    image->raycastTarget = false;
    return image;
}

Text* Label(GameObject* go, std::string text, float size, TextAlignment alignment) {
    auto* t = go->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->color = kTextColour;
    t->alignment = alignment;
    return t;
}

GameObject* BuildWaveCell(bool boss) {
    GameObject* go = UiChild(nullptr, boss ? "WaveCellBoss" : "WaveCell", {50.0f, 50.0f});
    auto* cell = go->AddComponent<WaveProgressIndicator>();
    cell->Center = Fill(go, boss ? kBossCellColour : kCellColour);
    GameObject* frame = UiChild(go, "Frame", {58.0f, 58.0f});
    Fill(frame, kFrameColour);
    cell->Frame = frame;
    return go;
}

// An arrow-topped badge whose art points down, so that the turn points it away from the centre.
GameObject* BuildWaveAlert() {
    GameObject* go = UiChild(nullptr, "WaveAlert", {100.0f, 100.0f});
    go->AddComponent<CanvasGroup>();
    GameObject* arrow = UiChild(go, "Arrow", {100.0f, 100.0f});
    GameObject* tip = UiChild(arrow, "Tip", {30.0f, 30.0f}, {0.0f, -60.0f});
    Fill(tip, kAlertColour);
    tip->look.hud = HudShape::Pointer;
    tip->AddComponent<HudAlertTip>();
    GameObject* badge = UiChild(go, "Badge", {80.0f, 80.0f});
    Fill(badge, kAlertColour);
    badge->look.hud = HudShape::Disc;
    Label(UiChild(go, "Mark", {80.0f, 80.0f}), "!", 64.0f, TextAlignment::Center);
    auto* panel = go->AddComponent<WorldToUIPanel>();
    panel->RotateRTToTargetOffScreen = true;
    panel->RotateRT = arrow->GetComponent<RectTransform>();
    panel->clampBorderSizeFullHD = {100.0f, 160.0f};
    return go;
}

// Removes itself a little after the flight is over.
GameObject* BuildCoin() {
    GameObject* go = UiChild(nullptr, "Coin", {60.0f, 60.0f});
    Fill(go, kCoinColour);
    go->look.hud = HudShape::Coin;
    go->AddComponent<DestroyGO>()->time =
        GUIGameplayController::kCoinHopTime + GUIConfiguration::instance()->CoinAnimTime + 0.25f;
    return go;
}

// The pause button. It takes the press before the level does (a press on a UI control never
// reaches the world), so pausing never also grabs a tower under it. It opens the popup only in
// play: the view fades out after play ends and must not pause a result screen.
void BuildPauseButton(GameObject* view) {
    GameObject* go = UiChild(view, "PauseButton", HudLayout::kCornerButtonSize, HudLayout::kCornerButtonAt);
    go->AddComponent<Image>()->sprite = kPauseIconSprite;
    go->AddComponent<Button>()->AddListener([] {
        if (GUIManager* manager = GUIManager::instance.get()) manager->PauseFromPlay();
    });
}

// The speed button: the badge of the corner buttons with the speed on it. Like the pause button
// it takes its press before the level does; it changes the speed only in play (GameSpeed).
void BuildSpeedButton(GameObject* view, GameSpeed* speed) {
    GameObject* go = UiChild(view, "SpeedButton", HudLayout::kSpeedButtonSize, HudLayout::kSpeedButtonAt);
    go->AddComponent<Image>()->sprite = kSpeedBadgeSprite;
    const Ref<GameSpeed> ref(speed);
    go->AddComponent<Button>()->AddListener([ref] {
        if (GUIManager* manager = GUIManager::instance.get()) manager->ButtonOnClick();
        if (ref) ref->UI_OnSpeedClick();
    });
    speed->Label = Label(UiChild(go, "SpeedLabel", HudLayout::kSpeedButtonSize), GameSpeed::LabelText(1),
                         HudLayout::kSpeedFontSize, TextAlignment::Center);
}

// The tips' banner: white words on a dark band that lets every touch through, transparent until
// a tip shows.
void BuildTipBanner(GameObject* view, GUITips* tips) {
    GameObject* go = UiChild(view, "TipBanner", HudLayout::kTipSize, HudLayout::kTipAt);
    auto* group = go->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    group->interactable = false;
    group->blocksRaycasts = false;
    Fill(go, Color{0.08f, 0.10f, 0.16f, 0.8f});
    tips->group = group;
    tips->TipText =
        Label(UiChild(go, "TipText", HudLayout::kTipSize), "", HudLayout::kTipFontSize, TextAlignment::Center);
}

constexpr const char* kViewName = "Hud";

}  // namespace

void RegisterHudTemplates() {
    Templates::Register(HudTemplates::WAVE_CELL, [] { return BuildWaveCell(false); });
    Templates::Register(HudTemplates::WAVE_CELL_BOSS, [] { return BuildWaveCell(true); });
    Templates::Register(HudTemplates::WAVE_ALERT, BuildWaveAlert);
    Templates::Register(HudTemplates::COIN, BuildCoin);
}

GameObject* BuildGameplayHud(GUIGameplayController* gui) {
    const glm::vec2 reference{Canvas::kReferenceWidth, Canvas::kReferenceHeight};
    GameObject* canvas = GameObject::Create("GameplayHudCanvas");
    canvas->layer = Layers::UI_INT;
    // The reference canvas scales with the window like the other panels, so the display keeps
    // its proportions at any window size and after any resize.
    canvas->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    // The view first: the Gameplay panel takes the first canvas group below the canvas.
    GameObject* root = UiChild(canvas, kViewName, reference);
    root->AddComponent<CanvasGroup>();

    GameObject* level = UiChild(root, "LevelNumberText", HudLayout::kLevelTextSize, HudLayout::kLevelTextAt);
    gui->LevelNumberText = Label(level, "", HudLayout::kLevelFontSize, TextAlignment::Center);

    GameObject* bar = UiChild(root, "WaveIndicatorsScaler", {0.0f, 50.0f}, HudLayout::kWaveBarAt);
    Fill(bar, Color{0.0f, 0.0f, 0.0f, 0.35f});
    gui->WaveIndicatorsScaler = bar->GetComponent<RectTransform>();
    gui->waveIndicatorHolder = UiChild(bar, "WaveIndicatorHolder", {0.0f, 50.0f})->GetComponent<RectTransform>();

    GameObject* coinIcon = UiChild(root, "CoinIcon", HudLayout::kCoinIconSize, HudLayout::kCoinIconAt);
    Fill(coinIcon, kCoinColour);
    coinIcon->look.hud = HudShape::Coin;
    GameObject* coins = UiChild(root, "CoinsText", HudLayout::kCoinsTextSize, HudLayout::CoinsTextAt());
    gui->CoinsText = Label(coins, "0", HudLayout::kCoinsFontSize, TextAlignment::Right);
    BuildPauseButton(root);
    BuildSpeedButton(root, canvas->AddComponent<GameSpeed>());
    BuildTipBanner(root, canvas->AddComponent<GUITips>());

    // Beside the view, not in it: an alert made while the view is hidden must wake (and be
    // switched off) at once, and a coin still flying when play ends must land and count. Both
    // holders sit at the canvas centre with no scale, so their children's anchored positions
    // are canvas points. They fade with the view, so that the display hides whole.
    GameObject* alerts = UiChild(canvas, "WorldUIPanel", reference);
    GameObject* coinsInFlight = UiChild(canvas, "CoinsHolderPanel", reference);
    for (GameObject* holder : {alerts, coinsInFlight}) AddFadeFollower(holder, root->GetComponent<CanvasGroup>());
    gui->WorldUIPanel = alerts->transform();
    gui->CoinsHolderPanel = coinsInFlight->GetComponent<RectTransform>();
    Engine::MakeLive(canvas);
    gui->UpdateCoinsCounter();
    return canvas;
}

Button* GameplayHudPauseButton(GameObject* hudCanvas) {
    GameObject* view = GameplayHudView(hudCanvas);
    const Transform* pause = view ? view->transform()->Find("PauseButton") : nullptr;
    return pause ? pause->gameObject()->GetComponent<Button>() : nullptr;
}

Button* GameplayHudSpeedButton(GameObject* hudCanvas) {
    GameObject* view = GameplayHudView(hudCanvas);
    const Transform* speed = view ? view->transform()->Find("SpeedButton") : nullptr;
    return speed ? speed->gameObject()->GetComponent<Button>() : nullptr;
}

GameObject* GameplayHudView(GameObject* hudCanvas) {
    if (!hudCanvas) return nullptr;
    for (Transform* child : hudCanvas->transform()->children())
        if (child->gameObject()->name == kViewName) return child->gameObject();
    return nullptr;
}

}  // namespace tt
