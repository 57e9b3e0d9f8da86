#pragma once
// LineUpdater scrolls the texture of a send line so that it shows movement along the walking
// direction. A line along a path walked normally shows backwardMat scrolling at negative speed;
// one walked in reverse shows forwardMat at positive speed. The sign of `speed` flips once, at
// the first frame, for a forward line.
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/engine/game_object.h"

namespace tt {

class LineRenderer;
struct Material;

class LineUpdater : public Component {
public:
    // Texture-offset units per second; magnitude from the template, sign set at first frame.
    float speed = 1.0f;
    // The line belongs to a path walked in its normal direction; set before the first frame.
    bool isForward = true;
    // The two arrow textures.
    std::string forwardMat;
    std::string backwardMat;
    // The line's own material instance, taken at first frame.
    std::shared_ptr<Material> lineMat;
    // The line whose material scrolls.
    Ref<LineRenderer> line;

    // Main texture from isForward (backwardMat when true); the speed is left alone.
    void UpdateTexture();
    // One frame of scrolling.
    void UpdateLine();

    glm::vec2 TotalOffset() const { return totalOffset; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    // Accumulated texture offset; only x moves. Reset when the line is disabled.
    glm::vec2 totalOffset{0.0f};
};

}  // namespace tt
