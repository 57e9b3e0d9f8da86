#pragma once
// GUISystem: the registry of panels and the history of opened screens. Menu is always the root
// of the history.
//
// The back key (Escape) is read here alone, once per press, and goes to the front-most thing on
// screen: the development menu while it is open (the key closes it and nothing else), else the
// current panel's back button (Pause in play, Resume on Pause, the result screens' continue and
// retry, Settings' close), pressed only when a tap could press it. A panel without a back
// button (the menu) takes the history's back step, which only shows a panel.
#include <vector>

#include "platform/engine/game_object.h"
#include "ui/gui_panel.h"

namespace tt {

class GUISystem : public Component {
public:
    static inline Ref<GUISystem> instance;  // the first system created; later ones remove themselves

    std::vector<Ref<GUIPanel>> allGuiPanels;       // the registry, in registration order (no duplicates)
    PanelNameID currentPanel = PanelNameID::Menu;  // last opened, or after a close the history's last
    std::vector<PanelNameID> panelHistory;         // opened screens; the last element is the top

    void OpenPanel(PanelNameID _openPanel, bool addToHistory, bool closeOtherPanels);
    void OpenPanel(int panelID) { OpenPanel(static_cast<PanelNameID>(panelID), true, false); }
    void OpenPopup(int panelID) { OpenPopup(static_cast<PanelNameID>(panelID)); }
    void OpenPopup(PanelNameID panelID) { OpenPanel(panelID, false, true); }
    void ClosePanel(PanelNameID _closePanel, bool removeFromHistory);
    void ClosePanelSafe(PanelNameID _closePanel, bool removeFromHistory) { ClosePanel(_closePanel, removeFromHistory); }
    void ClosePanel(int panelID) { ClosePanel(static_cast<PanelNameID>(panelID), true); }
    void ClosePopup(int panelID) { ClosePanel(static_cast<PanelNameID>(panelID), false); }
    void ClosePopup(PanelNameID panelID) { ClosePanelSafe(panelID, false); }
    void ReportNewPanel(GUIPanel* panel);
    // The back step: shows the entry below the top (or Menu) without closing the panel it leaves.
    void OpenLastPanel();
    PanelNameID GetLastFromHistory() const;
    // What one press of the back key does (see the top of this file).
    void OnBackKey();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ClosePanelBut(PanelNameID panelID);
    void AddToHistory(PanelNameID openPanel);
    void RemoveFromHistory(PanelNameID closePanel);

    bool physicalBackButtonEnable = true;  // copied from GUIConfiguration at creation
};

}  // namespace tt
