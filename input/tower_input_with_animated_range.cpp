/*
 * Grows a trigger zone around a tower while it is pressed. The press starts a sequence that
 * rescales the zone frame by frame; the lift stops it, broadcasts the stop and puts the zone back
 * to its minimum size, inactive. Both sides share `isMouseDown`, which the sequence checks before
 * each step.
 */
#include "input/tower_input_with_animated_range.h"

#include <algorithm>

#include "core/configuration.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/scene_constants.h"
#include "input/tower_input_get_from_all.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/physics/collider.h"
#include "towers/tower.h"

namespace tt {

void TowerInputWithAnimatedRange::Awake() { tower = GetComponentInParent<Tower>(); }

void TowerInputWithAnimatedRange::OnMouseDown() {
    // Set before the sequence starts, because its loop ends at once when the flag is false.
    isMouseDown = true;
    rangeSequence = StartSequence(TowerCircleRangeAnimator());
}

void TowerInputWithAnimatedRange::OnMouseUp() {
    isMouseDown = false;
    StopSequence(rangeSequence);
    Messenger<>::Broadcast(Message::OnStopSendingUnits);
    Log::Info("OnStopSendingUnits");
    SetZoneScale(GameplayConfiguration::instance()->TowerInputMinRange);
    if (Transform* zone = towerInputTrigger.get()) zone->gameObject()->SetActive(false);
}

Sequence TowerInputWithAnimatedRange::TowerCircleRangeAnimator() {
    const GameplayConfiguration* config = GameplayConfiguration::instance();
    float timer = 0.0f;
    const float maxTime = config->TowerInputMaxAnimTime;
    SetZoneScale(config->TowerInputMinRange);
    if (Transform* zone = towerInputTrigger.get()) zone->gameObject()->SetActive(true);
    // A configured time of 0 skips the loop, so the division below is never reached with it. Once
    // the time is up the zone keeps its last size and stays active until the lift.
    while (timer < maxTime && isMouseDown) {
        timer += static_cast<float>(Time::deltaTime());
        // The clamp keeps the size within the range even if the curve overshoots: from 1 to 5, a
        // curve value of 0.5 gives 3, and 1.2 gives 5.
        const float s = std::clamp(config->TowerInputAnimCurve.Evaluate(timer / maxTime), 0.0f, 1.0f);
        SetZoneScale(config->TowerInputMinRange + (config->TowerInputMaxRange - config->TowerInputMinRange) * s);
        co_await Wait::NextFrame();
    }
}

void TowerInputWithAnimatedRange::SetZoneScale(float size) {
    if (Transform* zone = towerInputTrigger.get()) zone->set_localScale(glm::vec3(size));
}

void AddTowerTapInputs(GameObject* touchObject) {
    GameObject* zone = GameObject::Create("InputRange");
    zone->tag = Tags::TOWER_GET_UNITS_TRIGGER;
    zone->layer = Layers::TOWER_INT;
    auto* sphere = zone->AddComponent<SphereCollider>();
    sphere->set_isTrigger(true);
    sphere->set_radius(1.0f);
    zone->transform()->set_localScale(glm::vec3(GameplayConfiguration::instance()->TowerInputMinRange));
    // Switched off before it is placed, so it does not act as a trigger until a press activates
    // it.
    zone->SetActive(false);
    // Placed in a live tower the zone goes live with its place; in a template it goes live
    // with the tower.
    if (touchObject->isLive()) Engine::MakeLive(zone, touchObject->transform());
    else zone->transform()->SetParent(touchObject->transform(), false);
    touchObject->AddComponent<TowerInputWithAnimatedRange>()->towerInputTrigger = zone->transform();
    touchObject->AddComponent<TowerInputGetFromAll>();
}

}  // namespace tt
