#pragma once
// EnviroManager: gives the island ground the material of the current level.
#include <memory>
#include <string_view>

#include "platform/engine/singleton.h"

namespace tt {

struct Material;
class MeshRenderer;

class EnviroManager : public SingletonBehaviour<EnviroManager> {
public:
    // The renderer of the island ground; absent: materials are ignored.
    Ref<MeshRenderer> GroundMeshRenderer;

    void ChangeIslandMaterial(std::shared_ptr<Material> mat);
    // The shared material of that name (an unknown name warns and changes nothing).
    void ChangeIslandMaterial(std::string_view materialName);
};

// Puts an "EnviroManager" into the scene wired to the renderer of the root object "Island".
EnviroManager* BuildEnviroManager();

}  // namespace tt
