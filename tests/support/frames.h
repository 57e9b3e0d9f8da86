#pragma once
// Driving the engine from a test the way the headless runner does: fixed 1/60 s frames, and a
// tap made as a finger makes it (down, a few frames, up) through the same input path.
#include <glm/vec2.hpp>

#include "platform/engine/engine.h"
#include "platform/input/input.h"

namespace tt {

// The headless runner's frame.
inline constexpr double kFrame = 1.0 / 60.0;

inline void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Frame(kFrame);
}

// Down at `at`, held for three frames, up, and one frame for the release to land.
inline void Tap(glm::vec2 at) {
    Input::Inject(InputEvent::Down(at));
    Frames(3);
    Input::Inject(InputEvent::Up(at));
    Frames(1);
}

}  // namespace tt
