#pragma once
// GUIPulse: a gentle, endless grow-and-shrink of its object on game time, to draw the eye to a
// prompt. It runs only while its object is active in the hierarchy: each time it is enabled it
// starts again from the rest size, and when it is disabled (its screen closes) it puts the rest
// size back, so a prompt never comes back enlarged. A frozen time scale holds it still.
#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"

namespace tt {

class GUIPulse : public Component {
public:
    float amount = 0.06f;  // growth at the peak, a share of the rest size; 0 or more
    float period = 1.6f;   // game seconds from rest size to the peak and back; above 0

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The scale factor `elapsed` game seconds into a pulse: 1 at the start of every period,
    // 1 + amount half-way through, smooth in between.
    float FactorAt(float elapsed) const;
    // Game seconds into the current period.
    float Elapsed() const { return elapsed; }

private:
    glm::vec3 restScale{1.0f};  // the object's local scale when the pulse was enabled
    float elapsed = 0.0f;       // game seconds since then, within one period
};

}  // namespace tt
