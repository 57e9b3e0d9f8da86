#pragma once
// UnitCountBadge: the number over a tower (the castle's too) that says how many soldiers stand in
// it, so the player reads the board at a glance without counting roof figures and floors. It hangs
// in the world above the roof, as the castle's hit-point bar does, and rises with the floors.
//
// What must stay true: the number shown is the tower's NumberOfUnitsInside as of this frame's
// LateUpdate (after every arrival, send and production of the frame), and the badge shows only
// while a level is in play and not paused: it fades in with play and out when play ends or the
// pause popup opens (which hides the display too), on real time, so a paused or sped-up game
// fades it at one pace.
#include "platform/engine/game_object.h"

namespace tt {

class CanvasGroup;
class Text;
class Tower;

class UnitCountBadge : public Component {
public:
    // Seconds of a full fade in or out.
    static constexpr float kFadeSeconds = 0.25f;

    Ref<Tower> tower;        // whose soldiers it counts
    Ref<Text> CountText;     // the number
    Ref<CanvasGroup> group;  // on the badge's root: its alpha shows the badge

    // The count the text shows; -1 before the first LateUpdate.
    int ShownCount() const { return shown_; }

    void LateUpdate() override;

private:
    void Fade(bool shown);

    int shown_ = -1;  // the count written into CountText, so the text changes only with it
};

}  // namespace tt
