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
// The selection also tells the player what a drag can do, with each tower's halo
// (TowerHighlight) and the two lines the gesture hands it:
//   Idle, nothing pressed  every tower a drag can start from (one holding soldiers) pulses
//   Dragging               every tower the first one can reach is marked Reachable
//   OverTarget             the target is marked Target, the route line shows the path the
//                          soldiers will walk, bold; a target out of reach is marked OutOfReach
//                          and the drawn line turns red
// Reach is the tower manager's rule: a path joins the two towers (TowerManager::GetPath).
//
// A gesture lives only in play: when play ends (a win or a loss) a gesture under way is over,
// as if the finger had been lifted, so that a finger still held cannot carry it onto the result
// screen or into the next level.
#include "core/game_state.h"
#include "platform/engine/game_object.h"

namespace tt {

class LineRenderer;
class Tower;

class DragSelection {
public:
    enum class State { Idle, Dragging, OverTarget };

    // The line the gesture draws from the first tower to the finger: clear while dragging, red
    // over a tower out of reach. Optional.
    Ref<LineRenderer> dragLine;
    // Shown by the selection alone: bold along the path from the first tower to a target in
    // reach, its chevrons running towards the target. Optional.
    Ref<LineRenderer> routeLine;

    State state() const { return state_; }
    Tower* first() const;
    Tower* target() const;
    // OverTarget and a path joins the first tower to the target.
    bool TargetReachable() const;
    // A path joins the first tower to `tower`, another tower (false when Idle).
    bool CanReach(const Tower* tower) const;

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

    // Every frame of play: while Idle and `pressed` is false, the towers holding soldiers pulse
    // and the others are unmarked; otherwise the pulse stops (the marks of a drag stay).
    void ShowStartHints(bool pressed);
    // Unmarks every tower of the level and hides the route line (play has ended).
    void HideHints();

private:
    // Marks every tower of the level: the first one none, the others by reach.
    void MarkReach();
    void MarkTarget();
    void StyleLines();

    State state_ = State::Idle;
    // Idle: neither is set; Dragging: only the first; OverTarget: both.
    Ref<Tower> firstSelectedTower;    // where the drag started
    Ref<Tower> secoundSelectedTower;  // the target under the finger
    // The towers pulse (Idle with nothing pressed); ShowStartHints then refreshes them each frame.
    bool pulsing_ = false;
};

// The route line the selection shows, under `parent` (not live yet, or live with it): a light band
// ROUTE_LINE with a child of the player's blue chevrons running towards the target. Hidden.
LineRenderer* BuildRouteLine(GameObject* parent);

}  // namespace tt
