#pragma once
// DragSelection: where a drag gesture stands and which towers it has selected; both drag schemes
// keep theirs in one.
//
//   Idle        nothing is selected
//   Dragging    the tower where the drag started is selected
//   OverTarget  the finger is on a second tower, the target, which is never the first one
//
// A selected tower is highlighted (its TowerSelectedGO shown) for as long as it is selected;
// the transitions below keep the highlights in step. What a gesture draws or sends on a
// transition is the gesture's own.
//
// A gesture lives only in play: when play ends (a win or a loss) a gesture under way is over,
// as if the finger had been lifted, so that a finger still held cannot carry it onto the result
// screen or into the next level.
#include "core/game_state.h"
#include "platform/engine/game_object.h"

namespace tt {

class Tower;

class DragSelection {
public:
    enum class State { Idle, Dragging, OverTarget };

    State state() const { return state_; }
    Tower* first() const;
    Tower* target() const;

    // Idle -> Dragging: the drag starts at `tower`.
    void SelectFirst(Tower* tower);
    // Dragging -> OverTarget: the finger entered `tower`, another than the first.
    void SelectTarget(Tower* tower);
    // OverTarget -> Dragging: the finger left the target.
    void DropTarget();
    // Any state -> Idle: the gesture ends.
    void Clear();
    // Towers go only with their level, so this matters only to a gesture that a level's end
    // interrupted: at the next frame of play a tower that is gone is no longer selected, and a
    // gesture whose first tower is gone is over.
    void ForgetDestroyedTowers();
    // The state change from `previous` to `next` ends play while a gesture is under way: the
    // gesture must then end as a release would (the caller clears, hides and broadcasts).
    bool CutByEndOfPlay(GameState next, GameState previous) const;

private:
    State state_ = State::Idle;
    // Idle: neither is set; Dragging: only the first; OverTarget: both.
    Ref<Tower> firstSelectedTower;    // where the drag started
    Ref<Tower> secoundSelectedTower;  // the target under the finger
};

}  // namespace tt
