#pragma once
// Tower: one tower of the level and the player's units inside it.
//
// The count is shown as up to TowerUnitsPerFloor figures on the roof (TowerTop) and, for every
// further full group, one floor slot under the roof. New slots always come in at the bottom, at
// the roof's starting position, and push the older slots up; the slot removed is always the
// lowest. Two fixed heights swap a pooled floor for a one-off top segment, and the floors above
// it come from the next floor pool.
//
// What must stay true, for a tower with visuals whose count, floors and figures started at 0:
//   NormalFloors.size() == (NumberOfUnitsInside - 1) / TowerUnitsPerFloor   (0 when empty)
//   figures shown       == 0 when empty, else (NumberOfUnitsInside - 1) % TowerUnitsPerFloor + 1
//
// A tower also sends its units to other towers: the hold send runs while the tower-wide flag
// sendingUnitsEnabled stays on; the drag-and-drop send sends at least TowerDragAndDropUnitCount
// units and more while its request stays on. Every send walks the path TowerManager finds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/game_object.h"

namespace tt {

class Animator;
class BezierPathComponent;
class Castle;
class LineRenderer;
class Tower;
class TowerAttack;
class TowerHighlight;
class TowerInputColliderSize;
class TowerTop;
struct Material;

enum class TowerType : int32_t {
    TowerCastle = 0,  // the castle's own tower; behaviour tells only this one apart
    TowerArchers = 1,
    TowerCanon = 2,
};

// One drag-and-drop send: shared by the sender's list and the sequence that runs it.
struct SendingRequest {
    // The receiving tower.
    Ref<Tower> SendToTower;
    // While true the send goes on past its minimum count.
    bool continueSending = true;
};

class Tower : public Component {
public:
    // The animator trigger fired when the tower starts sending.
    static constexpr const char* t_Bounce = "Bounce";

    // Set in the level content; only TowerCastle is told apart.
    tt::TowerType TowerType = tt::TowerType::TowerArchers;
    // Units inside now; never below 0. Changed only by AddUnit and RemoveUnit.
    int NumberOfUnitsInside = 0;
    // Parent of the floors; absent: the tower counts units without floors or roof figures.
    Ref<Transform> TowerVisualsTR;
    // The roof with its figures.
    Ref<tt::TowerTop> TowerTop;
    // Floor slots in the order they were added: entry 0 is the highest (under the roof), the
    // last the lowest. A pooled floor and a top segment count the same.
    std::vector<Ref<GameObject>> NormalFloors;
    // Selection highlight switched by the drag inputs.
    Ref<GameObject> TowerSelectedGO;
    // The halo round the foot that shows what a drag can do with the tower (tower_highlight.h);
    // may be absent.
    Ref<TowerHighlight> Highlight;
    // Template of the send line (its object carries a LineRenderer and a LineUpdater).
    std::string line;
    // The tap-and-hold input components among the children, found by class name at creation;
    // only the one the input type needs survives SetupTowerInput.
    Ref<Component> towerInputWithAnimatedRange;
    Ref<Component> towerInputGetFromAll;
    // The touch object below; found at creation, inactive ones included.
    Ref<TowerInputColliderSize> towerInputColliderSize;
    // The hold-send flag, shared by every hold send of this tower.
    bool sendingUnitsEnabled = false;
    // Drag-and-drop sends that have not finished; each leaves the list when its loop ends.
    std::vector<std::shared_ptr<SendingRequest>> allSendingRequests;
    // The first animator on the tower or its children; may be absent.
    Ref<Animator> towerAnimator;
    // The first tower attack among the children; may be absent.
    Ref<TowerAttack> towerAttack;
    // Only for a TowerCastle tower: the castle above it.
    Ref<Castle> castle;

    // ---- units and floors ----
    void AddUnit();
    // Does nothing on an empty tower.
    void RemoveUnit();
    // floorHeight x (floor slots + 1).
    float TowerHeight() const;
    // The touch object's recorded height (0 without a touch object).
    float GetTowerHeight() const;
    // 0 below FirstSegmentHeight, 1 below SecondSegmentHeight, else 2 (strict tests).
    int GetCurrentPoolIndex() const;
    // 0 up to FirstSegmentHeight, 1 up to SecondSegmentHeight, else 2 (inclusive tests).
    int GetCurrentSegmentIndex() const;
    void AddFloor();
    void RemoveFloor();
    void UpdateFloorHeights(glm::vec3 offset);
    bool TrySpawnTopSegmentElement(glm::vec3 position, glm::quat rotation);
    bool TryDespawnTopSegment();
    // The world position of the roof at creation, where every new slot is placed.
    glm::vec3 SpawnPosition() const { return spawnPosition; }

    // ---- sending ----
    void StartSendingUnits(Tower* tower);
    void StopSendingUnits();
    void StartSendingUnitsDragAndDrop(Tower* tower);
    void StopSendingUnitsDragAndDrop();
    Sequence SendUnitsToTower(Ref<Tower> tower);
    Sequence SendUnitsToTowerDragAndDrop(Ref<Tower> tower, std::shared_ptr<SendingRequest> request);
    void SendUnit(BezierPathComponent* path, bool normalPathDirection, Tower* tower, float additionalSpeed);
    LineRenderer* CreateLineRenderer(BezierPathComponent* path);
    void SetupTowerInput();
    // Seconds between units of a drag-and-drop send at a unit-speed level: SendUnitDelay at
    // level 0 down to half of it from level 100 on (the raw level, no upgrade cap).
    static float DragAndDropUnitDelay(int unitSpeedUpgradeLevel);

    // Stops the tower's shooting, if it has a tower attack.
    void StopShooting();

    // The current level's tower material, which every floor slot and roof takes; nullptr when no
    // level is loaded or it names none.
    static std::shared_ptr<Material> LevelTowerMaterial();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider* other) override;

private:
    void ApplyTowerMaterial(GameObject* slot) const;
    void MoveRoof(glm::vec3 offset);
    void AfterFloorChange();

    // The roof's world position at creation; stays at the origin for a castle tower.
    glm::vec3 spawnPosition{0.0f};
};

}  // namespace tt
