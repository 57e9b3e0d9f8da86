/*
 * Ties two particle effects to the purchase broadcast through a subscription held from enable to
 * disable.
 */
#include "economy/vfx_manager.h"

#include "core/message.h"
#include "core/messenger.h"
#include "platform/anim/particles.h"

namespace tt {

void VfxManager::OnEnable() { Messenger<>::AddListener(Message::OnUpdateBought, this, &VfxManager::OnUpdateBought); }

void VfxManager::OnDisable() {
    Messenger<>::RemoveListener(Message::OnUpdateBought, this, &VfxManager::OnUpdateBought);
}

void VfxManager::OnUpdateBought() {
    // Each effect is checked separately, so one left unset does not keep the other from playing.
    if (ParticleSystem* right = UpgreadeParticleRight.get()) right->Play();
    if (ParticleSystem* left = UpgreadeParticleLeft.get()) left->Play();
}

}  // namespace tt
