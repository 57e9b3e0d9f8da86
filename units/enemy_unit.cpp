/*
 * Takes an enemy from its first step to its death and tells the castle, the towers and the spawner
 * about each change. SetPathAndGo hands the route to the movement component; StartAttacking
 * registers the enemy with the castle; OnHit lowers hp and leads into Die. Die undoes those
 * registrations, plays the effects, and passes the enemy to the spawner last.
 */
#include "units/enemy_unit.h"

#include "core/config_assets.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "economy/upgrade_manager.h"
#include "platform/anim/renderers.h"
#include "platform/ui/canvas.h"
#include "services/audio_manager.h"
#include "services/haptics_manager.h"
#include "services/level_stats_recorder.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_attack.h"
#include "ui/gui_gameplay_controller.h"
#include "units/enemy_spawner.h"
#include "units/unit_movement.h"

namespace tt {

namespace {
LevelManager* CurrentLevel() { return GameManager::instance()->currentLevelManager.get(); }
}  // namespace

void EnemyUnit::Awake() {
    unitMovement = GetComponent<UnitMovement>();
    if (AssetsConfiguration::instance()->UseBlackEnemies) ApplyBlackLook();
}

void EnemyUnit::ApplyBlackLook() {
    SkinnedMeshRenderer* skin = SkinMR.get();
    if (!skin) return;
    if (EnemyOutline* outline = skin->GetComponent<EnemyOutline>()) outline->set_enabled(false);
    skin->set_material(Materials::Get(AssetsConfiguration::instance()->BlackMaterial));
}

void EnemyUnit::OnEnable() {
    towerAttacks.clear();
    // Room for the towers an enemy is usually in range of at once, made as it appears, so that
    // walking into a tower's range later allocates nothing.
    towerAttacks.reserve(kTowersInRangeGuess);
}

void EnemyUnit::SetPathAndGo(Ref<BezierPathComponent> path) {
    // Covers a call that comes before Awake has filled the reference.
    if (!unitMovement) unitMovement = GetComponent<UnitMovement>();
    UnitMovement* movement = unitMovement.get();
    if (!movement) return;
    // The path has to be set before the walk starts.
    movement->path = path;
    movement->StartWalking();
}

void EnemyUnit::OnHit(float v) {
    // With 10 hp, hits of 4 leave 6, 2 and then -2, and the third one kills. Further hits call Die
    // again, which returns at once.
    hp -= v;
    if (hp <= 0.0f) Die();
}

void EnemyUnit::Die() {
    if (IsDead) return;
    // Set before anything else is called, so a hit or callback arriving during the steps below
    // cannot count the death twice.
    IsDead = true;
    LevelManager* level = CurrentLevel();
    if (IsAttacking && level && level->Castle) level->Castle->RemoveAttacker();
    // A copy: a tower may answer by calling back into this list.
    const std::vector<Ref<TowerAttack>> seenBy = towerAttacks;
    for (const Ref<TowerAttack>& attack : seenBy)
        if (TowerAttack* a = attack.get()) a->RemoveEnemy(this);
    if (HapticsManager::instance) HapticsManager::instance->TriggerMediumImpact();
    LevelStatsRecorder::EnemyDefeated();
    AudioManager::PlayAt(GameSound::EnemyKilled, transform()->position());
    if (UnitMovement* movement = unitMovement.get()) movement->StartDieAnim();
    DropCoin();
    level = CurrentLevel();
    // Comes last because the spawner arranges the body's removal and may start the end of the
    // level. The body is not destroyed at once, so this object outlives the call.
    if (level && level->EnemySpawner) level->EnemySpawner->RemoveAndDestroyEnemyUnit(this);
}

void EnemyUnit::DropCoin() {
    if (!UpgradeManager::instance()->SpawnMoney()) return;
    if (GUIGameplayController* gui = GUIGameplayController::instance()) gui->AddCoinOnPosition(transform()->position());
}

void EnemyUnit::StartAttacking() {
    // Die reads this flag to take one attacker back. Each call adds an attacker, so call it once
    // per enemy.
    IsAttacking = true;
    AudioManager::PlayAt(GameSound::EnemyAtCastle, transform()->position());
    LevelManager* level = CurrentLevel();
    if (level && level->Castle) level->Castle->AddAttacker();
}

void EnemyUnit::AddTowerAttck(TowerAttack* towerAttack) { towerAttacks.emplace_back(towerAttack); }

void EnemyUnit::RemoveeTowerAttck(TowerAttack* towerAttack) {
    for (auto it = towerAttacks.begin(); it != towerAttacks.end(); ++it)
        if (it->get() == towerAttack) {
            // Only one entry goes, so a tower listed twice needs two removals. Returning at once
            // matters, as erasing invalidates the iterator.
            towerAttacks.erase(it);
            return;
        }
}

}  // namespace tt
