#pragma once
// A bezier path placed in the scene: the curve lives in the object's own space and follows the
// object's transform.
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"
#include "platform/path/bezier_path.h"

namespace tt {

class BezierPathComponent : public Component {
public:
    // The path in world space, brought up to date with the object's transform on every read.
    BezierPath& path();
    const BezierPath& path() const { return const_cast<BezierPathComponent*>(this)->path(); }

    void SetAnchors(const std::vector<glm::vec3>& localAnchors, bool closed = false);

private:
    BezierPath path_;
    uint64_t seenStamp_ = ~0ull;  // the transform's change stamp the world data was built for
    const Transform* seenTransform_ = nullptr;
};

}  // namespace tt
