#pragma once
// Small pieces the template builders share: child objects, meshes and the soldier figure.
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/anim/renderers.h"
#include "platform/engine/look.h"

namespace tt {

class GameObject;
class SkinnedMeshRenderer;

namespace template_parts {

// A new object named `name` under `parent` at the local position, not yet live.
GameObject* Child(GameObject* parent, std::string name, glm::vec3 localPosition = glm::vec3(0.0f));
// A child carrying a mesh of `kind` scaled to `scale`, drawn with the shared material `material`.
MeshRenderer* MeshChild(GameObject* parent, std::string name, MeshKind kind, glm::vec3 localPosition, glm::vec3 scale,
                        std::string_view material);
// The same with a named model.
MeshRenderer* ModelChild(GameObject* parent, std::string name, std::string_view model, glm::vec3 localPosition,
                         glm::vec3 scale, std::string_view material);

// Height of a soldier figure at scale 1, and the height of its hips.
inline constexpr float kFigureHeight = 1.0f;
inline constexpr float kFigureHipsHeight = 0.5f;

// How a figure looks beyond its material: its build and what it wears on its head.
struct FigureStyle {
    FigureBuild build = FigureBuild::Stocky;
    Headgear headgear = Headgear::None;
};

// A figure: UnitMovement + Animator on the root, the body mesh ("Body", a skinned mesh of the
// model "Figure" with the look of `style`) and the hips bone ("Hips") below. Returns the root;
// `body` receives the mesh.
GameObject* Figure(std::string name, std::string_view material, FigureStyle style = {},
                   SkinnedMeshRenderer** body = nullptr);

}  // namespace template_parts
}  // namespace tt

namespace tt::template_parts {

// Each registers one family of templates (the names are in TemplateNames).
void RegisterTowerTemplates();
void RegisterUnitTemplates();
void RegisterEffectTemplates();

}  // namespace tt::template_parts
