/*
 * Builds the scene's EnviroManager and lets it change the material of the island ground, given
 * directly or by name.
 */
#include "core/enviro_manager.h"

#include "platform/anim/renderers.h"
#include "platform/engine/engine.h"

namespace tt {
namespace {
constexpr const char* kIslandName = "Island";
}  // namespace

void EnviroManager::ChangeIslandMaterial(std::shared_ptr<Material> mat) {
    if (MeshRenderer* ground = GroundMeshRenderer.get()) ground->set_material(std::move(mat));
}

void EnviroManager::ChangeIslandMaterial(std::string_view materialName) {
    // Without this test an unknown name would pass a null material on to the renderer.
    if (std::shared_ptr<Material> mat = Materials::Get(materialName)) ChangeIslandMaterial(std::move(mat));
}

EnviroManager* BuildEnviroManager() {
    GameObject* root = GameObject::Create("EnviroManager");
    auto* manager = root->AddComponent<EnviroManager>();
    for (GameObject* go : Engine::Roots())
        if (go->name == kIslandName && !go->isDestroyPending()) {
            // The search ends at the first live "Island", even if it has no MeshRenderer; material
            // changes are then ignored.
            manager->GroundMeshRenderer = go->GetComponent<MeshRenderer>();
            break;
        }
    Engine::MakeLive(root);
    return manager;
}

}  // namespace tt
