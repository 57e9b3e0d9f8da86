#include "platform/render/figure_pose.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace tt::render {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kWalkBob = 0.08f;    // metres at the top of each step
constexpr float kCheerJump = 0.45f;  // metres at the top of each hop
constexpr float kPunchLean = 18.0f;  // degrees of lean with the fist fully out

bool Contains(const std::string& lower, std::string_view word) { return lower.find(word) != std::string::npos; }

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

FigureMotion MotionOf(std::string_view stateName) {
    std::string lower(stateName);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (Contains(lower, "die") || Contains(lower, "death")) return FigureMotion::Die;
    if (Contains(lower, "punch") || Contains(lower, "attack")) return FigureMotion::Attack;
    if (Contains(lower, "walk") || Contains(lower, "run")) return FigureMotion::Walk;
    if (Contains(lower, "huzzah") || Contains(lower, "cheer")) return FigureMotion::Cheer;
    return FigureMotion::Idle;
}

FigurePose PoseFigure(FigureMotion motion, float normalizedTime) {
    const float t = std::clamp(normalizedTime, 0.0f, 1.0f);
    FigurePose p;
    switch (motion) {
        case FigureMotion::Idle: p.squash = 1.0f + 0.03f * std::sin(2.0f * kPi * t); break;
        case FigureMotion::Walk:  // two steps per cycle, the body up between footfalls
            p.lift = kWalkBob * std::abs(std::sin(2.0f * kPi * t));
            p.leanDeg = 8.0f;
            break;
        case FigureMotion::Attack:
            p.punch = std::sin(kPi * t);
            p.leanDeg = kPunchLean * p.punch;
            break;
        case FigureMotion::Die:  // falls over backwards in the first half and stays down
            p.fallDeg = 90.0f * SmoothStep(t * 2.0f);
            break;
        case FigureMotion::Cheer:  // two hops
            p.lift = kCheerJump * std::sin(kPi * std::fmod(t * 2.0f, 1.0f));
            break;
    }
    return p;
}

}  // namespace tt::render
