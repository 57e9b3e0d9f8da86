/*
 * Runs the pickup from its appearance to its removal. Start arms a delayed DestroyPickup, Update
 * drives the ring and the countdown sound from one timer, and a player contact pays the coins and
 * replaces the pending removal with a shorter one. The pickedup flag is set before paying, so the
 * payment happens once.
 */
#include "economy/perfect.h"

#include <glm/vec3.hpp>

#include "core/configuration.h"
#include "core/scene_constants.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/physics/collider.h"
#include "platform/ui/graphics.h"
#include "services/audio_manager.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/gui_tips.h"

namespace tt {

void Perfect::Start() {
    timer = 0.0f;
    visibleTime = GameplayConfiguration::instance()->PerfectVisibilityTime;
    Invoke("DestroyPickup", &Perfect::DestroyPickup, visibleTime);
    AudioManager::PlayAt(GameSound::BonusAppear, transform()->position());
    GUITips::OfferTip(Tip::Bonus);
}

void Perfect::Update() {
    timer += Time::deltaTime();
    // With visibleTime 3 and timer 1.5, prog is 0.5; a lifetime of 0 gives 0 instead of a division
    // by zero.
    prog = visibleTime > 0.0f ? 1.0f - timer / visibleTime : 0.0f;
    if (!pickedup) AudioManager::BonusCountdown(timer, visibleTime, transform()->position());
    Image* image = ProgressImage.get();
    if (!image) return;
    image->fillAmount = prog;
    if (prog < kAlarmShare) image->color = alarmColor;
    // Tested second so that it wins: a prog of 0.1 passes both checks.
    if (prog < kFailShare) image->color = failColor;
}

void Perfect::OnTriggerEnter(Collider* other) {
    if (pickedup || !other || !other->gameObject()->CompareTag(Tags::PLAYER)) return;
    pickedup = true;
    PerfectPickedUp();
    // Cancelled before the new Invoke, which uses the same name and could otherwise be cancelled
    // with it.
    CancelInvoke("DestroyPickup");
    Invoke("DestroyPickup", &Perfect::DestroyPickup, kPickedUpDestroyDelay);
}

void Perfect::PerfectPickedUp() {
    AudioManager::PlayAt(GameSound::BonusTaken, transform()->position());
    const int coins = GameplayConfiguration::instance()->PerfectAdditionalCoins;
    const glm::vec3 center = transform()->position();
    GUIGameplayController* gui = GUIGameplayController::instance();
    for (int i = 0; i < coins; ++i) {
        const float rx = Random::Range(-1.0f, 1.0f);
        const float rz = Random::Range(-1.0f, 1.0f);
        // Coin 0 gets no delay, coin 5 gets 0.15 s.
        gui->AddCoinOnPositionWithDelay(center + glm::vec3(rx, 0.0f, rz), static_cast<float>(i) * kCoinDelayStep);
    }
}

void Perfect::DestroyPickup() { GameObject::Destroy(gameObject()); }

Perfect* AddPerfectPickup(GameObject* root, Image* progressImage) {
    auto* perfect = root->AddComponent<Perfect>();
    perfect->ProgressImage = progressImage;
    return perfect;
}

}  // namespace tt
