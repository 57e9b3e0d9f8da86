#include "platform/camera/virtual_camera.h"

#include <algorithm>
#include <vector>

#include <glm/common.hpp>

#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

// Enabled virtual cameras and brains; entries leave on disable, which destruction runs first.
std::vector<Ref<VirtualCamera>>& VirtualCameras() {
    static std::vector<Ref<VirtualCamera>> list;
    return list;
}

std::vector<Ref<CameraBrain>>& Brains() {
    static std::vector<Ref<CameraBrain>> list;
    return list;
}

template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, const T* item) {
    list.erase(std::remove_if(list.begin(), list.end(), [item](const Ref<T>& r) { return !r || r.get() == item; }),
               list.end());
}

uint64_t g_activationCounter = 0;  // only grows, so later enables win ties even across resets

void StepAllBrains() {
    // A step may enable or disable brains, so the steps walk a copy of the list. The copy lives
    // on between frames so that its storage is reused: a frame of camera work allocates nothing.
    static std::vector<Ref<CameraBrain>> brains;
    brains.assign(Brains().begin(), Brains().end());
    for (const Ref<CameraBrain>& ref : brains) {
        CameraBrain* b = ref.get();
        if (!b || !b->isActiveAndEnabled()) continue;
        b->StepBrain(b->ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
    brains.clear();
}

}  // namespace

void VirtualCamera::OnEnable() {
    activationStamp_ = ++g_activationCounter;
    VirtualCameras().push_back(this);
}

void VirtualCamera::OnDisable() { RemoveFrom(VirtualCameras(), this); }

VirtualCamera* VirtualCamera::HighestPriority() {
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& ref : VirtualCameras()) {
        VirtualCamera* v = ref.get();
        if (!v || !v->isActiveAndEnabled()) continue;
        const bool better = !best || v->priority > best->priority ||
                            (v->priority == best->priority && v->activationStamp_ > best->activationStamp_);
        if (better) best = v;
    }
    return best;
}

void CameraBrain::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Engine::AddHook(FramePhase::LateUpdate, [] { StepAllBrains(); });
}

void CameraBrain::OnEnable() {
    Install();
    Brains().push_back(this);
}

void CameraBrain::OnDisable() { RemoveFrom(Brains(), this); }

CameraBrain::Pose CameraBrain::PoseOf(const VirtualCamera& v) {
    const Transform* t = v.transform();
    return {t->position(), t->rotation(), v.fieldOfView};
}

CameraBrain::Pose CameraBrain::CurrentPose(const Camera& cam) const {
    const Transform* t = cam.transform();
    return {t->position(), t->rotation(), cam.fieldOfView};
}

void CameraBrain::Apply(Camera& cam, const Pose& p) {
    cam.transform()->SetPositionAndRotation(p.position, p.rotation);
    cam.fieldOfView = p.fieldOfView;
}

float CameraBrain::Weight(float progress) const {
    if (!blendCurve.empty()) return blendCurve.Evaluate(progress);
    return progress * progress * (3.0f - 2.0f * progress);
}

void CameraBrain::StartChange(VirtualCamera* best, const Camera& cam) {
    // The first camera ever live is cut to; a change while blending starts from where the real
    // camera is now, so the view never jumps.
    blending_ = hadLive_ && best && blendTime > 0.0f;
    elapsed_ = 0.0f;
    if (blending_) from_ = CurrentPose(cam);
    live_ = best;
    hadLive_ = best != nullptr;
}

void CameraBrain::StepBrain(float deltaSeconds) {
    Camera* cam = GetComponent<Camera>();
    if (!cam) return;
    VirtualCamera* best = VirtualCamera::HighestPriority();
    if (best != live_.get() || (!best && hadLive_)) StartChange(best, *cam);
    else if (blending_) elapsed_ += deltaSeconds;
    if (!best) return;  // nothing live: the real camera keeps its pose
    const Pose target = PoseOf(*best);
    // Frames of a fixed step sum to the blend time only up to rounding; a blend that close to
    // its end is over, so it ends in the frame it should and not one later.
    if (!blending_ || elapsed_ >= blendTime * (1.0f - 1e-5f)) {
        blending_ = false;
        Apply(*cam, target);
        return;
    }
    const float w = Weight(elapsed_ / blendTime);
    Apply(*cam, {glm::mix(from_.position, target.position, w), glm::slerp(from_.rotation, target.rotation, w),
                 from_.fieldOfView + (target.fieldOfView - from_.fieldOfView) * w});
}

}  // namespace tt
