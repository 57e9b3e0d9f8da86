#include "bot/gesture_script.h"

#include <algorithm>

#include "platform/input/recording.h"

namespace tt {
namespace {

// Frames between the steps of a gesture; a person needs that long too.
constexpr int kTapHoldFrames = 3;
constexpr int kDragMoveFrames = 8;
constexpr int kDragHoldFrames = 3;

}  // namespace

int GestureScript::Paced(int frames) const {
    if (frames <= 0 || pace <= 1) return frames;
    return std::max(1, (frames + pace - 1) / pace);
}

void GestureScript::Tap(glm::vec2 at) {
    steps.push_back({0, InputEvent::Down(at)});
    steps.push_back({Paced(kTapHoldFrames), InputEvent::Up(at)});
    Run();
}

void GestureScript::Drag(glm::vec2 from, glm::vec2 to, int restFrames) {
    steps.push_back({0, InputEvent::Down(from)});
    const int moves = Paced(kDragMoveFrames);
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        steps.push_back({1, InputEvent::Move(from + (to - from) * t)});
    }
    // The finger rests on the target so the gesture sees it there before the release.
    steps.push_back({Paced(restFrames), InputEvent::Up(to)});
    Run();
}

void GestureScript::Hold(glm::vec2 at, int holdFrames) {
    steps.push_back({0, InputEvent::Down(at)});
    steps.push_back({Paced(holdFrames), InputEvent::Up(at)});
    Run();
}

namespace {

// The other gesture schemes send while the finger stays down: the drag-and-hold rests this long
// on the target, the tap on all towers holds this long, and the growing range is held this long
// so that it reaches the towers around the pressed one.
constexpr int kDragAndHoldRestFrames = 30;
constexpr int kGetFromAllHoldFrames = 30;
constexpr int kRangeHoldFrames = 90;

}  // namespace

void GestureScript::SendGesture(InputType scheme, glm::vec2 from, glm::vec2 to) {
    switch (scheme) {
        case InputType::DragAndRelease: Drag(from, to, kDragHoldFrames); break;
        case InputType::DragAndHold_State: Drag(from, to, kDragAndHoldRestFrames); break;
        case InputType::TapAndHold_GetFromAllTowers: Hold(to, kGetFromAllHoldFrames); break;
        case InputType::TapAndHold_CircleRange: Hold(to, kRangeHoldFrames); break;
    }
}

// Each step waits its frames after the one before it; the frame that injects a step counts as
// the first frame of the next step's wait.
void GestureScript::Run() {
    while (!steps.empty()) {
        Step& step = steps.front();
        if (step.waitFrames > 0) {
            --step.waitFrames;
            return;
        }
        const InputEvent e = step.event;
        steps.pop_front();
        Inject(e);
    }
}

void GestureScript::ReleaseIfPressed() {
    steps.clear();
    if (pointerDown) Inject(InputEvent::Up(pointer));
}

void GestureScript::Inject(const InputEvent& e) {
    if (e.type == InputEventType::PointerDown) pointerDown = true;
    if (e.type == InputEventType::PointerUp) pointerDown = false;
    pointer = e.position;
    InputRecorder::Inject(e);
}

}  // namespace tt
