#pragma once
// CameraManager: switches the view between the menu camera and the gameplay camera as the game
// state changes. The gameplay camera's priority lies strictly between 0 and 100, so the menu
// camera is live at 100 and the gameplay camera is live once the menu camera drops to 0.
#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/game_object.h"

namespace tt {

class VirtualCamera;

class CameraManager : public Component {
public:
    // Priority of the menu camera while it shows the menu, and while it is out of the way.
    static constexpr int kMenuLivePriority = 100;
    static constexpr int kMenuOffPriority = 0;

    // The menu camera; its priority is the only one the code changes.
    Ref<VirtualCamera> cam_Menu;
    // The gameplay camera; its priority is scene content, strictly between 0 and 100.
    Ref<VirtualCamera> cam_Gameplay;

    // PreGameplay: menu camera to 0. Menu: 0 before the tutorial level, else 100.
    void OnGameStatePreChange(GameState newGameState, GameState previousGameState);

    void OnEnable() override;
    void OnDisable() override;
    // The tutorial level comes next: the menu camera starts at 0.
    void Start() override;

private:
    // Hears "PreGameStateChange" while enabled.
    static const StateListener<CameraManager> kStateListener;
    void SetMenuPriority(int priority);
};

// Puts the two virtual cameras and the CameraManager into the scene and lets `mainCamera` (the
// real camera's object) follow the live one through a CameraBrain.
CameraManager* BuildCameraRig(GameObject* mainCamera);

}  // namespace tt
