#include "ui/panels/panel_scene.h"

#include <string>

#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "ui/gui_event_system_lock.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_manager.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_system.h"
#include "ui/gui_upgrade_button.h"
#include "ui/gui_win_controller.h"
#include "ui/hud_builder.h"
#include "ui/panels/gui_level_map_controller.h"
#include "ui/panels/gui_pause_controller.h"
#include "ui/panels/gui_settings_controller.h"

namespace tt {
namespace {

GameObject* UiChild(GameObject* parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
    GameObject* go = GameObject::Create(name);
    go->layer = Layers::UI_INT;
    go->transform()->SetParent(parent->transform(), false);
    auto* rect = go->AddComponent<RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return go;
}

Text* Label(GameObject* parent, const std::string& text, float fontSize) {
    GameObject* go = UiChild(parent, "Label", {0.0f, 0.0f}, parent->GetComponent<RectTransform>()->sizeDelta);
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    return t;
}

constexpr glm::vec2 kPanelButtonSize{520.0f, 150.0f};

// A labelled button that locks input briefly when pressed, then runs `action`.
Button* PanelButton(GameObject* parent, const std::string& name, const std::string& text, glm::vec2 position,
                    std::function<void()> action, glm::vec2 size = kPanelButtonSize) {
    GameObject* go = UiChild(parent, name, position, size);
    go->AddComponent<Image>()->color = Color{0.27f, 0.62f, 0.95f, 1.0f};
    auto* b = go->AddComponent<Button>();
    b->AddListener([] {
        if (GUIManager* m = GUIManager::instance.get()) m->ButtonOnClick();
    });
    b->AddListener(std::move(action));
    Label(go, text, 60.0f)->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    return b;
}

// A full-screen dimmed popup (its veil takes every tap that misses the card's buttons) with a
// card `cardHeight` high in the middle, the title at its top; returns the card.
GameObject* Popup(GUISystem* system, GameObject* canvas, const std::string& name, PanelNameID id,
                  const std::string& title, GUIPanel** panelOut, float cardHeight = 760.0f) {
    GameObject* root = UiChild(canvas, name, {0.0f, 0.0f}, {Canvas::kReferenceWidth, Canvas::kReferenceHeight});
    GameObject* view = UiChild(root, "View", {0.0f, 0.0f}, {Canvas::kReferenceWidth, Canvas::kReferenceHeight});
    view->AddComponent<Image>()->color = Color{0.0f, 0.0f, 0.0f, 0.55f};
    GameObject* card = UiChild(view, "Card", {0.0f, 0.0f}, {820.0f, cardHeight});
    card->AddComponent<Image>()->color = Color{1.0f, 1.0f, 1.0f, 0.95f};
    GameObject* titleGo = UiChild(card, "Title", {0.0f, cardHeight * 0.5f - 130.0f}, {760.0f, 140.0f});
    auto* t = titleGo->AddComponent<Text>();
    t->text = title;
    t->fontSize = 84.0f;
    *panelOut = AttachPanel(system, root, view, id, PanelType::Popup);
    return card;
}

// A panel around the controller's view whose PreShowEvent runs the controller's refresh and
// then `logShown`, which logs what the refreshed screen shows. With `backIsTheButton` the back
// key presses the screen's button.
template <class Controller, class LogShown>
void ControllerPanel(GUISystem* system, GameObject* canvasRoot, PanelNameID id, LogShown logShown,
                     bool backIsTheButton) {
    for (Controller* c : canvasRoot->GetComponentsInChildren<Controller>(true)) {
        GameObject* view = c->PanelViewGO.get();
        if (!view) continue;
        GUIPanel* panel = AttachPanel(system, c->gameObject(), view, id, PanelType::Screen);
        // The screen's button, found as the screen finds it at its creation when it is unset.
        if (!c->ScreenButton()) c->ScreenButton() = c->template GetComponentInChildren<Button>(true);
        if (backIsTheButton) panel->backButton = c->ScreenButton();
        const Ref<Controller> ref(c);
        panel->PreShowEvent.push_back([ref, logShown] {
            if (!ref) return;
            ref->UI_OnPreShowEvent();
            logShown(*ref);
        });
    }
}

// The art of one upgrade button: background and icon, each in colour (affordable) and grey.
struct UpgradeArt {
    UpgradeType type;
    const char* title;
    const char* icon;
    const char* iconGrey;
};

constexpr const char* kCoinSprite = "coin";
constexpr const char* kUpgradeBackSprite = "upgrade_back";
constexpr const char* kUpgradeBackGreySprite = "upgrade_back_grey";
constexpr UpgradeArt kUpgradeArt[] = {
    {UpgradeType::CastleHP, "CASTLE", "icon_castle_hp", "icon_castle_hp_grey"},
    {UpgradeType::UnitSpeed, "SPEED", "icon_unit_speed", "icon_unit_speed_grey"},
    {UpgradeType::ArrowDamage, "ARROWS", "icon_arrow_damage", "icon_arrow_damage_grey"},
    {UpgradeType::MoneyEarnings, "COINS", "icon_money_earnings", "icon_money_earnings_grey"},
};
constexpr Color kUpgradeTextColour{0.17f, 0.17f, 0.17f, 1.0f};

Text* ButtonText(GameObject* button, const char* name, glm::vec2 position, float fontSize) {
    auto* t = UiChild(button, name, position, {220.0f, 50.0f})->AddComponent<Text>();
    t->fontSize = fontSize;
    t->color = kUpgradeTextColour;
    t->raycastTarget = false;
    return t;
}

// The layout of an upgrade card, from its centre: the icon above the title, what the next
// level gives, then the level and the price.
constexpr glm::vec2 kUpgradeCardSize{240.0f, 340.0f};
constexpr float kUpgradeIconY = 95.0f;
constexpr float kUpgradeTitleY = 5.0f;
constexpr float kUpgradeGainY = -42.0f;
constexpr float kUpgradeLevelY = -88.0f;
constexpr float kUpgradePriceY = -135.0f;
// What the next level gives, in a green that reads on the colour and the grey card alike.
constexpr Color kUpgradeGainColour{0.13f, 0.47f, 0.20f, 1.0f};

// The corner badge of an upgrade card that can be bought now: a round blue badge with a white
// plus, the sign of something to add, over the card's top right corner.
GameObject* AffordableBadge(GameObject* card) {
    GameObject* badge = UiChild(card, "Affordable", {95.0f, kUpgradeCardSize.y * 0.5f - 15.0f}, {64.0f, 64.0f});
    badge->look.hud = HudShape::Disc;
    auto* disc = badge->AddComponent<Image>();
    disc->color = Color{0.24f, 0.48f, 0.88f, 1.0f};  // the player's blue, clear of the card's green
    disc->raycastTarget = false;
    Text* plus = Label(badge, "+", 56.0f);
    plus->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    return badge;
}

// One upgrade button: the background image takes the taps, the icon above the title, what the
// next level gives, then the level and the price; the badge in the corner shows while the
// upgrade is affordable.
GUIUpgradeButton* UpgradeButton(GameObject* holder, const UpgradeArt& art, float x) {
    GameObject* go = UiChild(holder, std::string("Upgrade") + art.title, {x, 0.0f}, kUpgradeCardSize);
    auto* back = go->AddComponent<Image>();
    back->sprite = kUpgradeBackGreySprite;
    go->AddComponent<Button>();  // before the upgrade button, which finds it at creation
    auto* b = go->AddComponent<GUIUpgradeButton>();
    b->UpgradeType = art.type;
    b->ButtonBackImage = back;
    b->BackColorSprite = kUpgradeBackSprite;
    b->BackGreySprite = kUpgradeBackGreySprite;
    auto* icon = UiChild(go, "Icon", {0.0f, kUpgradeIconY}, {120.0f, 120.0f})->AddComponent<Image>();
    icon->sprite = art.iconGrey;
    icon->raycastTarget = false;
    b->ButtonIconImage = icon;
    b->IconColorSprite = art.icon;
    b->IconGreySprite = art.iconGrey;
    ButtonText(go, "Title", {0.0f, kUpgradeTitleY}, 36.0f)->text = art.title;
    Text* gain = ButtonText(go, "Gain", {0.0f, kUpgradeGainY}, 32.0f);
    gain->color = kUpgradeGainColour;
    b->GainText = gain;
    b->LevelText = ButtonText(go, "Level", {0.0f, kUpgradeLevelY}, 30.0f);
    b->PriceText = ButtonText(go, "Price", {0.0f, kUpgradePriceY}, 40.0f);
    b->PopupPanelGO = AffordableBadge(go);
    return b;
}

// The menu's coin counter: the coin and the amount at the top right, where the gameplay
// display shows them, so that the number reads as coins (and not as a level) on both screens.
void BuildMenuCoinCounter(GUIMenuController* menu, GameObject* view) {
    auto* icon = UiChild(view, "CoinIcon", HudLayout::kCoinIconAt, HudLayout::kCoinIconSize)->AddComponent<Image>();
    icon->sprite = kCoinSprite;
    icon->raycastTarget = false;
    auto* coinsText = UiChild(view, "Coins", HudLayout::CoinsTextAt(), HudLayout::kCoinsTextSize)->AddComponent<Text>();
    coinsText->fontSize = HudLayout::kCoinsFontSize;
    coinsText->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    coinsText->alignment = TextAlignment::Right;
    menu->CoinsText = coinsText;
}

// The menu's settings button at the top left, opposite the coin counter. It lies on the
// full-screen start control but in front of it, so a tap on it takes the settings button
// alone (the nearest button to the hit wins) and never starts the level.
void BuildMenuSettingsButton(GameObject* view) {
    GameObject* go = UiChild(view, "SettingsButton", HudLayout::kCornerButtonAt, HudLayout::kCornerButtonSize);
    go->AddComponent<Image>()->sprite = kSettingsIconSprite;
    go->AddComponent<Button>()->AddListener([] {
        if (GUIManager* m = GUIManager::instance.get()) {
            m->ButtonOnClick();
            m->OpenSettingsPanel();
        }
    });
}

// The menu's coin counter and settings button at the top and its four upgrade buttons in a
// row at the bottom, clear of the centre where the start tap lands.
void BuildMenuUpgrades(GUIMenuController* menu) {
    GameObject* view = menu->PanelViewGO.get();
    if (!view || menu->UpgradesButtonHolderGO) return;
    BuildMenuCoinCounter(menu, view);
    BuildMenuSettingsButton(view);

    GameObject* holder = UiChild(view, "Upgrades", {0.0f, -720.0f}, {1040.0f, kUpgradeCardSize.y + 20.0f});
    menu->UpgradesButtonHolderGO = holder;
    float x = -390.0f;
    for (const UpgradeArt& art : kUpgradeArt) {
        menu->UpgradeButtons.emplace_back(UpgradeButton(holder, art, x));
        x += 260.0f;
    }
}

// ---- The level to play and the level map.

// The menu's title, the level tap to start plays, in the open sky above the island, and under
// it the button that opens the level map.
constexpr glm::vec2 kMenuLevelAt{0.0f, 700.0f};
constexpr float kMenuLevelFontSize = 110.0f;
constexpr glm::vec2 kLevelMapButtonAt{0.0f, 545.0f};
constexpr glm::vec2 kLevelMapButtonSize{420.0f, 120.0f};

void BuildMenuLevelChoice(GUIMenuController* menu) {
    GameObject* view = menu->PanelViewGO.get();
    if (!view || menu->LevelToPlayText) return;
    auto* label = UiChild(view, "LevelToPlay", kMenuLevelAt, {900.0f, 150.0f})->AddComponent<Text>();
    label->fontSize = kMenuLevelFontSize;
    label->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    label->raycastTarget = false;
    menu->LevelToPlayText = label;
    // In front of the full-screen start control, so a tap on it opens the map alone.
    Button* map = PanelButton(
        view, "LevelMapButton", "LEVEL MAP", kLevelMapButtonAt, [] { GUILevelMapController::Open(); },
        kLevelMapButtonSize);
    map->GetComponentInChildren<Text>(true)->fontSize = 52.0f;
    menu->LevelMapButtonGO = map->gameObject();
}

// The level map's tiles; the controller lays the card out for the rows a page fills.
constexpr glm::vec2 kTileSize{170.0f, 190.0f};
constexpr float kTileStep = 190.0f;  // between tile centres across

void BuildLevelTile(GameObject* card, GUILevelMapController* map, const Ref<GUILevelMapController>& ref, int i) {
    const int column = i % GUILevelMapController::kColumns, row = i / GUILevelMapController::kColumns;
    const glm::vec2 at{(static_cast<float>(column) - 1.5f) * kTileStep,
                       -static_cast<float>(row) * GUILevelMapController::kRowStep};
    GameObject* go = UiChild(card, "LevelTile", at, kTileSize);
    auto* back = go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    button->AddListener([] {
        if (GUIManager* m = GUIManager::instance.get()) m->ButtonOnClick();
    });
    button->AddListener([ref, i] {
        if (ref) ref->UI_OnTileClick(i);
    });
    GUILevelMapController::Tile& tile = map->tiles[static_cast<size_t>(i)];
    tile.button = button;
    tile.back = back;
    Text* name = UiChild(go, "Name", {0.0f, 30.0f}, {kTileSize.x, 90.0f})->AddComponent<Text>();
    name->raycastTarget = false;
    tile.name = name;
    for (int s = 0; s < 3; ++s) {
        auto* star =
            UiChild(go, "Star", {static_cast<float>(s - 1) * 48.0f, -52.0f}, {46.0f, 46.0f})->AddComponent<Image>();
        star->sprite = "star_grey";
        star->raycastTarget = false;
        tile.stars[static_cast<size_t>(s)] = star;
    }
}

// The level map popup (see GUILevelMapController), hidden at start and registered in `system`.
void BuildLevelMapPanel(GUISystem* system, GameObject* canvas) {
    GUIPanel* panel = nullptr;
    GameObject* card = Popup(system, canvas, "LevelMapPanel", PanelNameID::LevelMap, "LEVELS", &panel);
    auto* map = panel->gameObject()->AddComponent<GUILevelMapController>();
    const Ref<GUILevelMapController> ref(map);
    map->Card = card->GetComponent<RectTransform>();
    if (Transform* title = card->transform()->Find("Title"))
        map->Title = title->gameObject()->GetComponent<RectTransform>();
    for (int i = 0; i < GUILevelMapController::kTilesPerPage; ++i) BuildLevelTile(card, map, ref, i);
    GameObject* pageRow = UiChild(card, "PageRow", {0.0f, 0.0f}, {760.0f, 120.0f});
    map->PageRow = pageRow->GetComponent<RectTransform>();
    const glm::vec2 arrow{120.0f, 120.0f};
    map->PreviousPage = PanelButton(
        pageRow, "PreviousPage", "<", {-250.0f, 0.0f},
        [ref] {
            if (ref) ref->UI_OnPageStep(-1);
        },
        arrow);
    map->NextPage = PanelButton(
        pageRow, "NextPage", ">", {250.0f, 0.0f},
        [ref] {
            if (ref) ref->UI_OnPageStep(1);
        },
        arrow);
    Text* page = UiChild(pageRow, "Page", {0.0f, 0.0f}, {300.0f, 120.0f})->AddComponent<Text>();
    page->fontSize = 52.0f;
    map->PageText = page;
    Button* close = PanelButton(card, "CloseButton", "CLOSE", {0.0f, 0.0f}, [ref] {
        if (ref) ref->UI_OnCloseClick();
    });
    map->CloseButton = close->GetComponent<RectTransform>();
    panel->backButton = close;
    panel->PreShowEvent.push_back([ref] {
        if (ref) ref->UI_OnPreShowEvent();
    });
}

// What a result screen shows, for the log: "GameoverWin shows Training".
template <class Controller>
void LogShownLevel(PanelNameID id, const Controller& c) {
    if (const Text* t = c.LevelText.get()) Log::Info(std::string(PanelNameIDName(id)) + " shows " + t->text);
}

// What the menu shows of the upgrades once they are on screen, for the log.
void LogShownUpgrades(const GUIMenuController& menu) {
    const GameObject* holder = menu.UpgradesButtonHolderGO.get();
    if (!holder || !holder->activeSelf()) return;
    std::string line = "Upgrades shown:";
    const char* separator = " ";
    for (const Ref<GUIUpgradeButton>& b : menu.UpgradeButtons) {
        if (!b) continue;
        line += separator + b->ShownText();
        separator = ", ";
    }
    Log::Info(line);
}

// The volume row of the settings popup: "-", the volume, "+". It is built, and the card made
// taller for it, when the popup first shows: a run that never opens Settings keeps the scene
// tree it always had, so the state hashes recorded for such runs stay valid.
constexpr float kSettingsCardHeight = 1120.0f;
constexpr float kSettingsCardHeightWithVolume = 1300.0f;
constexpr float kVolumeRowY = -230.0f;
// The toggles move up by this much to make room, so every gap of the card stays as it was.
constexpr float kTogglesUpWithVolume = 90.0f;
constexpr float kSettingsCloseY = -380.0f;
constexpr float kSettingsCloseYWithVolume = -470.0f;

void BuildVolumeRow(GameObject* card, GameObject* closeButton, const Ref<GUISettingsController>& ref) {
    GameObject* row = GameObject::Create("VolumeRow");
    row->layer = Layers::UI_INT;
    auto* rect = row->AddComponent<RectTransform>();
    rect->anchoredPosition = {0.0f, kVolumeRowY};
    rect->sizeDelta = {760.0f, 150.0f};
    PanelButton(row, "VolumeDown", "-", {-305.0f, 0.0f},
                [ref] {
                    if (ref) ref->UI_OnVolumeStep(-1);
                },
                {150.0f, 150.0f});
    PanelButton(row, "VolumeUp", "+", {305.0f, 0.0f},
                [ref] {
                    if (ref) ref->UI_OnVolumeStep(1);
                },
                {150.0f, 150.0f});
    Text* label = UiChild(row, "VolumeLabel", {0.0f, 0.0f}, {420.0f, 150.0f})->AddComponent<Text>();
    label->fontSize = 54.0f;
    label->raycastTarget = false;
    ref->VolumeText = label;
    card->GetComponent<RectTransform>()->sizeDelta.y = kSettingsCardHeightWithVolume;
    for (const char* toggle : {"SoundToggle", "MusicToggle", "VibrationToggle"})
        if (Transform* t = card->transform()->Find(toggle))
            t->gameObject()->GetComponent<RectTransform>()->anchoredPosition.y += kTogglesUpWithVolume;
    if (Transform* title = card->transform()->Find("Title"))
        title->gameObject()->GetComponent<RectTransform>()->anchoredPosition.y =
            kSettingsCardHeightWithVolume * 0.5f - 130.0f;
    closeButton->GetComponent<RectTransform>()->anchoredPosition.y = kSettingsCloseYWithVolume;
    Engine::MakeLive(row, card->transform());
}

// The settings popup: a toggle button for each of sound, music and vibration under the title,
// the volume row (see BuildVolumeRow), then CLOSE.
void BuildSettingsPanel(GUISystem* system, GameObject* canvas) {
    struct ToggleRow {
        SettingsToggle toggle;
        const char* name;
        Ref<Text> GUISettingsController::*label;
        float y;
    };
    static constexpr ToggleRow kRows[] = {
        {SettingsToggle::Sound, "SoundToggle", &GUISettingsController::SoundText, 220.0f},
        {SettingsToggle::Music, "MusicToggle", &GUISettingsController::MusicText, 40.0f},
        {SettingsToggle::Vibration, "VibrationToggle", &GUISettingsController::VibrationText, -140.0f},
    };
    GUIPanel* panel = nullptr;
    GameObject* card =
        Popup(system, canvas, "SettingsPanel", PanelNameID::Settings, "SETTINGS", &panel, kSettingsCardHeight);
    auto* settings = panel->gameObject()->AddComponent<GUISettingsController>();
    const Ref<GUISettingsController> ref(settings);
    for (const ToggleRow& row : kRows) {
        const SettingsToggle toggle = row.toggle;
        Button* b = PanelButton(card, row.name, GUISettingsController::ToggleLabel(toggle, true), {0.0f, row.y},
                                [ref, toggle] {
                                    if (ref) ref->UI_OnToggleClick(toggle);
                                },
                                {640.0f, 150.0f});
        settings->*row.label = b->GetComponentInChildren<Text>(true);
    }
    Button* close = PanelButton(card, "CloseButton", "CLOSE", {0.0f, kSettingsCloseY}, [ref] {
        if (ref) ref->UI_OnCloseClick();
    });
    panel->backButton = close;
    const Ref<GameObject> cardRef(card), closeRef(close->gameObject());
    panel->PreShowEvent.push_back([ref, cardRef, closeRef] {
        if (ref && !ref->VolumeText && cardRef && closeRef) BuildVolumeRow(cardRef.get(), closeRef.get(), ref);
        if (ref) ref->UI_OnPreShowEvent();
    });
    panel->PreHideEvent.push_back([ref] {
        if (ref) ref->UI_OnPreHideEvent();
    });
}

}  // namespace

void BuildMenuPanels(GameObject* canvasRoot, GameObject* eventSystemObject, GameObject* gameplayHud) {
    BuildPanelSystem(canvasRoot, eventSystemObject);
    GUISystem* system = canvasRoot->GetComponent<GUISystem>();
    ControllerPanel<GUIMenuController>(system, canvasRoot, PanelNameID::Menu, LogShownUpgrades, false);
    for (GUIMenuController* menu : canvasRoot->GetComponentsInChildren<GUIMenuController>(true)) {
        BuildMenuUpgrades(menu);
        BuildMenuLevelChoice(menu);
    }
    if (GameObject* view = GameplayHudView(gameplayHud)) {
        GUIPanel* panel = AttachPanel(system, gameplayHud, view, PanelNameID::Gameplay, PanelType::Screen);
        // The pause popup stops game time as it opens and hides the display: the display's
        // fades must not stop with it.
        panel->unscaledFades = true;
        panel->backButton = GameplayHudPauseButton(gameplayHud);
    }
    ControllerPanel<GUIWinController>(
        system, canvasRoot, PanelNameID::GameoverWin,
        [](const GUIWinController& c) { LogShownLevel(PanelNameID::GameoverWin, c); }, true);
    ControllerPanel<GUILoseController>(
        system, canvasRoot, PanelNameID::GameoverLose,
        [](const GUILoseController& c) { LogShownLevel(PanelNameID::GameoverLose, c); }, true);
    BuildPauseAndSettingsPanels(system, canvasRoot);
    BuildLevelMapPanel(system, canvasRoot);
}

void BuildPanelSystem(GameObject* uiRoot, GameObject* eventSystemObject) {
    uiRoot->AddComponent<GUIManager>();
    uiRoot->AddComponent<GUISystem>();
    if (eventSystemObject) eventSystemObject->AddComponent<GUIEventSystemLock>();
}

GUIPanel* AttachPanel(GUISystem* system, GameObject* panelRoot, GameObject* view, PanelNameID id, PanelType type) {
    GameObject* viewObject = view ? view : panelRoot;
    if (!viewObject->GetComponent<CanvasGroup>()) viewObject->AddComponent<CanvasGroup>();
    auto* panel = panelRoot->AddComponent<GUIPanel>();
    panel->nameID = id;
    panel->panelType = type;
    // Registered now: the first state change may come before the panel's own first frame.
    if (system) system->allGuiPanels.emplace_back(panel);
    return panel;
}

// The pause popup's card: RESUME at the screen's centre, where a tap lands first (the safe
// choice), and under it RESTART LEVEL and HOME side by side in a quieter colour. Everything stays
// above the castle's gate on screen, so a press where the castle was takes no choice.
constexpr float kPauseCardHeight = 640.0f;
constexpr float kPauseCardY = 15.0f;
constexpr glm::vec2 kPauseResumeSize{740.0f, 150.0f};
constexpr float kPauseResumeY = -kPauseCardY;  // on the card: the screen's centre
constexpr float kPauseRowY = kPauseResumeY - 180.0f;
constexpr glm::vec2 kPauseRestartSize{450.0f, 150.0f};
constexpr glm::vec2 kPauseHomeSize{266.0f, 150.0f};
constexpr float kPauseRowGap = 24.0f;
constexpr float kPauseRowFontSize = 52.0f;
constexpr Color kPauseQuietColour{0.45f, 0.53f, 0.62f, 1.0f};

void BuildPauseChoices(GameObject* pauseCard, GUIPanel* pausePanel, const Ref<GUIPauseController>& pauseRef) {
    pausePanel->backButton = PanelButton(
        pauseCard, "ResumeButton", "RESUME", {0.0f, kPauseResumeY},
        [pauseRef] {
            if (pauseRef) pauseRef->UI_OnResumeClick();
        },
        kPauseResumeSize);
    const float rowWidth = kPauseRestartSize.x + kPauseRowGap + kPauseHomeSize.x;
    Button* restart = PanelButton(
        pauseCard, "RestartButton", "RESTART LEVEL", {(kPauseRestartSize.x - rowWidth) * 0.5f, kPauseRowY},
        [pauseRef] {
            if (pauseRef) pauseRef->UI_OnRestartClick();
        },
        kPauseRestartSize);
    Button* home = PanelButton(
        pauseCard, "HomeButton", "HOME", {(rowWidth - kPauseHomeSize.x) * 0.5f, kPauseRowY},
        [pauseRef] {
            if (pauseRef) pauseRef->UI_OnHomeClick();
        },
        kPauseHomeSize);
    for (Button* quiet : {restart, home}) {
        quiet->GetComponent<Image>()->color = kPauseQuietColour;
        quiet->GetComponentInChildren<Text>(true)->fontSize = kPauseRowFontSize;
    }
    pauseCard->GetComponent<RectTransform>()->anchoredPosition.y = kPauseCardY;
}

void BuildPauseAndSettingsPanels(GUISystem* system, GameObject* canvas) {
    GUIPanel* pausePanel = nullptr;
    GameObject* pauseCard =
        Popup(system, canvas, "PausePanel", PanelNameID::Pause, "PAUSED", &pausePanel, kPauseCardHeight);
    auto* pause = pausePanel->gameObject()->AddComponent<GUIPauseController>();
    const Ref<GUIPauseController> pauseRef(pause);
    pausePanel->unscaledFades = true;  // it fades while game time stands still
    pausePanel->PreShowEvent.push_back([pauseRef] {
        if (pauseRef) pauseRef->UI_OnPreShowEvent();
    });
    pausePanel->PreHideEvent.push_back([pauseRef] {
        if (pauseRef) pauseRef->UI_OnPreHideEvent();
    });
    BuildPauseChoices(pauseCard, pausePanel, pauseRef);

    BuildSettingsPanel(system, canvas);
}

}  // namespace tt
