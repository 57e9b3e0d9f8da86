#include "util/math_helper.h"

#include <cmath>

#include "platform/engine/time.h"

namespace tt {

namespace {

constexpr glm::vec3 kZAxis(0.0f, 0.0f, 1.0f);

float ToRadians(float degrees) { return degrees / MathHelper::DegreesPerRadian; }

// deg in [0, 180]: the angle between a and b. Vectors too short to carry a direction (the product
// of their squared lengths below 1e-30) give 0 instead of a NaN.
template <typename Vec>
float UnsignedAngle(const Vec& a, const Vec& b) {
    const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f) return 0.0f;
    float cosine = glm::dot(a, b) / denominator;
    if (cosine < -1.0f) cosine = -1.0f;
    if (cosine > 1.0f) cosine = 1.0f;
    return std::acos(cosine) * MathHelper::DegreesPerRadian;
}

// `value` limited to [min, max]; below min wins when the bounds are crossed, so no bound order is
// required of the caller.
float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// deg in [0, 360): the z Euler angle of `rotation` in the z-x-y decomposition, where the rotation
// is applied about z first, then x, then y (x kept within [-90, 90]). Only the rotation matrix's
// middle row is needed: (cos x sin z, cos x cos z, -sin x). When x is at +/-90 the z and y turns
// fall on the same axis; z is then taken as 0.
float EulerZDegrees(const glm::quat& rotation) {
    const glm::quat q = glm::normalize(rotation);
    const float minusSinX = 2.0f * (q.y * q.z - q.w * q.x);
    if (std::abs(minusSinX) > 0.999999f) return 0.0f;
    const float cosXSinZ = 2.0f * (q.x * q.y + q.w * q.z);
    const float cosXCosZ = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    return MathHelper::NormalizeAngle(std::atan2(cosXSinZ, cosXCosZ) * MathHelper::DegreesPerRadian);
}

glm::quat RotationAboutZ(float degrees) { return glm::angleAxis(ToRadians(degrees), kZAxis); }

}  // namespace

float MathHelper::AngleBetween(const glm::vec2& vec1, const glm::vec2& vec2) {
    const float angle = UnsignedAngle(glm::vec2(1.0f, 0.0f), vec2 - vec1);
    return vec2.y < vec1.y ? -angle : angle;
}

float MathHelper::AngleBetween3D(const glm::vec3& vec1, const glm::vec3& vec2) {
    const glm::vec3 d = vec2 - vec1;
    const float angle = UnsignedAngle(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(d.x, d.y, 0.0f));
    return vec2.z < vec1.z ? -angle : angle;
}

float MathHelper::Remap(float value, float from1, float to1, float from2, float to2) {
    return from2 + (value - from1) / (to1 - from1) * (to2 - from2);
}

glm::vec3 MathHelper::DirectionTo(const glm::vec3& from, const glm::vec3& target) {
    const glm::vec3 d = target - from;
    return d / glm::length(d);
}

glm::vec3 MathHelper::PerpendicularVector2D(const glm::vec3& vector, bool left) {
    return left ? glm::vec3(vector.y, -vector.x, 0.0f) : glm::vec3(-vector.y, vector.x, 0.0f);
}

glm::vec3 MathHelper::RotateDirectionByAngle(const glm::vec3& direction, float angle) {
    return RotationAboutZ(angle) * direction;
}

glm::quat MathHelper::LookAt2D(const glm::vec3& from, const glm::vec3& target) {
    const float heading = std::atan2(from.y - target.y, from.x - target.x) * DegreesPerRadian;
    return RotationAboutZ(heading - 90.0f);
}

float MathHelper::NormalizeAngle(float eulerAngle) {
    const float r = std::fmod(eulerAngle, 360.0f);
    return r < 0.0f ? r + 360.0f : r;
}

float MathHelper::ClampAngle(float angle, float min, float max) {
    // The turn whose window [min, max] is centred nearest the angle: counted from the point
    // opposite the window's middle, so that point itself starts the next turn.
    const float oppositeOfMiddle = (min + max) * 0.5f - 180.0f;
    const int turn = static_cast<int>(std::floor((angle - oppositeOfMiddle) / 360.0f));
    const float base = static_cast<float>(turn) * 360.0f;
    return Clamp(angle, base + min, base + max);
}

glm::quat MathHelper::RoundRotation2D(const glm::quat& rotation, float anglePrecision) {
    const float z = EulerZDegrees(rotation);
    const float down = std::floor(z / anglePrecision) * anglePrecision;
    const float up = std::ceil(z / anglePrecision) * anglePrecision;
    return RotationAboutZ(std::abs(down - z) < std::abs(up - z) ? down : up);
}

float MathHelper::AngleOnCircle(const glm::vec2& circleCenter, const glm::vec2& pointOnCircle) {
    return std::atan2(pointOnCircle.y - circleCenter.y, pointOnCircle.x - circleCenter.x);
}

float MathHelper::AngleOnCircle3D(const glm::vec3& circleCenter, const glm::vec3& point) {
    return std::atan2(point.z - circleCenter.z, point.x - circleCenter.x);
}

glm::vec3 MathHelper::MoveInCircle(const glm::vec3& circleCenter, float radius, float angleOnCircle,
                                   float angularVelocity, bool clockWise, float deltaTime) {
    const float direction = clockWise ? -1.0f : 1.0f;
    const float a = angleOnCircle + direction * angularVelocity * deltaTime;
    return glm::vec3(circleCenter.x + std::cos(a) * radius, circleCenter.y + std::sin(a) * radius, 0.0f);
}

glm::vec3 MathHelper::MoveInCircle(const glm::vec3& circleCenter, float radius, float angleOnCircle,
                                   float angularVelocity, bool clockWise) {
    return MoveInCircle(circleCenter, radius, angleOnCircle, angularVelocity, clockWise, Time::deltaTime());
}

glm::vec3 MathHelper::MoveInCircleByAngle3D(const glm::vec3& circleCenter, float startAngle, float angle) {
    const float a = startAngle + angle;
    return glm::vec3(circleCenter.x + std::cos(a), 0.0f, circleCenter.z + std::sin(a));
}

glm::vec3 MathHelper::PointOnCircle(const glm::vec3& circleCenter, float angle) {
    return glm::vec3(circleCenter.x + std::cos(angle), circleCenter.y + std::sin(angle), 0.0f);
}

glm::vec3 MathHelper::PointOnCircle3D(const glm::vec3& circleCenter, float angle) {
    return glm::vec3(circleCenter.x + std::cos(angle), 0.0f, circleCenter.z + std::sin(angle));
}

glm::vec3 MathHelper::RotateByAngle(const glm::vec3& vector, float angle) {
    const float heading = std::atan2(vector.z, vector.x);
    return glm::vec3(std::cos(heading + angle), 0.0f, std::sin(heading + angle));
}

int MathHelper::GetClosest(const glm::vec3& referencePoint, std::span<const glm::vec3> positions, float maxDistance) {
    int best = -1;
    float bestDistance = maxDistance;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float distance = glm::distance(positions[i], referencePoint);
        if (distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

glm::vec3 MathHelper::GetClosest(const glm::vec3& referencePoint, std::span<const glm::vec3> points) {
    const float infinity = std::numeric_limits<float>::infinity();
    glm::vec3 best(-infinity);
    float bestDistance = infinity;
    for (const glm::vec3& point : points) {
        const float distance = glm::distance(point, referencePoint);
        if (distance < bestDistance) {
            best = point;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace tt
