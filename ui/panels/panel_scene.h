#pragma once
// Builds the panel system of the Main scene: GUIManager and GUISystem on the UI root, the input
// lock on the event system, and the Pause and Settings popups.
#include "platform/engine/game_object.h"
#include "ui/gui_panel.h"

namespace tt {

class GUISystem;

// Adds GUIManager and GUISystem to `uiRoot` and GUIEventSystemLock to `eventSystemObject`
// (which carries the EventSystem). Call before either object goes live, so that the manager
// listens before the game manager's first state change.
void BuildPanelSystem(GameObject* uiRoot, GameObject* eventSystemObject);

// Makes `panelRoot` a registered panel: adds a canvas group on `view` (or on the root when
// null) and a GUIPanel with the given identity, and puts it in the registry of `system`.
GUIPanel* AttachPanel(GUISystem* system, GameObject* panelRoot, GameObject* view, PanelNameID id, PanelType type);

// The Pause and Settings popups under `canvas`, hidden at start and registered in `system`.
// Pause holds RESUME, which is also its back button, RESTART LEVEL and HOME; the popup stops
// game time from its show until its hide and fades on real time. Settings holds the "SOUND", "MUSIC" and "VIBRATION"
// toggles and CLOSE, its back button.
void BuildPauseAndSettingsPanels(GUISystem* system, GameObject* canvas);

// The whole panel system on a UI canvas that is not live yet: GUIManager and GUISystem on
// `canvasRoot`, the input lock on `eventSystemObject`, a registered panel around the view of
// each menu, win and lose controller found below `canvasRoot` (its PreShowEvent refreshing the
// screen, then logging what it shows: "Upgrades shown: ..." once the upgrades are on screen,
// "GameoverWin shows Training"), the menu's coin counter, settings button and four upgrade
// buttons (when the menu has none yet), the Gameplay panel around the view of `gameplayHud` (a canvas made by
// BuildGameplayHud; none when null), and the Pause and Settings popups. Registration order:
// Menu, Gameplay, GameoverWin, GameoverLose, Pause, Settings. Every panel takes taps only once
// its show time has passed and never while it fades out, so a double tap cannot run through a
// screen that has just come up. The back key presses the display's pause button in play and
// each result screen's button (continue, retry); the menu has no back button.
void BuildMenuPanels(GameObject* canvasRoot, GameObject* eventSystemObject, GameObject* gameplayHud = nullptr);

}  // namespace tt
