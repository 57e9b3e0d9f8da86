#pragma once
// TowerHighlight: the halo on the ground round a tower's foot that tells the player what a drag
// can do with the tower. The drag gestures set its mark; it draws nothing while unmarked.
//
//   CanStart    nothing is pressed and a drag could start here (the tower holds soldiers): a soft
//               pulse, on real time, so that it breathes at the same pace at every game speed
//   Reachable   a drag is under way and its first tower has a path to this one
//   Target      the finger is on this tower and the drag can reach it
//   OutOfReach  the finger is on this tower and no path joins it to the drag's first tower
//
// The halo lies outside the selection ring (TowerSelectedGO), so both read at once on the
// tower under the finger. Its object is active exactly while it is marked.
#include "platform/engine/game_object.h"

namespace tt {

class MeshRenderer;

enum class TowerMark { None, CanStart, Reachable, Target, OutOfReach };

class TowerHighlight : public Component {
public:
    // Seconds of one breath of the CanStart pulse, and how much the halo grows at its peak.
    static constexpr float kPulsePeriod = 1.4f;
    static constexpr float kPulseGrowth = 0.12f;

    // The halo's mesh, on this object; its own material instance takes the mark's colour.
    Ref<MeshRenderer> halo;
    // The halo's diameter at rest (x and z of the object's scale).
    float diameter = 3.2f;

    TowerMark mark() const { return mark_; }
    // Shows the halo in the colour of `mark` (None hides it); the same mark again changes nothing,
    // so a pulse under way is not restarted by a gesture that sets it every frame.
    void SetMark(TowerMark mark);

    void Update() override;

private:
    void ApplyPulse(float share);

    TowerMark mark_ = TowerMark::None;  // what the halo shows; None: its object is inactive
};

}  // namespace tt
