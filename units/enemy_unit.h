#pragma once
// EnemyUnit is one enemy soldier: its hit points, its death, its attack on the castle and the
// towers that have it in range. Its walk and animations are its UnitMovement's (isEnemyUnit set).
// It is created and destroyed by the level's spawner, never pooled.
//
// What must stay true: a death happens once; an attacker's death lowers the castle's attacker
// count exactly once; a dead enemy never starts attacking and no tower keeps aiming at it.
#include <vector>

#include "platform/engine/game_object.h"

namespace tt {

class BezierPathComponent;
class SkinnedMeshRenderer;
class TowerAttack;
class UnitMovement;

// The outline drawn round an enemy's body mesh; switched off for black enemies.
class EnemyOutline : public Component {
public:
    float width = 0.03f;  // outline thickness in world units, drawn while the component is enabled
};

class EnemyUnit : public Component {
public:
    // Hit points left; a hit that brings them to 0 or below kills.
    float hp = 10.0f;
    // Height of the figure; towers aim at a random height between 0 and this.
    float unitHeight = 1.6f;
    // Set once, by the first death.
    bool IsDead = false;
    // Counted among the castle's attackers; stays true after death.
    bool IsAttacking = false;
    // The body mesh; its object carries the outline. Set in the template.
    Ref<SkinnedMeshRenderer> SkinMR;
    // The hips bone, where arriving projectiles stick. Set in the template.
    Ref<Transform> HipsTR;

    // Walks `path` with the template's speed and this enemy's lane.
    void SetPathAndGo(Ref<BezierPathComponent> path);
    // Takes `v` damage; dies when hp falls to 0 or below. Later hits only lower hp.
    void OnHit(float v);
    void Die();
    // The enemy reached the attack zone alive: the castle counts one more attacker.
    void StartAttacking();
    // A tower's range now holds this enemy (the same tower may be listed twice).
    void AddTowerAttck(TowerAttack* towerAttack);
    // Removes the first entry of `towerAttack`, if any.
    void RemoveeTowerAttck(TowerAttack* towerAttack);

    const std::vector<Ref<TowerAttack>>& TowerAttacks() const { return towerAttacks; }

    void Awake() override;
    void OnEnable() override;

private:
    void ApplyBlackLook();
    void DropCoin();

    // Movement and animations of the same object.
    Ref<tt::UnitMovement> unitMovement;
    // Towers whose range holds this enemy; a new empty list on each enable.
    std::vector<Ref<TowerAttack>> towerAttacks;
    // Towers whose ranges overlap on a path, for the list's first storage.
    static constexpr size_t kTowersInRangeGuess = 4;
};

}  // namespace tt
