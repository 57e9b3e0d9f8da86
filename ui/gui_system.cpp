/*
 * Keeps a list of reported panels and opens or closes them by nameID, with a stack of opened
 * screens for the back step. OpenPanel and ClosePanel search the list for matches, so a nameID no
 * panel has reported changes nothing there. OpenPanel sets currentPanel and can push onto
 * panelHistory; ClosePanel and OpenLastPanel read the entry below the top to go back.
 */
#include "ui/gui_system.h"

#include <algorithm>
#include <string>

#include "core/config_gui.h"
#include "core/test_menu.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"

namespace tt {

void GUISystem::Awake() {
    if (!instance) instance = this;
    else if (instance.get() != this) GameObject::Destroy(gameObject());
    panelHistory.clear();
    physicalBackButtonEnable = GUIConfiguration::instance()->physicalBackButtonEnable;
}

void GUISystem::OnDestroy() {
    // A duplicate destroyed in Awake is not the instance, so the first system stays registered.
    if (instance.get() == this) instance = Ref<GUISystem>();
}

void GUISystem::Update() {
    if (physicalBackButtonEnable && Input::GetKeyDown(KeyCode::Escape)) OnBackKey();
}

void GUISystem::OnBackKey() {
    // The development menu lies over every panel.
    if (TestMenu* dev = TestMenu::FindOpen()) {
        dev->CloseMenu();
        return;
    }
    const std::vector<Ref<GUIPanel>> panels = allGuiPanels;
    for (const Ref<GUIPanel>& ref : panels) {
        GUIPanel* panel = ref.get();
        // A false from PressBackButton lets the search go on, and the history's back step follows
        // when no panel took the press.
        if (panel && panel->nameID == currentPanel && panel->PressBackButton()) return;
    }
    OpenLastPanel();
}

void GUISystem::OpenPanel(PanelNameID _openPanel, bool addToHistory, bool closeOtherPanels) {
    // Showing or closing may change the registry (a callback creates a panel); walk a copy.
    const std::vector<Ref<GUIPanel>> panels = allGuiPanels;
    for (const Ref<GUIPanel>& ref : panels) {
        GUIPanel* panel = ref.get();
        if (!panel || panel->nameID != _openPanel) continue;
        Log::Info(std::string("Open ") + PanelNameIDName(_openPanel));
        panel->ShowPanel();
        currentPanel = _openPanel;
        if (closeOtherPanels) ClosePanelBut(_openPanel);
        if (addToHistory) AddToHistory(_openPanel);
    }
}

void GUISystem::ClosePanelBut(PanelNameID panelID) {
    const std::vector<Ref<GUIPanel>> panels = allGuiPanels;
    for (const Ref<GUIPanel>& ref : panels) {
        GUIPanel* panel = ref.get();
        if (!panel || panel->nameID == panelID || !panel->isPanelVisible) continue;
        Log::Info(std::string("Close ") + PanelNameIDName(panel->nameID));
        panel->HidePanel();
    }
}

void GUISystem::ClosePanel(PanelNameID _closePanel, bool removeFromHistory) {
    const std::vector<Ref<GUIPanel>> panels = allGuiPanels;
    for (const Ref<GUIPanel>& ref : panels) {
        GUIPanel* panel = ref.get();
        if (!panel || panel->nameID != _closePanel) continue;
        Log::Info(std::string("Close ") + PanelNameIDName(_closePanel));
        panel->HidePanel();
        // Read before the removal, while the closed panel is still on top: with Menu, X, Y in the
        // history, closing Y makes X current. After the pop, the entry below the top would be
        // Menu.
        currentPanel = GetLastFromHistory();
        if (removeFromHistory) RemoveFromHistory(_closePanel);
    }
}

void GUISystem::ReportNewPanel(GUIPanel* panel) {
    if (!panel) return;
    // Compares objects, not nameIDs, so two panels with the same nameID are both kept and
    // OpenPanel shows both.
    const bool known = std::any_of(allGuiPanels.begin(), allGuiPanels.end(),
                                   [panel](const Ref<GUIPanel>& p) { return p.get() == panel; });
    if (known) return;
    allGuiPanels.emplace_back(panel);
    Log::Info(std::string("NewPanelReported: ") + PanelNameIDName(panel->nameID));
}

void GUISystem::AddToHistory(PanelNameID openPanel) {
    // Menu is the root: opening it forgets everything above.
    if (openPanel == PanelNameID::Menu) panelHistory.clear();
    panelHistory.push_back(openPanel);
}

void GUISystem::RemoveFromHistory(PanelNameID closePanel) {
    // Only the top entry is removed; a panel closed from deeper in the stack keeps its entry.
    if (!panelHistory.empty() && panelHistory.back() == closePanel) panelHistory.pop_back();
}

PanelNameID GUISystem::GetLastFromHistory() const {
    if (panelHistory.size() >= 2) return panelHistory[panelHistory.size() - 2];
    if (panelHistory.size() == 1) return panelHistory.front();
    return PanelNameID::Menu;
}

void GUISystem::OpenLastPanel() {
    if (panelHistory.size() >= 2) {
        const PanelNameID target = panelHistory[panelHistory.size() - 2];
        panelHistory.pop_back();
        // After the pop the target is already the top, so it is opened without being added again:
        // Menu, X becomes just Menu.
        OpenPanel(target, false, false);
        return;
    }
    const bool one = panelHistory.size() == 1;
    OpenPanel(PanelNameID::Menu, false, false);
    if (one) panelHistory.clear();
}

}  // namespace tt
