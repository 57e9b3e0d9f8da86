#pragma once
// Castle is the player's base in a level: it holds the hit points and shows them in a bar, puts
// the starting soldiers into its own tower, produces more during play, shows a few soldier
// figures around itself and loses hit points while enemies attack it. At 0 hit points the level
// is lost.
//
// What must stay true:
// - unitsCreated counts the starting soldiers too and never passes MaxNumberOfCreatedUntis
//   through production; soldiers sent away do not give production back.
// - numberOfAttackers and playerUnitsVisibleCount never go below 0; the shown figures are
//   always the first playerUnitsVisibleCount entries of PlayerUnitsHolder.
// - Production and damage run only between entering Gameplay and leaving it; once play has
//   ended they never start again for this level.
#include <memory>
#include <string_view>
#include <vector>

#include "core/game_state.h"
#include "core/state_listener.h"
#include "platform/engine/game_object.h"

namespace tt {

class Animator;
class CanvasGroup;
class Image;
class MeshRenderer;
class Tower;
struct Material;

class Castle : public Component {
public:
    // Current hit points, 0 .. MaxHP.
    int HP = 0;
    // Hit points at the start of the level, from the castle upgrade.
    float MaxHP = 0.0f;
    // Fill of the hit-point bar; its fill amount shows HP / MaxHP.
    Ref<Image> HPFillImage;
    // The castle's own tower (type TowerCastle): the first Tower among the castle's children.
    Ref<Tower> CastleTower;
    // Soldiers put into the castle tower at the level's first frame.
    int StartNumberOfUnits = 20;
    // The most soldiers the castle creates in a level, starting soldiers included.
    int MaxNumberOfCreatedUntis = 100;
    // Soldier figures around the castle in display order; all hidden at start.
    std::vector<Ref<GameObject>> PlayerUnitsHolder;
    // Particle effect switched on when play starts.
    Ref<GameObject> CircleParticleGO;
    // Door animation: enabled while at least one enemy attacks.
    Ref<Animator> DoorAnimator;
    // The castle mesh, which takes the level's tower material.
    Ref<MeshRenderer> castleMeshRenderer;

    // One more enemy attacks; the first one starts the damage at once.
    void AddAttacker();
    // One enemy stopped attacking (it died); the count never drops below 0.
    void RemoveAttacker();
    // Forgets every attacker; the door animator keeps its state.
    void RemoveAllAttackers();
    // Shows the next hidden figure, if any is left.
    void AddPlayerUnitVisuals();
    // Hides the last shown figure, if any is shown.
    void RemovePlayerUnitVisuals();
    // HP / MaxHP.
    float GetHPPercentage() const;
    void SetCastleMaterial(std::shared_ptr<Material> m);
    // The same with a material of the shared registry, by name (the level content's names).
    void SetCastleMaterial(std::string_view materialName);
    // Creates one soldier in the castle tower.
    void AddUnitToTower();
    // Takes HP and MaxHP from the castle upgrade again while the level waits for play (behind
    // the menu): an upgrade bought there counts in the level it is bought for. Once play has
    // started the level keeps the hit points it started with.
    void TakeUpgradedHealth();

    int NumberOfAttackers() const { return numberOfAttackers; }
    int UnitsCreated() const { return unitsCreated; }
    int PlayerUnitsVisibleCount() const { return playerUnitsVisibleCount; }
    float UnitProductionRate() const { return unitProductionRate; }
    CanvasGroup* HpCanvasGroup() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    // Hears "PostGameStateChange" while enabled.
    static const StateListener<Castle> kStateListener;
    void OnGameStatePostChange(GameState newState, GameState previousState);
    void FadeHpBar(float alpha);
    // One hit point off, with the bar and the light haptic.
    void LoseHitPoint();
    Sequence ProductUnits();
    Sequence GetDamage();

    // Fades the whole bar; added at creation to the parent object of HPFillImage, alpha 0.
    Ref<CanvasGroup> hpCanvasGroup;
    // Enemies attacking now; never below 0.
    int numberOfAttackers = 0;
    // Soldiers produced per second during play, fixed at the first frame.
    float unitProductionRate = 1.0f;
    // Soldiers created so far in this level, starting ones included.
    int unitsCreated = 0;
    // Figures shown: always the first ones of PlayerUnitsHolder.
    int playerUnitsVisibleCount = 0;
    // Play has started for this level (Gameplay was entered); the hit points are its own now.
    bool playStarted = false;
    // Play has ended for this level (PostGameplay or a game over); damage never starts again.
    bool playEnded = false;
};

}  // namespace tt
