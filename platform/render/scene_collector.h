#pragma once
// Walks the scene as one camera sees it into a draw list: meshes and named models with their
// materials, figures posed from their animators, the island and the sea their looks stand for,
// lines, trails, particles, and the UI hung below world objects. What is drawn follows only the
// components' data and the objects' looks, never their names, and the walk never changes the
// scene. It needs no graphics context.
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/look.h"
#include "platform/render/draw_list.h"

namespace tt {
class Camera;
class GameObject;
}  // namespace tt

namespace tt::render {

class SceneCollector {
public:
    // Empties `out` and fills it with every active root object and its children as `camera`
    // sees them. `out` must stay alive until the walk returns; nothing of it is kept.
    void Collect(const Camera& camera, DrawList& out);

private:
    void CollectObject(GameObject* go);
    void AddFigure(GameObject* go, const glm::mat4& base, const glm::vec4& color);
    void AddHeadgear(Headgear gear, const glm::mat4& head, const glm::vec4& color);
    void AddModel(const glm::mat4& base, const glm::vec4& color);
    void AddLine(const std::vector<glm::vec3>& pts, const glm::vec4& color, float width, bool tile, glm::vec2 uvScale,
                 glm::vec2 uvOffset, bool patterned);
    void AddTrail(GameObject* go);
    void AddParticles(GameObject* go);
    void UseIsland(const glm::mat4& world, const glm::vec4& color);

    // Valid during Collect only.
    DrawList* out_ = nullptr;         // the list being filled
    const Camera* camera_ = nullptr;  // world UI is placed where this camera sees its pivot
    glm::vec3 cameraPos_{0.0f};       // world position of the camera: lines turn their face to it
    glm::mat4 cameraRot_{1.0f};       // the camera's rotation: particles face the camera with it
};

}  // namespace tt::render
