#pragma once
// Tweens and delayed calls.
//
//   Tweens::Alpha(group, &group->alpha, 1.0f, 0.2f).OnComplete([this] { Shown(); });
//   Tweens::Vec2(coin, &coin->anchoredPosition, end, 0.5f).SetEase(Ease::InQuart);
//   Tweens::DelayedCall(2.0f, [this] { CheckLevelEnd(); }, /*unscaled=*/true, this);
//
// Every tween belongs to an owner object (a Component, or the Transform it moves). The value it
// writes lives inside that owner, and once the owner is destroyed the tween ends silently: no
// further write, no completion. Tweens run once per frame in the engine's tween phase (after
// Update and the timed sequences, before LateUpdate and rendering).
//
// Timing. The clock of a tween starts at the call: the time of the frame in which it is started
// is not counted. A tween of duration d writes its exact end value and completes in the first
// tween phase in which d seconds (after its delay) have elapsed on its clock, never a frame later;
// with d = 0 that is the next tween phase. The start value is read when the tween begins to move
// (after its delay). Tweens started by a completion or update callback are first stepped in the
// next frame. Tweens finishing in the same phase complete in the order they were started.
//
// Callbacks are std::function: keep captures within two pointers of trivially copyable data
// (`this`, a Ref, a float or two) so they are stored in place. Records come from a pool, so a
// start allocates nothing once the pool has grown to the number of tweens running at once.
//
// The frame hook and the reset hook are registered on first use (or by Install()); both survive
// Engine::ResetForTesting, which ends every tween through the reset hook.
#include <cstddef>
#include <cstdint>
#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/color.h"
#include "platform/engine/curve.h"
#include "platform/engine/object.h"
#include "platform/tween/ease.h"

namespace tt {

class Transform;
namespace detail {
struct TweenAccess;
}

// Names one tween or delayed call; reads as inactive once it has completed or been killed, and
// never names a later tween that reuses its record. The options below change a running tween
// and do nothing on an inactive handle; set them in the frame the tween is started.
class TweenHandle {
public:
    TweenHandle() = default;

    // True while the tween runs or waits for its delay.
    bool IsActive() const;

    TweenHandle SetEase(Ease ease) const;
    // Maps the tween's progress 0..1 onto the curve's keys from the first to the last one; the
    // curve's value is the progress towards the end value (it may overshoot). The curve is
    // copied (without allocating for up to four keys). An empty curve leaves the ease as it was.
    TweenHandle SetEase(const AnimationCurve& curve) const;
    // Seconds on the tween's clock, counted from the start call, before it begins to move.
    TweenHandle SetDelay(float seconds) const;
    // True: the tween runs on real time and ignores the time scale. False (the default): game
    // time, frozen while the time scale is 0.
    TweenHandle SetUpdate(bool unscaled) const;
    // Runs once, right after the end value is written. Replaces an earlier completion.
    TweenHandle OnComplete(std::function<void()> fn) const;
    // Ends the tween; with `complete` it first jumps to its end value and completes.
    void Kill(bool complete = false) const;

    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }
    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

private:
    friend struct detail::TweenAccess;
    TweenHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}

    uint32_t index_ = 0;       // record in the pool
    uint32_t generation_ = 0;  // 0 never names a tween; must match the record's to resolve
};

class Tweens {
public:
    // Registers the frame hook; idempotent. Starting any tween does it too.
    static void Install();

    // A float inside `owner` (an alpha, a fill amount) to `to` over `duration` seconds. A null
    // owner or value starts nothing and returns an inactive handle (as all starts below do).
    static TweenHandle Float(Object* owner, float* value, float to, float duration);
    // The same, named for alpha fields (canvas groups, images).
    static TweenHandle Alpha(Object* owner, float* alpha, float to, float duration) {
        return Float(owner, alpha, to, duration);
    }
    // Every channel of a colour inside `owner`.
    static TweenHandle Colour(Object* owner, Color* value, Color to, float duration);
    // A 2-vector inside `owner`, such as the anchored position of a UI rectangle.
    static TweenHandle Vec2(Object* owner, glm::vec2* value, glm::vec2 to, float duration);
    static TweenHandle AnchoredPosition(Object* owner, glm::vec2* anchored, glm::vec2 to, float duration) {
        return Vec2(owner, anchored, to, duration);
    }
    // World and local position of a transform (the transform is the owner).
    static TweenHandle Position(Transform* transform, glm::vec3 to, float duration);
    static TweenHandle LocalPosition(Transform* transform, glm::vec3 to, float duration);
    // World and local rotation, by spherical interpolation the shortest way round.
    static TweenHandle Rotation(Transform* transform, glm::quat to, float duration);
    static TweenHandle LocalRotation(Transform* transform, glm::quat to, float duration);
    // Any other value: `onUpdate` receives each value from `from` to `to`. Without an owner it
    // runs until it ends or is killed; with one it ends with the owner.
    static TweenHandle Value(float from, float to, float duration, std::function<void(float)> onUpdate,
                             Object* owner = nullptr);

    // Calls `fn` once in the first tween phase in which `delay` seconds have elapsed on the chosen
    // clock. If `owner` is given and destroyed first, it never fires.
    static TweenHandle DelayedCall(float delay, std::function<void()> fn, bool unscaled = false,
                                   Object* owner = nullptr);

    // Ends every tween and delayed call of `target` (the owner it was started with) that is
    // running at the call; with `complete` each jumps to its end and completes, in start order.
    // Returns how many ended.
    static int Kill(Object* target, bool complete = false);
    // Ends everything, with no completion.
    static void KillAll();
    // Tweens and delayed calls running or waiting for their delay.
    static size_t ActiveCount();
    // Records the pool holds, in use or free (for checks of steady-state reuse).
    static size_t PoolCapacity();

    // Ends everything without callbacks and returns every record to the pool. Engine::ResetForTesting
    // does this too.
    static void ResetForTesting();
};

}  // namespace tt
