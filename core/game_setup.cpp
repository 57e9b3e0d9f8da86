#include "core/game_setup.h"

#include <cstdio>
#include <string>

#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "services/analytics_events_manager.h"
#include "services/haptics_manager.h"
#include "services/social_sdk_manager.h"

namespace tt {
namespace {

// A level template: its root carries the LevelManager.
GameObject* BuildLevel(const std::string& name) {
    GameObject* root = GameObject::Create(name);
    root->AddComponent<LevelManager>();
    return root;
}

void RegisterLevelTemplates() {
    Templates::Register("TutorialLevel", [] { return BuildLevel("TutorialLevel"); });
    for (int i = 1; i <= 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Level%02d", i);
        Templates::Register(name, [n = std::string(name)] { return BuildLevel(n); });
    }
}

// The scene "Main": the components that live for the whole run.
void BuildMainScene() {
    GameObject* managers = GameObject::Create("GameManager");
    GameObject* win = GameObject::Create("WinParticle");
    win->transform()->SetParent(managers->transform(), false);
    managers->AddComponent<GameManager>()->WinPartcleGO = win;
    Engine::MakeLive(managers);

    GameObject* services = GameObject::Create("Services");
    services->AddComponent<HapticsManager>();
    services->AddComponent<AnalyticsEventsManager>();
    services->AddComponent<SocialSdkManager>();
    Engine::MakeLive(services);
}

}  // namespace

void RegisterGame() {
    RegisterLevelTemplates();
    Engine::RegisterScene(Scenes::MAIN, BuildMainScene);
}

}  // namespace tt
