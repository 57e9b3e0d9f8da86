#pragma once
// VfxManager plays the two purchase effects whenever an upgrade is bought.
#include "platform/engine/game_object.h"

namespace tt {

class ParticleSystem;

class VfxManager : public Component {
public:
    // Effects played on each purchase, right one first; either may be left unset.
    Ref<ParticleSystem> UpgreadeParticleRight;
    Ref<ParticleSystem> UpgreadeParticleLeft;

    void OnEnable() override;
    void OnDisable() override;

    // Listener of "OnUpdateBought" while enabled.
    void OnUpdateBought();
};

}  // namespace tt
