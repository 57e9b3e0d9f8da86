/*
 * Keeps a bezier path in step with its object's transform by comparing the transform's identity
 * and change stamp whenever the path is read.
 */
#include "platform/path/path_component.h"

namespace tt {

BezierPath& BezierPathComponent::path() {
    const Transform* t = transform();
    if (t != seenTransform_ || t->changeStamp() != seenStamp_) {
        path_.SetTransform(t->localToWorldMatrix());
        seenTransform_ = t;
        seenStamp_ = t->changeStamp();
    }
    return path_;
}

void BezierPathComponent::SetAnchors(const std::vector<glm::vec3>& localAnchors, bool closed) {
    path_.SetAnchors(localAnchors, closed);
}

}  // namespace tt
