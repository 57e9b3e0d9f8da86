#pragma once
// Small geometric helpers on the engine's vectors and rotations. Every function is a pure function
// of its arguments, except the MoveInCircle overload that reads the frame time.
//
// Angle units are part of each function's contract: "deg" means degrees, "rad" radians.
// Rotations about z are read as Euler angles in degrees, the z angle of a pure z rotation lying in
// [0, 360).
#include <concepts>
#include <limits>
#include <memory>
#include <ranges>
#include <span>
#include <type_traits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tt {

// Objects that report a world position, such as the engine's transforms.
template <typename T>
concept HasPosition = requires(const T& t) {
    { t.position() } -> std::convertible_to<glm::vec3>;
};

// Raw pointers, smart pointers and handles to objects that report a world position.
template <typename T>
concept PointsToPosition = !HasPosition<T> && requires(const T& t) {
    { t->position() } -> std::convertible_to<glm::vec3>;
};

namespace math_detail {

// The object an element of a GetClosest range stands for: the element itself, or what it points
// to. Null pointers and absent handles give nullptr.
template <typename E>
auto TargetOf(E&& element) {
    using Element = std::remove_cvref_t<E>;
    if constexpr (HasPosition<Element>) {
        return std::addressof(element);
    } else if constexpr (std::is_pointer_v<Element>) {
        return element;
    } else {
        using Target = decltype(element.operator->());
        if (!element) return Target{nullptr};
        return element.operator->();
    }
}

}  // namespace math_detail

class MathHelper {
public:
    // The one factor between radians and degrees used by every helper (deg = rad x factor).
    static constexpr float DegreesPerRadian = 57.29578f;

    // --- Angles and directions ---

    // deg in [-180, 180]: the unsigned angle between (1, 0) and vec2 - vec1, negative when
    // vec2 lies below vec1 (smaller y). Equal points give 0.
    static float AngleBetween(const glm::vec2& vec1, const glm::vec2& vec2);
    // deg: the unsigned angle between (1, 0, 0) and the x-y part of vec2 - vec1, negative when
    // vec2 has the smaller z (the sign comes from z, not from y).
    static float AngleBetween3D(const glm::vec3& vec1, const glm::vec3& vec2);
    // Maps `value` linearly from [from1, to1] onto [from2, to2], without clamping.
    // from1 == to1 divides by zero; callers must not pass it.
    static float Remap(float value, float from1, float to1, float from2, float to2);
    // The unit vector from `from` towards `target`. Equal points divide by zero; callers must not
    // pass them.
    static glm::vec3 DirectionTo(const glm::vec3& from, const glm::vec3& target);
    // The x-y perpendicular of `vector` with z = 0: left gives (y, -x, 0), otherwise (-y, x, 0).
    static glm::vec3 PerpendicularVector2D(const glm::vec3& vector, bool left);
    // `direction` turned by `angle` deg about the z axis; z is kept.
    static glm::vec3 RotateDirectionByAngle(const glm::vec3& direction, float angle);
    // A rotation about z of atan2(from.y - target.y, from.x - target.x) deg - 90 deg: it turns the
    // -y axis towards `target`. z of both points is ignored.
    static glm::quat LookAt2D(const glm::vec3& from, const glm::vec3& target);
    // deg in [0, 360): the floating remainder of eulerAngle / 360, plus 360 when negative.
    static float NormalizeAngle(float eulerAngle);
    // deg: `angle` clamped to the window [min, max] moved by whole turns to the turn nearest the
    // angle, so a window of [-45, 45] keeps 350 and turns 200 into 315.
    static float ClampAngle(float angle, float min, float max);
    // A pure z rotation whose angle is the z Euler angle (deg, 0..360) of `rotation` snapped to the
    // nearer multiple of `anglePrecision` deg; an exact tie goes up. The other Euler angles become 0.
    static glm::quat RoundRotation2D(const glm::quat& rotation, float anglePrecision);

    // --- Circles (rad throughout; functions without a radius use radius 1) ---

    // rad: the angle of `pointOnCircle` seen from `circleCenter` in the x-y plane.
    static float AngleOnCircle(const glm::vec2& circleCenter, const glm::vec2& pointOnCircle);
    // rad: the angle of `point` seen from `circleCenter` in the x-z plane (atan2 of dz, dx).
    static float AngleOnCircle3D(const glm::vec3& circleCenter, const glm::vec3& point);
    // The point at angle a = angleOnCircle +/- angularVelocity x deltaTime (minus when clockWise)
    // on the circle of `radius` about the centre, in the x-y plane with z = 0 whatever the centre's
    // z. The advanced angle is not handed back.
    static glm::vec3 MoveInCircle(const glm::vec3& circleCenter, float radius, float angleOnCircle,
                                  float angularVelocity, bool clockWise, float deltaTime);
    // As above with the game time of the current frame (Time::deltaTime(); inside a physics step,
    // the fixed step).
    static glm::vec3 MoveInCircle(const glm::vec3& circleCenter, float radius, float angleOnCircle,
                                  float angularVelocity, bool clockWise);
    // (center.x + cos(startAngle + angle), 0, center.z + sin(startAngle + angle)).
    static glm::vec3 MoveInCircleByAngle3D(const glm::vec3& circleCenter, float startAngle, float angle);
    // (center.x + cos angle, center.y + sin angle, 0).
    static glm::vec3 PointOnCircle(const glm::vec3& circleCenter, float angle);
    // (center.x + cos angle, 0, center.z + sin angle).
    static glm::vec3 PointOnCircle3D(const glm::vec3& circleCenter, float angle);
    // The unit vector in the x-z plane at the heading of `vector` (atan2 of z, x) plus `angle`.
    static glm::vec3 RotateByAngle(const glm::vec3& vector, float angle);

    // --- Nearest object ---
    // Each scans in order and replaces the best only on a strictly smaller distance, so the first
    // of equally near candidates wins.

    // The index of the position nearest to `referencePoint` among those strictly closer than
    // `maxDistance`; -1 when none qualifies.
    static int GetClosest(const glm::vec3& referencePoint, std::span<const glm::vec3> positions, float maxDistance);

    // The object nearest to `referencePoint` among those strictly closer than `maxDistance`;
    // nullptr when none qualifies. Elements are objects with `position()` (the result points into
    // the range) or pointers/handles to them (null ones are skipped). The result is for use now,
    // not to be kept across frames.
    template <std::ranges::input_range R>
        requires(
            HasPosition<std::ranges::range_value_t<R>>&& std::is_lvalue_reference_v<std::ranges::range_reference_t<R>>)
    || PointsToPosition<std::ranges::range_value_t<R>> static auto GetClosest(const glm::vec3& referencePoint,
                                                                              R&& objects, float maxDistance) {
        using Target = decltype(math_detail::TargetOf(*std::ranges::begin(objects)));
        Target best = nullptr;
        float bestDistance = maxDistance;
        for (auto&& element : objects) {
            Target candidate = math_detail::TargetOf(element);
            if (candidate == nullptr) continue;
            const float distance = glm::distance(glm::vec3(candidate->position()), referencePoint);
            if (distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
        return best;
    }

    // The point nearest to `referencePoint`; (-inf, -inf, -inf) when `points` is empty.
    static glm::vec3 GetClosest(const glm::vec3& referencePoint, std::span<const glm::vec3> points);
};

}  // namespace tt
