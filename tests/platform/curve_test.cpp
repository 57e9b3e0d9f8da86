/*
 * Checks curve evaluation against values worked out by hand: cubic segments between keys, clamping
 * outside the key range, sorting of keys and two keys at the same time. The table cases share a
 * few curves built up front, and the expected values inside a segment follow from s, the fraction
 * of it covered at the given time.
 */
#include "platform/engine/curve.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

struct CurveCase {
    const char* name;
    AnimationCurve curve;
    float time;
    float expected;
};

TEST(AnimationCurveTest, EvaluatesAgainstHandValues) {
    const AnimationCurve line = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    // Time 1.5 is a quarter of the way from 1 to 3, so the ease value 0.15625 becomes 10 + 0.15625
    // * 10 = 11.5625.
    const AnimationCurve shiftedEase = AnimationCurve::EaseInOut(1.0f, 10.0f, 3.0f, 20.0f);
    // Out-tangent 1 leaving (0, 0), in-tangent -1 arriving at (1, 0): at s = 0.5 the value is
    // h10 * 1 + h11 * (-1) = 0.125 + 0.125.
    const AnimationCurve bump({Keyframe{0.0f, 0.0f, 0.0f, 1.0f}, Keyframe{1.0f, 0.0f, -1.0f, 0.0f}});
    // Zero tangents make both halves plain eases; 1.25 is a quarter into the fall, hence 1 -
    // 0.15625.
    const AnimationCurve hill({Keyframe{0, 0, 0, 0}, Keyframe{1, 1, 0, 0}, Keyframe{2, 0, 0, 0}});
    // The steep tangents must have no effect, since one key spans no segment.
    const AnimationCurve single({Keyframe{0.5f, 3.0f, 7.0f, 7.0f}});

    const CurveCase cases[] = {
        {"no keys", AnimationCurve(), 0.3f, 0.0f},
        {"single key before", single, -1.0f, 3.0f},
        {"single key after", single, 10.0f, 3.0f},
        {"line start", line, 0.0f, 0.0f},
        {"line middle", line, 1.0f, 2.0f},
        {"line quarter", line, 0.5f, 1.0f},
        {"line end", line, 2.0f, 4.0f},
        {"line clamped before", line, -5.0f, 0.0f},
        {"line clamped after", line, 9.0f, 4.0f},
        {"ease start", ease, 0.0f, 0.0f},
        {"ease middle", ease, 0.5f, 0.5f},
        {"ease quarter is slow", ease, 0.25f, 0.15625f},  // 3s^2 - 2s^3
        {"ease end", ease, 1.0f, 1.0f},
        {"shifted ease quarter", shiftedEase, 1.5f, 11.5625f},
        {"shifted ease clamped before", shiftedEase, 0.0f, 10.0f},
        {"tangents shape the segment", bump, 0.5f, 0.25f},
        {"middle key is hit", hill, 1.0f, 1.0f},
        {"second segment", hill, 1.5f, 0.5f},
        {"second segment quarter", hill, 1.25f, 1.0f - 0.15625f},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f);
    }
}

TEST(AnimationCurveTest, KeysGivenOutOfOrderAreSortedByTime) {
    const AnimationCurve shuffled({Keyframe{2, 0, 0, 0}, Keyframe{0, 0, 0, 0}, Keyframe{1, 1, 0, 0}});
    ASSERT_EQ(shuffled.keys().size(), 3u);
    EXPECT_EQ(shuffled.keys()[0].time, 0.0f);
    EXPECT_EQ(shuffled.keys()[2].time, 2.0f);
    EXPECT_NEAR(shuffled.Evaluate(0.5f), 0.5f, 1e-6f);
}

// A segment of zero length would divide by zero when time is turned into s, so both factories must
// settle on the end value before, at and after that time.
TEST(AnimationCurveTest, EqualTimesGiveAConstantCurveAtTheSecondValue) {
    for (const AnimationCurve& c : {AnimationCurve::Linear(1, 2, 1, 5), AnimationCurve::EaseInOut(1, 2, 1, 5)}) {
        EXPECT_EQ(c.Evaluate(0.0f), 5.0f);
        EXPECT_EQ(c.Evaluate(1.0f), 5.0f);
        EXPECT_EQ(c.Evaluate(2.0f), 5.0f);
    }
}

}  // namespace
}  // namespace tt
