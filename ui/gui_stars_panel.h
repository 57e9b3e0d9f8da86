#pragma once
// GUIStarsPanel: one to three stars by the share of hit points the castle kept, set whenever
// the panel is enabled (when a result panel is shown).
#include "platform/engine/game_object.h"
#include "platform/ui/graphics.h"

namespace tt {

class GUIStarsPanel : public Component {
public:
    Ref<Image> star1;  // always shown
    Ref<Image> star2;  // shown from half the hit points
    Ref<Image> star3;  // shown from 0.8 of the hit points

    // Stars earned for hp of maxHp: 3 at a ratio of 0.8 or more, 2 from 0.5, else 1.
    static int StarsFor(int hp, float maxHp);
    void OnEnable() override;
};

}  // namespace tt
