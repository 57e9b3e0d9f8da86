#pragma once
// Virtual cameras and the brain that lets the best of them drive a real camera.
//
// Several virtual cameras exist at once, each a pose (its transform) and a field of view. Once
// per frame, after every LateUpdate, each brain picks the live one: the enabled virtual camera
// of highest priority, a tie going to the one enabled most recently. When the live camera
// changes, the real camera moves from where it was to the new one over `blendTime` seconds
// (position and field of view lerped, rotation slerped) and follows the live one afterwards.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/curve.h"
#include "platform/engine/game_object.h"

namespace tt {

class Camera;

class VirtualCamera : public Component {
public:
    int priority = 10;          // the enabled camera with the highest value is live
    float fieldOfView = 60.0f;  // vertical degrees given to the real camera while live

    void OnEnable() override;
    void OnDisable() override;

    // The live choice among the enabled virtual cameras, or nullptr when none is enabled.
    static VirtualCamera* HighestPriority();
    // Grows with every enable; the larger value wins a priority tie.
    uint64_t activationStamp() const { return activationStamp_; }

private:
    uint64_t activationStamp_ = 0;  // set on each enable from a counter that only grows
};

// Sits on the scene object of the real Camera it drives.
class CameraBrain : public Component {
public:
    float blendTime = 1.0f;        // seconds a change of live camera takes; 0 or less cuts
    AnimationCurve blendCurve;     // blend progress 0..1 to weight; empty: ease in and out
    bool ignoreTimeScale = false;  // true: blends run on real time, also while the game is paused

    void OnEnable() override;
    void OnDisable() override;

    bool IsBlending() const { return blending_; }
    // The virtual camera the brain moves to or follows; nullptr before any was enabled.
    VirtualCamera* LiveCamera() const { return live_.get(); }
    // Picks the live camera and poses the real one. The frame hook calls it once per frame.
    void StepBrain(float deltaSeconds);

    // Registers the frame hook (done by the first enabled brain); idempotent.
    static void Install();

private:
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 60.0f;
    };
    static Pose PoseOf(const VirtualCamera& v);
    Pose CurrentPose(const Camera& cam) const;
    void Apply(Camera& cam, const Pose& p);
    float Weight(float progress) const;
    void StartChange(VirtualCamera* best, const Camera& cam);

    Ref<VirtualCamera> live_;  // the camera chosen last step
    bool hadLive_ = false;     // a camera was live last step (it may have been destroyed since)
    bool blending_ = false;    // moving from `from_` to the live camera
    float elapsed_ = 0.0f;     // seconds of the running blend; 0 in the step that starts it
    Pose from_;                // the real camera's pose when the running blend started
};

}  // namespace tt
