#pragma once
// TestMenu: a development panel, opened and closed with F1, with five buttons that each choose a
// game type and an input scheme for this run and then reload the scene "Main", and a close
// button. The choice lives in the loaded configuration only; it is never saved. The back key
// closes the panel too (the panel system hands it the key while it is open).
#include "platform/engine/game_object.h"

namespace tt {

class TestMenu : public Component {
public:
    // The panel holding the buttons; hidden until F1 is pressed. It lies over every other panel
    // and takes every tap that misses its buttons, so nothing under it is pressed by mistake.
    Ref<GameObject> canvasPanel;

    // Classic with the circle-range tap-and-hold scheme.
    void UI_Classic();
    // Unit crossing with the get-from-all-towers tap-and-hold scheme.
    void UI_UnitCrossing();
    // Classic with the drag-and-hold scheme.
    void UI_DragAndDrop();
    // Unit crossing with the drag-and-hold scheme.
    void UI_UnitCrossingDragAndDrop();
    // Classic with the drag-and-release scheme, the one the game ships with.
    void UI_DragAndRelease();
    // Requests the load of "Main" at the end of the frame and hides canvasPanel.
    void LoadMainScene();

    // Shows or hides canvasPanel (F1, the close button and the back key).
    void SetOpen(bool open);
    void CloseMenu() { SetOpen(false); }
    bool IsOpen() const;
    // The scene's development menu when it is open, else nullptr.
    static TestMenu* FindOpen();

    // F1 opens the panel, or closes it when it is open.
    void Update() override;
};

// The test menu on `canvasRoot`: a hidden panel with the five buttons and CLOSE, and its
// TestMenu. Build it after the other panels of that canvas, so that it lies in front of them.
TestMenu* BuildTestMenu(GameObject* canvasRoot);

}  // namespace tt
