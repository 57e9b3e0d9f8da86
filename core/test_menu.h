#pragma once
// TestMenu: a development panel of four buttons, opened with F1, each choosing a game type and
// an input scheme for this run and then reloading the scene "Main". The choice lives in the
// loaded configuration only; it is never saved.
#include "platform/engine/game_object.h"

namespace tt {

class TestMenu : public Component {
public:
    // The panel holding the four buttons; hidden until F1 is pressed.
    Ref<GameObject> canvasPanel;

    // Classic with the circle-range tap-and-hold scheme.
    void UI_Classic();
    // Unit crossing with the get-from-all-towers tap-and-hold scheme.
    void UI_UnitCrossing();
    // Classic with the drag-and-hold scheme.
    void UI_DragAndDrop();
    // Unit crossing with the drag-and-hold scheme.
    void UI_UnitCrossingDragAndDrop();
    // Requests the load of "Main" at the end of the frame and hides canvasPanel.
    void LoadMainScene();

    // F1 shows canvasPanel.
    void Update() override;
};

// The test menu on `canvasRoot`: a hidden panel with the four buttons, and its TestMenu.
TestMenu* BuildTestMenu(GameObject* canvasRoot);

}  // namespace tt
