/*
 * Builds a hidden panel of buttons and carries out their choices. A click goes through the
 * button's listener to a UI_ method, which writes a game type and an input type into the shared
 * configuration before asking for the scene, so the reloaded scene finds the new pair. F1, CLOSE
 * and a choice all end in SetOpen, and whether the menu is open is read from the panel's active
 * flag, not from a second variable.
 */
#include "core/test_menu.h"

#include <string>

#include "core/configuration.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

namespace tt {
namespace {

// What every button does: write the two fields into the loaded configuration, then reload Main.
void ChooseAndLoad(TestMenu& menu, GameType gameType, InputType inputType) {
    GameplayConfiguration* config = GameplayConfiguration::instance();
    config->GameType = gameType;
    config->InputType = inputType;
    menu.LoadMainScene();
}

// Layout of the panel on the 1080x1920 canvas: six wide buttons (five choices, then CLOSE)
// stacked around the middle.
constexpr float kButtonWidth = 760.0f;
constexpr float kButtonHeight = 160.0f;
constexpr float kButtonGap = 40.0f;
constexpr float kLabelSize = 48.0f;  // the longest label keeps a margin inside its button
// Rows run from 0 to kRows - 1; a button added in BuildTestMenu needs this raised too, or the
// stack is no longer centred.
constexpr int kRows = 6;

GameObject* UiChild(GameObject* parent, std::string name) {
    GameObject* go = GameObject::Create(std::move(name));
    go->layer = Layers::UI_INT;
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

void MenuButton(GameObject* panel, int row, const char* label, TestMenu* menu, void (TestMenu::*choice)()) {
    GameObject* go = UiChild(panel, label);
    auto* rect = go->AddComponent<RectTransform>();
    rect->sizeDelta = {kButtonWidth, kButtonHeight};
    // (6 - 1) * 0.5 = 2.5 and a row step is 160 + 40 = 200, so row 0 sits at y = 500 and row 5 at
    // y = -500, evenly around 0.
    const float middle = (static_cast<float>(kRows) - 1.0f) * 0.5f;
    rect->anchoredPosition = {0.0f, (middle - static_cast<float>(row)) * (kButtonHeight + kButtonGap)};
    go->AddComponent<Image>()->color = Color{1.0f, 1.0f, 1.0f, 0.95f};
    // The listener holds a Ref and asks it at each click, so a click after the menu is gone does
    // nothing.
    Ref<TestMenu> target = menu;
    go->AddComponent<Button>()->AddListener([target, choice] {
        if (TestMenu* m = target.get()) (m->*choice)();
    });
    GameObject* text = UiChild(go, "Label");
    text->AddComponent<RectTransform>()->sizeDelta = {kButtonWidth, kButtonHeight};
    auto* t = text->AddComponent<Text>();
    t->text = label;
    t->fontSize = kLabelSize;
}

}  // namespace

void TestMenu::UI_Classic() { ChooseAndLoad(*this, GameType::Classic, InputType::TapAndHold_CircleRange); }

void TestMenu::UI_UnitCrossing() {
    ChooseAndLoad(*this, GameType::WithUnitCrossing, InputType::TapAndHold_GetFromAllTowers);
}

void TestMenu::UI_DragAndDrop() { ChooseAndLoad(*this, GameType::Classic, InputType::DragAndHold_State); }

void TestMenu::UI_UnitCrossingDragAndDrop() {
    ChooseAndLoad(*this, GameType::WithUnitCrossing, InputType::DragAndHold_State);
}

void TestMenu::UI_DragAndRelease() { ChooseAndLoad(*this, GameType::Classic, InputType::DragAndRelease); }

void TestMenu::LoadMainScene() {
    Engine::LoadScene(Scenes::MAIN);
    CloseMenu();
}

void TestMenu::SetOpen(bool open) {
    if (GameObject* panel = canvasPanel.get()) panel->SetActive(open);
}

bool TestMenu::IsOpen() const {
    const GameObject* panel = canvasPanel.get();
    return panel && panel->activeSelf();
}

TestMenu* TestMenu::FindOpen() {
    TestMenu* menu = Engine::FindObjectOfType<TestMenu>();
    // IsOpen looks only at the panel's own flag, so the menu itself is checked too: a panel left
    // open under an inactive menu does not count.
    return menu && menu->isActiveAndEnabled() && menu->IsOpen() ? menu : nullptr;
}

void TestMenu::Update() {
    // This runs on the menu's root and not on the panel, so F1 is still heard while the panel is
    // inactive.
    if (Input::GetKeyDown(KeyCode::F1)) SetOpen(!IsOpen());
}

TestMenu* BuildTestMenu(GameObject* canvasRoot) {
    GameObject* root = UiChild(canvasRoot, "TestMenu");
    root->AddComponent<RectTransform>()->sizeDelta = {Canvas::kReferenceWidth, Canvas::kReferenceHeight};
    auto* menu = root->AddComponent<TestMenu>();
    GameObject* panel = UiChild(root, "TestMenuPanel");
    panel->AddComponent<RectTransform>()->sizeDelta = {Canvas::kReferenceWidth, Canvas::kReferenceHeight};
    panel->AddComponent<Image>()->color = Color{0.17f, 0.17f, 0.17f, 0.85f};
    MenuButton(panel, 0, "CLASSIC", menu, &TestMenu::UI_Classic);
    MenuButton(panel, 1, "UNIT CROSSING", menu, &TestMenu::UI_UnitCrossing);
    MenuButton(panel, 2, "DRAG AND DROP", menu, &TestMenu::UI_DragAndDrop);
    MenuButton(panel, 3, "CROSSING DRAG AND DROP", menu, &TestMenu::UI_UnitCrossingDragAndDrop);
    MenuButton(panel, 4, "DRAG AND RELEASE", menu, &TestMenu::UI_DragAndRelease);
    MenuButton(panel, 5, "CLOSE", menu, &TestMenu::CloseMenu);
    panel->SetActive(false);
    menu->canvasPanel = panel;
    // On a canvas that is already live the new subtree has to be made live here, after the panel
    // is hidden and wired.
    if (canvasRoot->isLive()) Engine::MakeLive(root, canvasRoot->transform());
    return menu;
}

}  // namespace tt
