#pragma once
// Templates: named builders of scene-object hierarchies. Instantiation, pools and levels all go
// through this one table, so a template name in content is checked against it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tt {

class GameObject;
class Transform;

// Builds a new, not yet live hierarchy and returns its root. The builder sets the fields that an
// editor would set; creation callbacks run only once the whole hierarchy is built.
using TemplateBuilder = std::function<GameObject*()>;

class Templates {
public:
    static void Register(std::string name, TemplateBuilder builder);
    static bool Exists(std::string_view name);
    static std::vector<std::string> Names();

    // Builds the template and makes it live in the scene under `parent` (none: a root), at the
    // given world position and rotation. Unknown names log an error and return nullptr.
    static GameObject* Instantiate(std::string_view name, glm::vec3 position = glm::vec3(0.0f),
                                   glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f), Transform* parent = nullptr);
    // Builds the template without making it live (pools keep such clones inactive).
    static GameObject* Build(std::string_view name);
};

}  // namespace tt
