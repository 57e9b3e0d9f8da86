#pragma once
// How a figure stands for its animator state: a capsule body and a sphere head moved as one
// piece. Pure arithmetic, so the look of each state can be checked without a graphics context.
#include <string_view>

namespace tt::render {

enum class FigureMotion { Idle, Walk, Attack, Die, Cheer };

struct FigurePose {
    float lift = 0.0f;     // metres the whole figure rises off the ground (walk bob, cheer jump)
    float leanDeg = 0.0f;  // forward tilt about the feet, degrees (walking, punching)
    float fallDeg = 0.0f;  // backward tilt about the feet, degrees; 90 lies flat (dying)
    float punch = 0.0f;    // 0..1: how far the fist is thrown forward
    float squash = 1.0f;   // vertical scale of the body (breathing while idle)
};

// The motion a state name stands for; names the figure has no pose for stand idle.
FigureMotion MotionOf(std::string_view stateName);
// The pose `normalizedTime` (0..1, one play-through of the state) into `motion`.
FigurePose PoseFigure(FigureMotion motion, float normalizedTime);

}  // namespace tt::render
