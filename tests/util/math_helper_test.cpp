/*
 * Checks the angle, circle, nearest-object and cell-rounding helpers against known results. A
 * typical test walks a table and attaches the input or a label to each assertion, so a failure
 * points to its row. Rotations are judged by where they send the axes, compared through
 * ExpectVec3Near. The angle tests work in degrees and the circle tests in radians.
 */
#include "util/math_helper.h"

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/vector3_extensions.h"

namespace glm {
// Readable failure messages for cells.
inline void PrintTo(const ivec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace glm

namespace tt {
namespace {

constexpr float kPi = 3.14159265f;
// Looser than kTolerance because angles reach 180 degrees, where neighbouring floats are already
// about 1.5e-5 apart; a bound of 1e-5 would leave no room for rounding.
constexpr float kDegTolerance = 1e-3f;
constexpr float kTolerance = 1e-5f;

void ExpectVec3Near(const glm::vec3& expected, const glm::vec3& actual, const std::string& label) {
    EXPECT_NEAR(expected.x, actual.x, kTolerance) << label;
    EXPECT_NEAR(expected.y, actual.y, kTolerance) << label;
    EXPECT_NEAR(expected.z, actual.z, kTolerance) << label;
}

// A rotation of `degrees` about one axis, built without the helpers under test.
glm::quat AxisRotation(float degrees, const glm::vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

// The rotation with Euler angles (x, y, z) in degrees: about z first, then x, then y.
glm::quat EulerRotation(float x, float y, float z) {
    // A quaternion product applies its right-most factor first, so z has to stand last. Reordering
    // the factors would in general give a different rotation.
    return AxisRotation(y, {0, 1, 0}) * AxisRotation(x, {1, 0, 0}) * AxisRotation(z, {0, 0, 1});
}

// ---------------------------------------------------------------------------------------------
// Angles

TEST(MathHelperAngles, AngleBetweenIsSignedByY) {
    struct Case {
        glm::vec2 from, to;
        float expected;
    };
    // The angle is that of the offset between the points, measured from the x axis: (2, 3) to (1,
    // 2) is the offset (-1, -1), hence -135. Equal points have no direction and give 0.
    const Case cases[] = {
        {{0, 0}, {1, 0}, 0.0f},   {{0, 0}, {0, 1}, 90.0f},    {{0, 0}, {0, -1}, -90.0f}, {{0, 0}, {-1, 0}, 180.0f},
        {{3, 4}, {3, 4}, 0.0f},   {{0, 0}, {1, 1}, 45.0f},    {{0, 0}, {1, -1}, -45.0f}, {{2, 3}, {1, 2}, -135.0f},
        {{0, 0}, {0, 50}, 90.0f}, {{-5, -5}, {-5, 2}, 90.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.expected, MathHelper::AngleBetween(c.from, c.to), kDegTolerance)
            << "from (" << c.from.x << ", " << c.from.y << ") to (" << c.to.x << ", " << c.to.y << ")";
    }
}

TEST(MathHelperAngles, AngleBetween3DMeasuresXYButTakesTheSignFromZ) {
    struct Case {
        glm::vec3 from, to;
        float expected;
    };
    // The offset (-2, 0, -3) points along -x, an angle of 180, and its lower z turns that into
    // -180.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 90.0f},     {{0, 0, 0}, {0, -1, 0}, 90.0f},  // below in y, but z is equal: not negated
        {{0, 0, 0}, {0, 1, -1}, -90.0f},                                    // z smaller: negated
        {{0, 0, 0}, {1, 0, 5}, 0.0f},                                       // z does not enter the angle itself
        {{0, 0, 0}, {-2, 0, -3}, -180.0f}, {{1, 1, 1}, {1, 1, 7}, 0.0f},    // no x-y offset at all
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.expected, MathHelper::AngleBetween3D(c.from, c.to), kDegTolerance)
            << "to (" << c.to.x << ", " << c.to.y << ", " << c.to.z << ")";
    }
}

TEST(MathHelperAngles, RemapIsLinearAndUnclamped) {
    struct Case {
        float value, from1, to1, from2, to2, expected;
    };
    // Either range may run downwards: 2.5 is a quarter of the way from 0 to 10, and a quarter of
    // the way from 100 to 0 is 75. Values outside the source range continue along the same line,
    // so 15 becomes 150.
    const Case cases[] = {
        {5, 0, 10, 0, 100, 50},    {15, 0, 10, 0, 100, 150}, {-5, 0, 10, 0, 100, -50},
        {2.5f, 0, 10, 100, 0, 75}, {3, 2, 4, 10, 20, 15},    {10, 10, 0, -1, 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.expected, MathHelper::Remap(c.value, c.from1, c.to1, c.from2, c.to2))
            << c.value << " from [" << c.from1 << ", " << c.to1 << "] to [" << c.from2 << ", " << c.to2 << "]";
    }
}

TEST(MathHelperAngles, NormalizeAngleWrapsIntoOneTurn) {
    struct Case {
        float angle, expected;
    };
    // The result differs from the input by whole turns: 1000 loses two and gives 280, -390 gains
    // two and gives 330. The top end is excluded, so 360 becomes 0.
    const Case cases[] = {
        {-30, 330}, {720, 0}, {0, 0}, {359.5f, 359.5f}, {360, 0}, {-360, 0}, {-390, 330}, {1000, 280}, {45, 45},
    };
    for (const Case& c : cases) {
        const float result = MathHelper::NormalizeAngle(c.angle);
        EXPECT_FLOAT_EQ(c.expected, result) << c.angle;
        EXPECT_GE(result, 0.0f) << c.angle;
        EXPECT_LT(result, 360.0f) << c.angle;
    }
}

TEST(MathHelperAngles, ClampAngleMovesTheWindowToTheNearestTurn) {
    struct Case {
        float angle, min, max, expected;
    };
    // The result stays near the input instead of being wrapped into one turn. For 200 the
    // candidate windows are -45..45 and 315..405; their middles, 0 and 360, are 200 and 160 away,
    // so the upper one is used and 200 is raised to 315.
    const Case cases[] = {
        {350, -45, 45, 350},  // inside the window one turn up
        {200, -45, 45, 315},  // nearer the window's lower end one turn up
        {100, -45, 45, 45},  {-10, -45, 45, -10}, {-100, -45, 45, -45},
        {720, -45, 45, 720}, {179, -45, 45, 45},  // just before the point opposite the window's middle
        {180, -45, 45, 315},                      // that point starts the next turn
        {180, 0, 90, 90},    {300, 0, 90, 360},   {-200, 0, 90, -270},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.expected, MathHelper::ClampAngle(c.angle, c.min, c.max))
            << c.angle << " in [" << c.min << ", " << c.max << "]";
    }
}

TEST(MathHelperAngles, RoundRotation2DSnapsTheZEulerAngle) {
    struct Case {
        const char* label;
        glm::quat rotation;
        float precision;
        float expectedDegrees;
    };
    // The z angle is rounded to the nearest multiple of the precision: 37 / 15 is 2.47, giving 2 *
    // 15 = 30, while 38 / 15 is 2.53, giving 45.
    const Case cases[] = {
        {"37 to 30", AxisRotation(37, {0, 0, 1}), 15, 30},
        {"38 to 45", AxisRotation(38, {0, 0, 1}), 15, 45},
        {"-23 reads as 337", AxisRotation(-23, {0, 0, 1}), 15, 330},
        {"350 goes up a full turn", AxisRotation(350, {0, 0, 1}), 45, 360},
        {"identity", glm::quat(1, 0, 0, 0), 15, 0},
        {"x and y turns are dropped", EulerRotation(20, 30, 37), 15, 30},
        // x = 150 is the Euler triple (30, 180, 217): its z angle is 217.
        {"x beyond 90 flips z by half a turn", EulerRotation(150, 0, 37), 15, 210},
    };
    for (const Case& c : cases) {
        // Quaternion components are not compared, because q and -q are the same rotation: a full
        // turn about z is the identity with its sign flipped. Turning axes and comparing those
        // avoids the ambiguity.
        const glm::quat result = MathHelper::RoundRotation2D(c.rotation, c.precision);
        const float radians = glm::radians(c.expectedDegrees);
        // A pure z rotation: it turns x within the x-y plane and leaves z alone.
        ExpectVec3Near({std::cos(radians), std::sin(radians), 0}, result * glm::vec3(1, 0, 0), c.label);
        ExpectVec3Near({0, 0, 1}, result * glm::vec3(0, 0, 1), c.label);
    }
}

TEST(MathHelperAngles, DirectionsInThePlane) {
    ExpectVec3Near({0.6f, 0.8f, 0}, MathHelper::DirectionTo({1, 1, 1}, {4, 5, 1}), "DirectionTo");
    ExpectVec3Near({0, 0, -1}, MathHelper::DirectionTo({0, 0, 5}, {0, 0, -5}), "DirectionTo z");
    // The flag picks the sign: true gives (y, -x) and false gives (-y, x). The length is kept, not
    // normalised, and the input's z of 7 is replaced by 0.
    ExpectVec3Near({2, -1, 0}, MathHelper::PerpendicularVector2D({1, 2, 7}, true), "left");
    ExpectVec3Near({-2, 1, 0}, MathHelper::PerpendicularVector2D({1, 2, 7}, false), "right");

    struct Case {
        glm::vec3 direction;
        float angle;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, 90, {0, 1, 0}},   {{1, 0, 0}, -90, {0, -1, 0}},
        {{0, 1, 5}, 90, {-1, 0, 5}},  // z is kept
        {{2, 0, 0}, 180, {-2, 0, 0}}, {{1, 0, 0}, 45, {0.70710678f, 0.70710678f, 0}},
    };
    for (const Case& c : cases) {
        ExpectVec3Near(c.expected, MathHelper::RotateDirectionByAngle(c.direction, c.angle),
                       "RotateDirectionByAngle " + std::to_string(c.angle));
    }
}

TEST(MathHelperAngles, LookAt2DTurnsMinusYTowardsTheTarget) {
    // None of these may share both x and y with the starting point, or the division by the flat
    // length below would be by 0.
    const glm::vec3 targets[] = {{0, 1, 0}, {1, 0, 0}, {-3, 4, 0}, {2, -2, 9}};
    const glm::vec3 from(0, 0, 3);
    for (const glm::vec3& target : targets) {
        const glm::quat rotation = MathHelper::LookAt2D(from, target);
        const glm::vec2 flat(target.x - from.x, target.y - from.y);
        const glm::vec2 toward = flat / glm::length(flat);
        const std::string label = "target (" + std::to_string(target.x) + ", " + std::to_string(target.y) + ")";
        ExpectVec3Near({toward.x, toward.y, 0}, rotation * glm::vec3(0, -1, 0), label);
        // The check above would still pass if the rotation also rolled about the target direction;
        // a fixed z axis rules that out.
        ExpectVec3Near({0, 0, 1}, rotation * glm::vec3(0, 0, 1), label);
    }
}

// ---------------------------------------------------------------------------------------------
// Circles

TEST(MathHelperCircles, AnglesOnCircleUseTheirOwnPlane) {
    // The centre comes first, the point second. Only the direction counts, not the distance: the
    // offset (0, 2) gives kPi / 2.
    EXPECT_NEAR(kPi / 2, MathHelper::AngleOnCircle({1, 1}, {1, 3}), kTolerance);
    EXPECT_NEAR(kPi, MathHelper::AngleOnCircle({1, 1}, {-1, 1}), kTolerance);
    EXPECT_NEAR(-kPi / 4, MathHelper::AngleOnCircle({0, 0}, {2, -2}), kTolerance);
    // The 3D form reads x and z; y plays no part.
    EXPECT_NEAR(kPi / 2, MathHelper::AngleOnCircle3D({1, 0, 1}, {1, 9, 3}), kTolerance);
    EXPECT_NEAR(0.0f, MathHelper::AngleOnCircle3D({0, 0, 0}, {2, 5, 0}), kTolerance);
    EXPECT_NEAR(-kPi / 2, MathHelper::AngleOnCircle3D({0, 0, 0}, {0, 0, -1}), kTolerance);
}

TEST(MathHelperCircles, PointsOnUnitCircles) {
    struct Case {
        float angle;
        float cosine, sine;
    };
    const Case cases[] = {{0, 1, 0}, {kPi / 2, 0, 1}, {kPi, -1, 0}, {-kPi / 2, 0, -1}};
    // Three different non-zero coordinates make the dropped one visible: PointOnCircle gives z = 0
    // rather than 4, the 3D forms give y = 0 rather than 3.
    const glm::vec3 center(2, 3, 4);
    for (const Case& c : cases) {
        const std::string label = "angle " + std::to_string(c.angle);
        ExpectVec3Near({2 + c.cosine, 3 + c.sine, 0}, MathHelper::PointOnCircle(center, c.angle),
                       "PointOnCircle " + label);
        ExpectVec3Near({2 + c.cosine, 0, 4 + c.sine}, MathHelper::PointOnCircle3D(center, c.angle),
                       "PointOnCircle3D " + label);
        // The start angle and the angle simply add.
        ExpectVec3Near({2 + c.cosine, 0, 4 + c.sine}, MathHelper::MoveInCircleByAngle3D(center, c.angle - 0.25f, 0.25f),
                       "MoveInCircleByAngle3D " + label);
    }
}

TEST(MathHelperCircles, MoveInCircleAdvancesByAngularVelocityTimesFrameTime) {
    struct Case {
        const char* label;
        float angle, angularVelocity;
        bool clockWise;
        float deltaTime;
        glm::vec3 expected;
    };
    // Circle of radius 2 about (1, 1, 5): the point has z = 0 whatever the centre's z.
    const Case cases[] = {
        {"counter-clockwise quarter turn", 0, kPi / 2, false, 1, {1, 3, 0}},
        {"clockwise quarter turn", 0, kPi / 2, true, 1, {1, -1, 0}},
        {"half a frame of a half turn", kPi / 2, kPi, false, 0.5f, {-1, 1, 0}},
        {"no time, no move", kPi, 10, true, 0, {-1, 1, 0}},
    };
    const glm::vec3 center(1, 1, 5);
    // Velocity times time is added to the angle, or subtracted when clockwise. Starting at kPi /
    // 2, half a second at kPi per second ends at kPi, which is the point (1 - 2, 1).
    for (const Case& c : cases) {
        ExpectVec3Near(c.expected,
                       MathHelper::MoveInCircle(center, 2, c.angle, c.angularVelocity, c.clockWise, c.deltaTime),
                       c.label);
    }
}

TEST(MathHelperCircles, RotateByAngleKeepsOnlyTheXZHeading) {
    struct Case {
        glm::vec3 vector;
        float angle;
        glm::vec3 expected;
    };
    // The heading is an angle from +x towards +z, and the turn is added to it: (1, 0, 1) stands at
    // kPi / 4, so another kPi / 4 gives (0, 0, 1).
    const Case cases[] = {
        {{1, 0, 0}, kPi / 2, {0, 0, 1}},
        {{5, 7, 0}, kPi, {-1, 0, 0}},  // length and y are dropped
        {{0, 0, 3}, -kPi / 2, {1, 0, 0}},
        {{1, 0, 1}, kPi / 4, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        ExpectVec3Near(c.expected, MathHelper::RotateByAngle(c.vector, c.angle), "angle " + std::to_string(c.angle));
    }
}

// ---------------------------------------------------------------------------------------------
// Nearest object

struct FakeTransform {
    glm::vec3 where;
    glm::vec3 position() const { return where; }
};

// Storing an index lets one table serve two overloads: the position test compares it directly, the
// object test turns it into an address, or null for -1.
struct ClosestCase {
    const char* label;
    std::vector<glm::vec3> positions;
    float maxDistance;
    int expectedIndex;  // -1: none
};

const std::vector<ClosestCase>& ClosestCases() {
    // The three points at distance 2 tie, and the lowest index among them wins. In the last case
    // (2, 2, 2) is about 3.46 away, farther than (3, 0, 0) although each of its coordinates is
    // below 3.
    static const std::vector<ClosestCase> cases = {
        {"empty", {}, 5, -1},
        {"exactly at maxDistance is not closer", {{5, 0, 0}}, 5, -1},
        {"just inside maxDistance", {{4.999f, 0, 0}}, 5, 0},
        {"all beyond", {{6, 0, 0}, {0, -7, 0}}, 5, -1},
        {"nearest in the middle", {{4, 0, 0}, {0, 1, 1}, {0, 0, 3}}, 5, 1},
        {"first of equals wins", {{3, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, 0, 2}}, 5, 1},
        {"three-dimensional distance", {{3, 0, 0}, {2, 2, 2}}, 5, 0},
    };
    return cases;
}

TEST(MathHelperClosest, PositionsGiveTheIndexOfTheNearestWithinRange) {
    for (const ClosestCase& c : ClosestCases()) {
        EXPECT_EQ(c.expectedIndex, MathHelper::GetClosest(glm::vec3(0), c.positions, c.maxDistance)) << c.label;
    }
}

TEST(MathHelperClosest, ObjectsGiveTheNearestObjectWithinRange) {
    for (const ClosestCase& c : ClosestCases()) {
        std::vector<FakeTransform> objects;
        for (const glm::vec3& p : c.positions) objects.push_back({p});
        // The address is taken only once the vector is full; a later push_back could move the
        // elements and leave this pointer dangling.
        const FakeTransform* expected = c.expectedIndex < 0 ? nullptr : &objects[static_cast<size_t>(c.expectedIndex)];
        EXPECT_EQ(expected, MathHelper::GetClosest(glm::vec3(0), objects, c.maxDistance)) << c.label;
    }
}

TEST(MathHelperClosest, PointersAreFollowedAndNullOnesSkipped) {
    FakeTransform near{{1, 0, 0}};
    FakeTransform far{{3, 0, 0}};
    const std::vector<FakeTransform*> raw = {nullptr, &far, nullptr, &near};
    EXPECT_EQ(&near, MathHelper::GetClosest(glm::vec3(0), raw, 5.0f));
    // The nearer object lies exactly 1 away and the limit is strict, so a range of 1 finds
    // nothing.
    EXPECT_EQ(nullptr, MathHelper::GetClosest(glm::vec3(0), raw, 1.0f));

    std::vector<std::unique_ptr<FakeTransform>> owned;
    owned.push_back(nullptr);
    owned.push_back(std::make_unique<FakeTransform>(FakeTransform{{0, 0, 2}}));
    EXPECT_EQ(owned[1].get(), MathHelper::GetClosest(glm::vec3(0), owned, 5.0f));
}

TEST(MathHelperClosest, PointsGiveTheNearestPointOrMinusInfinity) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* label;
        std::vector<glm::vec3> points;
        glm::vec3 expected;
    };
    // This overload takes no range, so a point 1000 away is still found. With no points it returns
    // minus infinity in each component, which callers must tell apart from a real position.
    const Case cases[] = {
        {"empty", {}, glm::vec3(-inf)},
        {"single far point", {{1000, 0, 0}}, {1000, 0, 0}},
        {"nearest", {{0, 5, 0}, {1, 1, 1}, {0, 0, -3}}, {1, 1, 1}},
        {"first of equals wins", {{1, 0, 0}, {-1, 0, 0}}, {1, 0, 0}},
        {"first of equals wins, reversed", {{-1, 0, 0}, {1, 0, 0}}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        const glm::vec3 result = MathHelper::GetClosest(glm::vec3(0), c.points);
        EXPECT_EQ(c.expected.x, result.x) << c.label;
        EXPECT_EQ(c.expected.y, result.y) << c.label;
        EXPECT_EQ(c.expected.z, result.z) << c.label;
    }
}

// ---------------------------------------------------------------------------------------------
// Rounding to cells

TEST(Vector3ExtensionsRounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        glm::vec3 v;
        glm::ivec3 expected;
    };
    // Halves rounded away from zero would turn 2.5 into 3; here it becomes 2, while 3.5 becomes 4.
    // A float holds 1000000.5 exactly, so that case is a true half too.
    const Case cases[] = {
        {{2.5f, 3.5f, -2.5f}, {2, 4, -2}},
        {{0.5f, 1.5f, -0.5f}, {0, 2, 0}},
        {{-3.5f, 2.4999f, 2.5001f}, {-4, 2, 3}},
        {{-1.2f, -1.7f, 0}, {-1, -2, 0}},
        {{-1.5f, 4.5f, 1e6f + 0.5f}, {-2, 4, 1000000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Vector3Extensions::RoundVector3ToInt(c.v))
            << "(" << c.v.x << ", " << c.v.y << ", " << c.v.z << ")";
    }
}

TEST(Vector3ExtensionsRounding, MinOffsetHoldsThePreviousCellOnXAndZ) {
    struct Case {
        const char* label;
        glm::vec3 v;
        glm::ivec3 previous;
        glm::ivec3 expected;
    };
    // Leaving cell 1 upwards takes more than 1.5 + 0.2 = 1.7, and downwards less than 0.5 - 0.2 =
    // 0.3. The x cases around those limits keep about 0.1 away from them, so float rounding does
    // not decide the outcome.
    const float offset = 0.2f;
    // An exact half is not held back: 1.5 goes to its even neighbour 2 although the previous cell
    // is 1. In the last case 1.2 and 7.9 are far from cells 5 and 2, so both simply round.
    const Case cases[] = {
        {"x past the line by less than the offset stays", {1.6f, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"x past the line by more than the offset moves", {1.8f, 0, 0}, {1, 0, 0}, {2, 0, 0}},
        {"x exactly half-way rounds plainly", {1.5f, 0, 0}, {1, 0, 0}, {2, 0, 0}},
        {"x below, within the offset, stays", {0.4f, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"x below, past the offset, moves", {0.2f, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {"z holds like x", {0, 0, 0.6f}, {0, 0, 0}, {0, 0, 0}},
        {"z moves down past the offset", {0, 0, -0.8f}, {0, 0, 0}, {0, 0, -1}},
        {"y has no hysteresis", {0, 0.6f, 0}, {0, 0, 0}, {0, 1, 0}},
        {"far from the previous cell", {1.2f, 0, 7.9f}, {5, 0, 2}, {1, 0, 8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Vector3Extensions::RoundVector3ToIntWithMinOffset(c.v, c.previous, offset)) << c.label;
    }
}

}  // namespace
}  // namespace tt
