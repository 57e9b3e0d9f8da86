/*
 * Turns a press on a tower into a request to the tower manager to start sending, and the lift into
 * a broadcast stop.
 */
#include "input/tower_input_get_from_all.h"

#include "core/message.h"
#include "core/messenger.h"
#include "platform/engine/log.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"

namespace tt {

void TowerInputGetFromAll::Awake() { tower = GetComponentInParent<Tower>(); }

void TowerInputGetFromAll::OnMouseDown() {
    isMouseDown = true;
    // Without a manager the press is still recorded.
    if (TowerManager* manager = TowerManager::instance()) manager->StartSendingFromTowers(this);
}

void TowerInputGetFromAll::OnMouseUp() {
    isMouseDown = false;
    Messenger<>::Broadcast(Message::OnStopSendingUnits);
    Log::Info("OnStopSendingUnits");
}

}  // namespace tt
