#pragma once
// GestureScript: the bot's finger. A gesture is planned as a list of pointer events, each after
// a wait of whole frames, and played frame by frame as synthetic input on the same path as a
// mouse (the recorder's injection), so the game's gesture code runs for real.
//
// What must stay true:
// - Timing is in frames only, never in seconds or random draws, so a run is as repeatable as
//   its seed makes it. A faster game speed (`pace` 2 or 3) shortens every wait of a planned
//   gesture to that share (at least one frame where there was one), so the finger moves at the
//   same pace in game time.
// - The first event of a planned gesture is injected in the frame that plans it.
// - A press is always followed by its release: ReleaseIfPressed lifts the finger at once.
#include <deque>

#include <glm/vec2.hpp>

#include "core/config_gameplay.h"
#include "platform/input/input.h"

namespace tt {

class GestureScript {
public:
    // Frames of every wait of the gestures planned from now on are divided by this (1 or more).
    int pace = 1;

    // A press and a release at `at`, a few frames apart.
    void Tap(glm::vec2 at);
    // A press at `from`, a move to `to` over a few frames, and a release there after
    // `restFrames`.
    void Drag(glm::vec2 from, glm::vec2 to, int restFrames);
    // A press at `at`, held `holdFrames` without moving, then released.
    void Hold(glm::vec2 at, int holdFrames);
    // The gesture of `scheme` that sends soldiers from the tower at `from` to the tower at `to`.
    void SendGesture(InputType scheme, glm::vec2 from, glm::vec2 to);

    // Injects what is due in this frame; call once per frame while Playing().
    void Run();
    // Drops what is planned and lifts the finger if it is down.
    void ReleaseIfPressed();
    // Steps are still waiting to be injected.
    bool Playing() const { return !steps.empty(); }

private:
    // One step: wait `waitFrames` frames, then inject `event`.
    struct Step {
        int waitFrames = 0;
        InputEvent event;
    };

    void Inject(const InputEvent& e);
    // `frames` at the script's pace.
    int Paced(int frames) const;

    // Steps not yet injected, oldest first.
    std::deque<Step> steps;
    // The finger is down (pressed and not yet released).
    bool pointerDown = false;
    // Where the finger is (its last event).
    glm::vec2 pointer{0.0f};
};

}  // namespace tt
