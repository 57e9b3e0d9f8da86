#include "ui/panels/panel_scene.h"

#include <string>

#include "core/scene_constants.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "ui/gui_event_system_lock.h"
#include "ui/gui_upgrade_button.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_win_controller.h"
#include "ui/gui_manager.h"
#include "ui/gui_system.h"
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

// A labelled button that locks input briefly when pressed, then runs `action`.
Button* PanelButton(GameObject* parent, const std::string& name, const std::string& text, glm::vec2 position,
                    std::function<void()> action) {
    GameObject* go = UiChild(parent, name, position, {520.0f, 150.0f});
    go->AddComponent<Image>()->color = Color{0.27f, 0.62f, 0.95f, 1.0f};
    auto* b = go->AddComponent<Button>();
    b->AddListener([] {
        if (GUIManager* m = GUIManager::instance.get()) m->ButtonOnClick();
    });
    b->AddListener(std::move(action));
    Label(go, text, 60.0f)->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    return b;
}

// A full-screen dimmed popup with a card in the middle; returns the card.
GameObject* Popup(GUISystem* system, GameObject* canvas, const std::string& name, PanelNameID id,
                  const std::string& title, GUIPanel** panelOut) {
    GameObject* root = UiChild(canvas, name, {0.0f, 0.0f}, {Canvas::kReferenceWidth, Canvas::kReferenceHeight});
    GameObject* view = UiChild(root, "View", {0.0f, 0.0f}, {Canvas::kReferenceWidth, Canvas::kReferenceHeight});
    view->AddComponent<Image>()->color = Color{0.0f, 0.0f, 0.0f, 0.55f};
    GameObject* card = UiChild(view, "Card", {0.0f, 0.0f}, {820.0f, 760.0f});
    card->AddComponent<Image>()->color = Color{1.0f, 1.0f, 1.0f, 0.95f};
    GameObject* titleGo = UiChild(card, "Title", {0.0f, 250.0f}, {760.0f, 140.0f});
    auto* t = titleGo->AddComponent<Text>();
    t->text = title;
    t->fontSize = 84.0f;
    *panelOut = AttachPanel(system, root, view, id, PanelType::Popup);
    return card;
}

// A panel around the controller's view whose PreShowEvent runs the controller's refresh.
template <class Controller>
void ControllerPanel(GUISystem* system, GameObject* canvasRoot, PanelNameID id) {
    for (Controller* c : canvasRoot->GetComponentsInChildren<Controller>(true)) {
        GameObject* view = c->PanelViewGO.get();
        if (!view) continue;
        GUIPanel* panel = AttachPanel(system, c->gameObject(), view, id, PanelType::Screen);
        panel->switchInteractable = false;
        const Ref<Controller> ref(c);
        panel->PreShowEvent.push_back([ref] {
            if (ref) ref->UI_OnPreShowEvent();
        });
    }
}

// The menu's coin counter at the top and its four upgrade buttons in a row at the bottom,
// clear of the centre where the start tap lands.
void BuildMenuUpgrades(GUIMenuController* menu) {
    GameObject* view = menu->PanelViewGO.get();
    if (!view || menu->UpgradesButtonHolderGO) return;
    GameObject* coins = UiChild(view, "Coins", {0.0f, 820.0f}, {600.0f, 120.0f});
    auto* coinsText = coins->AddComponent<Text>();
    coinsText->fontSize = 72.0f;
    menu->CoinsText = coinsText;

    GameObject* holder = UiChild(view, "Upgrades", {0.0f, -700.0f}, {1040.0f, 320.0f});
    menu->UpgradesButtonHolderGO = holder;
    struct Entry {
        UpgradeType type;
        const char* title;
        Color colour;
    };
    const Entry entries[] = {{UpgradeType::CastleHP, "CASTLE", Color{0.90f, 0.35f, 0.30f, 1.0f}},
                             {UpgradeType::UnitSpeed, "SPEED", Color{0.30f, 0.70f, 0.35f, 1.0f}},
                             {UpgradeType::ArrowDamage, "ARROWS", Color{0.30f, 0.50f, 0.90f, 1.0f}},
                             {UpgradeType::MoneyEarnings, "COINS", Color{0.95f, 0.75f, 0.20f, 1.0f}}};
    float x = -390.0f;
    for (const Entry& e : entries) {
        GameObject* go = UiChild(holder, std::string("Upgrade") + e.title, {x, 0.0f}, {240.0f, 300.0f});
        x += 260.0f;
        auto* back = go->AddComponent<Image>();
        back->color = e.colour;
        go->AddComponent<Button>();  // before the upgrade button, which finds it at creation
        auto* b = go->AddComponent<GUIUpgradeButton>();
        b->UpgradeType = e.type;
        b->ButtonBackImage = back;
        GameObject* icon = UiChild(go, "Icon", {0.0f, 60.0f}, {200.0f, 60.0f});
        auto* iconText = icon->AddComponent<Text>();
        iconText->text = e.title;
        iconText->fontSize = 44.0f;
        auto* level = UiChild(go, "Level", {0.0f, -10.0f}, {220.0f, 60.0f})->AddComponent<Text>();
        level->fontSize = 36.0f;
        b->LevelText = level;
        auto* price = UiChild(go, "Price", {0.0f, -90.0f}, {220.0f, 60.0f})->AddComponent<Text>();
        price->fontSize = 40.0f;
        b->PriceText = price;
        GameObject* badge = UiChild(go, "Affordable", {95.0f, 135.0f}, {50.0f, 50.0f});
        badge->AddComponent<Image>()->color = Color{1.0f, 0.85f, 0.1f, 1.0f};
        badge->GetComponent<Image>()->raycastTarget = false;
        b->PopupPanelGO = badge;
        menu->UpgradeButtons.emplace_back(b);
    }
}

}  // namespace

void BuildMenuPanels(GameObject* canvasRoot, GameObject* eventSystemObject) {
    BuildPanelSystem(canvasRoot, eventSystemObject);
    GUISystem* system = canvasRoot->GetComponent<GUISystem>();
    ControllerPanel<GUIMenuController>(system, canvasRoot, PanelNameID::Menu);
    for (GUIMenuController* menu : canvasRoot->GetComponentsInChildren<GUIMenuController>(true)) BuildMenuUpgrades(menu);
    ControllerPanel<GUIWinController>(system, canvasRoot, PanelNameID::GameoverWin);
    ControllerPanel<GUILoseController>(system, canvasRoot, PanelNameID::GameoverLose);
    BuildPauseAndSettingsPanels(system, canvasRoot);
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

void BuildPauseAndSettingsPanels(GUISystem* system, GameObject* canvas) {
    GUIPanel* pausePanel = nullptr;
    GameObject* pauseCard = Popup(system, canvas, "PausePanel", PanelNameID::Pause, "PAUSED", &pausePanel);
    auto* pause = pausePanel->gameObject()->AddComponent<GUIPauseController>();
    const Ref<GUIPauseController> pauseRef(pause);
    pausePanel->PostShowEvent.push_back([pauseRef] {
        if (pauseRef) pauseRef->UI_OnPostShowEvent();
    });
    PanelButton(pauseCard, "ResumeButton", "RESUME", {0.0f, -120.0f}, [pauseRef] {
        if (pauseRef) pauseRef->UI_OnResumeClick();
    });

    GUIPanel* settingsPanel = nullptr;
    GameObject* settingsCard = Popup(system, canvas, "SettingsPanel", PanelNameID::Settings, "SETTINGS", &settingsPanel);
    auto* settings = settingsPanel->gameObject()->AddComponent<GUISettingsController>();
    const Ref<GUISettingsController> settingsRef(settings);
    PanelButton(settingsCard, "CloseButton", "CLOSE", {0.0f, -120.0f}, [settingsRef] {
        if (settingsRef) settingsRef->UI_OnCloseClick();
    });
}

}  // namespace tt
