/*
 * Keeps a tower's floors and roof in step with its unit count and streams its units to other
 * towers. AddUnit and RemoveUnit change the count, derive the number of floors from it, call
 * AddFloor or RemoveFloor when that number changes, and then let the tower attack recompute its
 * fire rate. Both kinds of send are sequences that release one unit per delay and put a pooled
 * unit on the path to the target. They end through flags read between waits: one bool for hold
 * sends, one request object for each drag-and-drop send. Awake has to run before the first floor
 * is added, because it records where new slots appear.
 */
#include "towers/tower.h"

#include <algorithm>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/pool_manager.h"
#include "core/scene_constants.h"
#include "economy/upgrade_manager.h"
#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/engine/log.h"
#include "platform/engine/templates.h"
#include "platform/path/bezier_path.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "platform/pool/object_pool.h"
#include "services/audio_manager.h"
#include "services/haptics_manager.h"
#include "services/level_stats_recorder.h"
#include "towers/castle.h"
#include "towers/line_updater.h"
#include "towers/tower_attack.h"
#include "towers/tower_input_collider_size.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"
#include "towers/tower_top.h"
#include "units/player_unit.h"

namespace tt {
namespace {

constexpr glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
// Sent units appear far away; their first movement step puts them on the path.
constexpr glm::vec3 kUnitSpawnPosition{10000.0f, 10000.0f, 10000.0f};
// Send lines lie just above the ground.
constexpr float kLineHeight = 0.035f;

bool IsDragInput(InputType type) { return type == InputType::DragAndHold_State || type == InputType::DragAndRelease; }

float FloorHeight() { return AssetsConfiguration::instance()->floorHeight; }
int UnitsPerFloor() { return GameplayConfiguration::instance()->TowerUnitsPerFloor; }

// The first component of the named class on the object or its active children.
Component* FindActiveChildComponent(GameObject* root, std::string_view typeName) {
    for (Component* c : root->GetComponentsInChildren<Component>(false))
        if (c->TypeName() == typeName) return c;
    return nullptr;
}

void DestroyComponent(Ref<Component>& c) {
    if (c) GameObject::Destroy(c.get());
}

}  // namespace

// ---- creation and events ---------------------------------------------------------------------

void Tower::Awake() {
    // The search includes inactive objects, since the touch object may be switched off until the
    // drag branch below turns it on.
    towerInputColliderSize = GetComponentInChildren<TowerInputColliderSize>(true);
    towerAnimator = GetComponentInChildren<Animator>();
    towerAttack = GetComponentInChildren<TowerAttack>();
    if (TowerType != tt::TowerType::TowerCastle) {
        // Has to be read while the roof is at its starting height: AddFloor places each new slot
        // at this point, and every floor added later lifts the roof away from it.
        if (TowerTop) spawnPosition = TowerTop->transform()->position();
    } else {
        castle = GetComponentInParent<Castle>();
        if (IsDragInput(GameplayConfiguration::instance()->InputType) && towerInputColliderSize)
            towerInputColliderSize->gameObject()->SetActive(true);
    }
    SetupTowerInput();
}

void Tower::OnEnable() {
    // The stop messages are broadcasts, so they reach each listening tower and not one chosen
    // sender. OnDisable has to remove the same pairs of message and method.
    Messenger<>::AddListener(Message::OnStopSendingUnits, this, &Tower::StopSendingUnits);
    Messenger<>::AddListener(Message::OnStopSendingUnitsDragAndDrop, this, &Tower::StopSendingUnitsDragAndDrop);
}

void Tower::OnDisable() {
    Messenger<>::RemoveListener(Message::OnStopSendingUnits, this, &Tower::StopSendingUnits);
    Messenger<>::RemoveListener(Message::OnStopSendingUnitsDragAndDrop, this, &Tower::StopSendingUnitsDragAndDrop);
}

// The lookups see active children only, so either reference can be null, which DestroyComponent
// accepts. Each tap-and-hold mode removes the other mode's component, and the drag modes remove
// both.
void Tower::SetupTowerInput() {
    towerInputWithAnimatedRange = FindActiveChildComponent(gameObject(), "TowerInputWithAnimatedRange");
    towerInputGetFromAll = FindActiveChildComponent(gameObject(), "TowerInputGetFromAll");
    switch (GameplayConfiguration::instance()->InputType) {
        case InputType::TapAndHold_CircleRange: DestroyComponent(towerInputGetFromAll); break;
        case InputType::TapAndHold_GetFromAllTowers: DestroyComponent(towerInputWithAnimatedRange); break;
        case InputType::DragAndHold_State:
        case InputType::DragAndRelease:
            DestroyComponent(towerInputWithAnimatedRange);
            DestroyComponent(towerInputGetFromAll);
            break;
    }
}

// The growing range of a pressed tower pulls units from every tower it reaches.
void Tower::OnTriggerEnter(Collider* other) {
    if (GameplayConfiguration::instance()->GameType != GameType::Classic) return;
    if (!other->gameObject()->CompareTag(Tags::TOWER_GET_UNITS_TRIGGER)) return;
    // This tower is the sender and the pressed one the receiver. A range that touches its own
    // tower gives presser == this and is ignored.
    Tower* presser = other->GetComponentInParent<Tower>();
    if (presser && presser != this) StartSendingUnits(presser);
}

void Tower::StopShooting() {
    // This lasts only until the next unit change: UpdateFireParameters switches shooting on again
    // if units are still inside.
    if (towerAttack) towerAttack->IsShooting = false;
}

// ---- units -----------------------------------------------------------------------------------

void Tower::AddUnit() {
    NumberOfUnitsInside += 1;
    if (castle) castle->AddPlayerUnitVisuals();
    if (TowerVisualsTR) {
        // Integer division counts the full groups below the roof, so the newest group stays on the
        // roof as figures. With 5 units per floor, 5 units give 4 / 5 = 0 floors and the sixth
        // gives 5 / 5 = 1. One call adds at most one floor, so units have to be added one by one.
        const int groups = (NumberOfUnitsInside - 1) / UnitsPerFloor();
        if (static_cast<int>(NormalFloors.size()) < groups) AddFloor();
        if (TowerTop) TowerTop->AddUnitPrefab();
    }
    if (towerAttack) towerAttack->UpdateFireParameters();
}

void Tower::RemoveUnit() {
    if (NumberOfUnitsInside <= 0) return;
    NumberOfUnitsInside -= 1;
    if (TowerVisualsTR) {
        // Taken before any floor goes, so the roof is told how many slots stood while the leaving
        // unit was still inside. With 5 units per floor, going from 6 to 5 units passes 1; then 4
        // / 5 = 0 is below 1 and the floor is removed.
        const int slots = static_cast<int>(NormalFloors.size());
        if (TowerTop) TowerTop->RemoveUnitPrefab(slots);
        // Truncates toward zero: an empty tower needs no slot.
        if ((NumberOfUnitsInside - 1) / UnitsPerFloor() < slots) RemoveFloor();
    }
    if (towerAttack) towerAttack->UpdateFireParameters();
    if (TowerType == tt::TowerType::TowerCastle && castle) castle->RemovePlayerUnitVisuals();
}

// AddFloor reads this before its slot is listed and RemoveFloor's pool lookup reads it after the
// slot is gone, so both get the same height for the same slot. With a floor height of 0.5, two
// slots give 0.5 x 3 = 1.5.
float Tower::TowerHeight() const { return FloorHeight() * static_cast<float>(NormalFloors.size() + 1); }

float Tower::GetTowerHeight() const { return towerInputColliderSize ? towerInputColliderSize->towerHeight : 0.0f; }

int Tower::GetCurrentPoolIndex() const {
    const GameplayConfiguration* cfg = GameplayConfiguration::instance();
    const float h = TowerHeight();
    // At exactly FirstSegmentHeight this gives 1 while GetCurrentSegmentIndex gives 0. The slot
    // about to be added there belongs to the next band, but the tower as it stands still counts as
    // the lower segment when a shot picks its particle.
    if (h < cfg->FirstSegmentHeight) return 0;
    if (h < cfg->SecondSegmentHeight) return 1;
    return 2;
}

int Tower::GetCurrentSegmentIndex() const {
    const GameplayConfiguration* cfg = GameplayConfiguration::instance();
    const float h = TowerHeight();
    if (h <= cfg->FirstSegmentHeight) return 0;
    if (h <= cfg->SecondSegmentHeight) return 1;
    return 2;
}

// ---- floors ----------------------------------------------------------------------------------

void Tower::AddFloor() {
    // The roof and the older slots rise before the new slot joins NormalFloors. In the other order
    // the new slot would be shifted too and leave a gap at the bottom.
    const glm::vec3 offset = kUp * FloorHeight();
    MoveRoof(offset);
    UpdateFloorHeights(offset);
    // False also covers a segment template that yields no object; a pooled floor then fills the
    // slot.
    if (!TrySpawnTopSegmentElement(spawnPosition, kIdentity)) {
        const int band = GetCurrentPoolIndex();
        ObjectPool* pool = PoolManager::instance()->FloorPool(band);
        GameObject* floor = pool ? pool->Spawn(spawnPosition, kIdentity, TowerVisualsTR.get()) : nullptr;
        if (floor) {
            ApplyTowerMaterial(floor);
            NormalFloors.emplace_back(floor);
        } else {
            Log::Warning("No tower floor from pool " + std::to_string(band) + " for " + gameObject()->name);
        }
    }
    AudioManager::PlayAt(GameSound::FloorAdded, transform()->position());
    AfterFloorChange();
}

void Tower::RemoveFloor() {
    // TryDespawnTopSegment takes NormalFloors.back() without a check of its own, so an empty list
    // has to stop here.
    if (NormalFloors.empty()) return;
    if (!TryDespawnTopSegment()) {
        Ref<GameObject> lowest = NormalFloors.back();
        NormalFloors.pop_back();
        // The band of the height without that slot is the band it was spawned in.
        ObjectPool* pool = PoolManager::instance()->FloorPool(GetCurrentPoolIndex());
        if (pool && lowest) pool->Despawn(lowest.get());
    }
    // The lowest slot has already left the list, so only the remaining ones come down, and the new
    // lowest lands on the starting position.
    const glm::vec3 offset = -kUp * FloorHeight();
    MoveRoof(offset);
    UpdateFloorHeights(offset);
    AfterFloorChange();
}

// Moves the listed slots in world space. An entry whose object is gone is skipped but still counts
// toward the tower's height.
void Tower::UpdateFloorHeights(glm::vec3 offset) {
    for (const Ref<GameObject>& slot : NormalFloors)
        if (slot) slot->transform()->set_position(slot->transform()->position() + offset);
}

// The exact float comparisons are intended: a floor height that does not divide the segment
// heights never places a segment, and floors still switch bands there.
bool Tower::TrySpawnTopSegmentElement(glm::vec3 position, glm::quat rotation) {
    const GameplayConfiguration* cfg = GameplayConfiguration::instance();
    const float h = TowerHeight();
    const AssetsConfiguration* assets = AssetsConfiguration::instance();
    const std::string* segment = nullptr;
    // The height here excludes the slot being added. With a floor height of 0.5 and
    // FirstSegmentHeight 1.5, two slots give 1.5, so the third slot becomes the segment.
    if (h == cfg->FirstSegmentHeight) segment = &assets->TopSegmentTwo;
    else if (h == cfg->SecondSegmentHeight) segment = &assets->TopSegmentThree;
    else return false;
    GameObject* piece = Templates::Instantiate(*segment, position, rotation, TowerVisualsTR.get());
    if (!piece) return false;
    NormalFloors.emplace_back(piece);
    ApplyTowerMaterial(piece);
    return true;
}

bool Tower::TryDespawnTopSegment() {
    const GameplayConfiguration* cfg = GameplayConfiguration::instance();
    const float fh = FloorHeight();
    const float h = TowerHeight();
    // The slot to be removed is still counted, so this test lies one floor above the one used for
    // placing: a segment placed at 1.5 is the lowest slot when the height is 2.0. The two tests
    // have to change together. Segments are destroyed, while ordinary floors go back to their
    // pool.
    if (h != cfg->FirstSegmentHeight + fh && h != cfg->SecondSegmentHeight + fh) return false;
    Ref<GameObject> piece = NormalFloors.back();
    NormalFloors.pop_back();
    if (piece) GameObject::Destroy(piece.get());
    return true;
}

void Tower::MoveRoof(glm::vec3 offset) {
    if (!TowerTop) return;
    Transform* roof = TowerTop->transform();
    roof->set_position(roof->position() + offset);
}

// Called once NormalFloors has its new size, so the touch collider is refreshed against the
// finished change.
void Tower::AfterFloorChange() {
    if (towerInputColliderSize) towerInputColliderSize->UpdateTouchCollider();
    if (HapticsManager::instance) HapticsManager::instance->TriggerMediumImpact();
}

std::shared_ptr<Material> Tower::LevelTowerMaterial() {
    LevelManager* level = GameManager::instance()->currentLevelManager.get();
    if (!level || level->TowerMaterial.empty()) return nullptr;
    return Materials::Get(level->TowerMaterial);
}

// Only the first mesh renderer found, active or not, gets the material. Without a level material
// the piece keeps its own.
void Tower::ApplyTowerMaterial(GameObject* slot) const {
    std::shared_ptr<Material> m = LevelTowerMaterial();
    if (!m) return;
    if (MeshRenderer* mr = slot->GetComponentInChildren<MeshRenderer>(true)) mr->set_sharedMaterial(m);
}

// ---- sending ---------------------------------------------------------------------------------

float Tower::DragAndDropUnitDelay(int unitSpeedUpgradeLevel) {
    const float base = GameplayConfiguration::instance()->SendUnitDelay;
    // Linear blend from the full delay to half of it, with levels outside 0 to 100 clamped. With
    // SendUnitDelay 0.2, level 50 gives t = 0.5 and 0.2 + (0.1 - 0.2) x 0.5 = 0.15 seconds.
    const float t = std::clamp(static_cast<float>(unitSpeedUpgradeLevel) / 100.0f, 0.0f, 1.0f);
    return base + (base * 0.5f - base) * t;
}

void Tower::StartSendingUnits(Tower* tower) {
    if (NumberOfUnitsInside <= 0 || tower == this || !tower) return;
    // Set before StartSequence, because the first step runs inside that call and would end at once
    // on a false flag.
    sendingUnitsEnabled = true;
    if (towerAnimator) towerAnimator->SetTrigger(t_Bounce);
    AudioManager::PlayAlong(GameSound::SendWhoosh, transform()->position(), tower->transform()->position());
    StartSequence(SendUnitsToTower(tower));
}

// A running send notices this only at its next loop test, after the current delay.
void Tower::StopSendingUnits() { sendingUnitsEnabled = false; }

void Tower::StartSendingUnitsDragAndDrop(Tower* tower) {
    if (NumberOfUnitsInside <= 0 || tower == this || !tower) return;
    if (towerAnimator) towerAnimator->SetTrigger(t_Bounce);
    AudioManager::PlayAlong(GameSound::SendWhoosh, transform()->position(), tower->transform()->position());
    // Runs before the new request exists, so only older sends are told to stop. While units last
    // they still finish their minimum: with TowerDragAndDropUnitCount 5, a send at 3 units goes on
    // to 5 and one at 7 ends after its current delay. Old and new sends can therefore overlap.
    StopSendingUnitsDragAndDrop();
    auto request = std::make_shared<SendingRequest>();
    // The first step runs now, before the request is listed: a send without a path ends at once
    // and its request stays listed, switched off by the next stop.
    StartSequence(SendUnitsToTowerDragAndDrop(tower, request));
    request->SendToTower = tower;
    allSendingRequests.push_back(std::move(request));
}

void Tower::StopSendingUnitsDragAndDrop() {
    for (const auto& request : allSendingRequests) request->continueSending = false;
}

Sequence Tower::SendUnitsToTower(Ref<Tower> tower) {
    Log::Info("SendUnitsToTower FROM: " + gameObject()->name + " TO: " + tower->gameObject()->name);
    // The raw towerPath is used only before the first wait; what the loop needs later is kept as a
    // Ref or a value. Delay and speed bonus are read once, so an upgrade bought during the send
    // does not affect it.
    TowerPath* towerPath = TowerManager::instance()->GetPath(this, tower.get());
    if (!towerPath) co_return;
    const Ref<BezierPathComponent> path = towerPath->Path;
    const bool normalPathDirection = towerPath->IsNormalDirectionFrom(this);
    const float unitDelay = GameplayConfiguration::instance()->SendUnitDelay;
    const float speedBonus = UpgradeManager::instance()->GetUnitSpeedMult();
    // Keeps running on an empty tower while the flag is on, and sends units that arrive.
    while (sendingUnitsEnabled) {
        if (NumberOfUnitsInside > 0) {
            SendUnit(path.get(), normalPathDirection, tower.get(), speedBonus);
            RemoveUnit();
        }
        co_await Wait::Seconds(unitDelay);
    }
}

// Releases units, takes its request off the list, then keeps the line visible until the last unit
// has had time to arrive. The request is held by value, so it stays alive across the waits whether
// or not the list still has it.
Sequence Tower::SendUnitsToTowerDragAndDrop(Ref<Tower> tower, std::shared_ptr<SendingRequest> request) {
    Log::Info("SendUnitsToTower FROM: " + gameObject()->name + " TO: " + tower->gameObject()->name);
    TowerPath* towerPath = TowerManager::instance()->GetPath(this, tower.get());
    if (!towerPath) co_return;
    const Ref<BezierPathComponent> path = towerPath->Path;
    const GameplayConfiguration* cfg = GameplayConfiguration::instance();
    Ref<LineRenderer> sendLine;
    // With paths switched off, no path component or no line from the template, sendLine stays null
    // and the send runs without a line.
    if (cfg->enablePaths && path) sendLine = CreateLineRenderer(path.get());
    const bool normalPathDirection = towerPath->IsNormalDirectionFrom(this);
    // The line's points follow the path's own order whichever end sends, so a send against that
    // order has to tell the updater.
    if (!normalPathDirection && sendLine)
        if (LineUpdater* updater = sendLine->GetComponent<LineUpdater>()) updater->isForward = false;
    const float unitDelay = DragAndDropUnitDelay(GameManager::instance()->Progress.UnitSpeedUpgradeLevel);
    int unitsSent = 0;
    const float speedBonus = UpgradeManager::instance()->GetUnitSpeedMult();
    const float pathLength = path ? path->path().Length() : 0.0f;
    // Walking time plus one delay as a margin. A path of length 12 at speed 3 + 1 with a delay of
    // 0.2 gives 3.2 seconds.
    const float movementTime = pathLength / (cfg->BaseUnitSpeed + speedBonus) + cfg->SendUnitDelay;
    // The minimum holds even after a stop, and the request carries the send beyond it. An empty
    // tower ends the send at once, even below the minimum, whereas a hold send waits for new
    // units.
    while (unitsSent < cfg->TowerDragAndDropUnitCount || request->continueSending) {
        if (NumberOfUnitsInside <= 0) break;
        SendUnit(path.get(), normalPathDirection, tower.get(), speedBonus);
        RemoveUnit();
        unitsSent += 1;
        co_await Wait::Seconds(unitDelay);
    }
    // Done before the line's wait, so a send that has only its line left is no longer listed.
    std::erase(allSendingRequests, request);
    if (!sendLine) co_return;
    // The line outlasts the walk of the last unit sent.
    co_await Wait::Seconds(movementTime);
    // Tested again because the line's object may have been destroyed during the wait.
    if (sendLine) GameObject::Destroy(sendLine->gameObject());
}

void Tower::SendUnit(BezierPathComponent* path, bool normalPathDirection, Tower* tower, float additionalSpeed) {
    ObjectPool* pool = PoolManager::instance()->PlayerUnitPool.get();
    if (!pool) {
        Log::Warning("No PlayerUnitPool in PoolManager");
        return;
    }
    GameObject* unit = pool->Spawn(kUnitSpawnPosition, kIdentity, nullptr);
    PlayerUnit* playerUnit = unit ? unit->GetComponent<PlayerUnit>() : nullptr;
    if (!playerUnit) return;
    // Recorded only once a usable unit is in hand, so a failed spawn does not count as a sent
    // soldier.
    LevelStatsRecorder::SoldierSent();
    // The destination is set first, so it is already known when SetPathAndGo starts the walk.
    playerUnit->SetDestinationTower(tower);
    playerUnit->SetPathAndGo(path, normalPathDirection, additionalSpeed);
}

LineRenderer* Tower::CreateLineRenderer(BezierPathComponent* path) {
    GameObject* lineObject =
        Templates::Instantiate(line, transform()->position(), EulerDegreesZXY(90.0f, 90.0f, 0.0f), transform());
    // The path keeps the new heights: later lines and walks along it lie at the line's height.
    BezierPath& bezier = path->path();
    // Has to precede LocalPoints, or the line would be drawn at the path's old heights. It takes
    // effect even if no line object was created.
    bezier.SetLocalHeights(kLineHeight);
    LineRenderer* lineRenderer = lineObject ? lineObject->GetComponent<LineRenderer>() : nullptr;
    if (!lineRenderer) return nullptr;
    lineRenderer->SetPositions(bezier.LocalPoints());
    return lineRenderer;
}

}  // namespace tt
