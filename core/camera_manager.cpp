#include "core/camera_manager.h"

#include <glm/gtc/quaternion.hpp>

#include "core/game_manager.h"
#include "core/message.h"
#include "core/state_listener.h"
#include "platform/camera/virtual_camera.h"
#include "platform/engine/engine.h"

namespace tt {
namespace {

// The level to play below this: the tutorial level comes next, played from the gameplay camera.
constexpr int kFirstRegularLevel = 0;

bool TutorialComesNext() { return GameManager::instance()->LevelToPlay() < kFirstRegularLevel; }

// The gameplay view: behind the castle, looking down at 55 degrees over the whole island.
constexpr glm::vec3 kGameplayPosition{0.0f, 25.0f, -17.0f};
constexpr float kGameplayPitchDegrees = 55.0f;
constexpr int kGameplayPriority = 10;
// The menu view: lower, further back and wider, so the island sits in the upper half.
constexpr glm::vec3 kMenuPosition{0.0f, 19.0f, -25.0f};
constexpr float kMenuPitchDegrees = 40.0f;
constexpr float kMenuFieldOfView = 66.0f;
// Seconds the real camera takes to move from one view to the other.
constexpr float kBlendSeconds = 1.0f;

VirtualCamera* View(Transform* parent, const char* name, glm::vec3 position, float pitchDegrees, int priority) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    go->transform()->SetPositionAndRotation(position,
                                            glm::angleAxis(glm::radians(pitchDegrees), glm::vec3(1.0f, 0.0f, 0.0f)));
    auto* cam = go->AddComponent<VirtualCamera>();
    cam->priority = priority;
    return cam;
}

}  // namespace

const StateListener<CameraManager> CameraManager::kStateListener{Message::PreGameStateChange,
                                                                 &CameraManager::OnGameStatePreChange};

void CameraManager::OnEnable() { kStateListener.Add(this); }

void CameraManager::OnDisable() { kStateListener.Remove(this); }

void CameraManager::Start() {
    if (TutorialComesNext()) SetMenuPriority(kMenuOffPriority);
}

void CameraManager::OnGameStatePreChange(GameState newGameState, GameState /*previousGameState*/) {
    switch (newGameState) {
        case GameState::PreGameplay: SetMenuPriority(kMenuOffPriority); break;
        case GameState::Menu: SetMenuPriority(TutorialComesNext() ? kMenuOffPriority : kMenuLivePriority); break;
        default: break;
    }
}

void CameraManager::SetMenuPriority(int priority) {
    if (VirtualCamera* cam = cam_Menu.get()) cam->priority = priority;
}

CameraManager* BuildCameraRig(GameObject* mainCamera) {
    auto* brain = mainCamera->GetComponent<CameraBrain>();
    if (!brain) brain = mainCamera->AddComponent<CameraBrain>();
    brain->blendTime = kBlendSeconds;

    GameObject* root = GameObject::Create("CameraManager");
    auto* manager = root->AddComponent<CameraManager>();
    manager->cam_Menu =
        View(root->transform(), "cam_Menu", kMenuPosition, kMenuPitchDegrees, CameraManager::kMenuLivePriority);
    manager->cam_Menu->fieldOfView = kMenuFieldOfView;
    manager->cam_Gameplay =
        View(root->transform(), "cam_Gameplay", kGameplayPosition, kGameplayPitchDegrees, kGameplayPriority);
    Engine::MakeLive(root);
    return manager;
}

}  // namespace tt
