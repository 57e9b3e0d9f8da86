#pragma once
// The headless runner: fixed 1/60 s frames, no window, as fast as the machine goes.
#include <cstdint>
#include <optional>

namespace tt {

struct HeadlessLimits {
    std::optional<double> seconds;  // stop once this much game time has passed
    std::optional<int64_t> frames;  // or after this many frames
    bool realTime = false;          // pace frames to the wall clock (no limit given)
};

struct HeadlessResult {
    int64_t frames = 0;
    double simSeconds = 0.0;
};

constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

// Runs frames until a limit is reached or the game asks to quit.
HeadlessResult RunHeadless(const HeadlessLimits& limits);

}  // namespace tt
