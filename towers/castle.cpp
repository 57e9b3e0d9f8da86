/*
 * Runs the castle's part of a level from two timed loops, production and damage, which share HP
 * and the counters with the other methods. Entering Gameplay starts ProductUnits, while GetDamage
 * starts when the attacker count rises to 1 before play has ended. Both loops read the shared
 * members again after each wait, so a changed count takes effect at the next step. At 0 hit points
 * the damage loop reports the loss to GameManager, and the states that end play stop both loops.
 */
#include "towers/castle.h"

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/state_listener.h"
#include "economy/upgrade_manager.h"
#include "platform/anim/animator.h"
#include "platform/anim/renderers.h"
#include "platform/engine/log.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "services/audio_manager.h"
#include "services/haptics_manager.h"
#include "towers/tower.h"

namespace tt {

namespace {
constexpr float kHpBarFadeSeconds = 0.2f;
}  // namespace

void Castle::Awake() {
    // Without a fill image or a parent for it, hpCanvasGroup stays empty and FadeHpBar returns
    // early.
    Transform* barRoot = HPFillImage ? HPFillImage->transform()->parent() : nullptr;
    if (!barRoot) {
        Log::Warning("No HPFillImage parent in " + gameObject()->name);
        return;
    }
    CanvasGroup* group = barRoot->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    hpCanvasGroup = group;
}

const StateListener<Castle> Castle::kStateListener{Message::PostGameStateChange, &Castle::OnGameStatePostChange};

void Castle::OnEnable() { kStateListener.Add(this); }

void Castle::OnDisable() { kStateListener.Remove(this); }

void Castle::Start() {
    CastleTower = GetComponentInChildren<Tower>();
    if (!CastleTower) Log::Warning("No CastleTower in " + gameObject()->name);
    TakeUpgradedHealth();
    unitProductionRate = GameplayConfiguration::instance()->PlayerUnitsProductionRate;
    // The production limit is not tested here, but these soldiers use it up: with the defaults of
    // 20 and 100, ProductUnits adds at most 80.
    for (int i = 0; i < StartNumberOfUnits; ++i) AddUnitToTower();
}

void Castle::TakeUpgradedHealth() {
    if (playStarted || playEnded) return;
    const int health = UpgradeManager::instance()->GetCastleHealth();
    HP = health;
    MaxHP = static_cast<float>(health);
}

void Castle::AddUnitToTower() {
    unitsCreated += 1;
    if (Tower* tower = CastleTower.get()) tower->AddUnit();
}

void Castle::OnGameStatePostChange(GameState newState, GameState /*previousState*/) {
    switch (newState) {
        case GameState::Gameplay:
            playStarted = true;
            StartSequence(ProductUnits());
            FadeHpBar(1.0f);
            if (GameObject* particle = CircleParticleGO.get()) particle->SetActive(true);
            break;
        case GameState::PostGameplay:
        case GameState::GameOverWin:
        case GameState::GameOverLose:
            FadeHpBar(0.0f);
            StopAllSequences();
            playEnded = true;
            break;
        default: break;
    }
}

void Castle::FadeHpBar(float alpha) {
    CanvasGroup* group = hpCanvasGroup.get();
    if (!group) return;
    Tweens::Kill(group);  // a fade-out right after a fade-in must not be overwritten by it
    Tweens::Alpha(group, &group->alpha, alpha, kHpBarFadeSeconds);
}

Sequence Castle::ProductUnits() {
    // Worked out once per run: a rate of 2 gives 0.5 seconds. The loop waits before it creates, so
    // the first soldier comes one full delay into play.
    const double delay = 1.0 / static_cast<double>(unitProductionRate);
    while (HP > 0 && unitsCreated < MaxNumberOfCreatedUntis) {
        co_await Wait::Seconds(delay);
        AddUnitToTower();
    }
}

void Castle::AddAttacker() {
    numberOfAttackers += 1;
    // A running loop notices further attackers through the count, so they need no loop of their
    // own.
    if (numberOfAttackers != 1) return;
    if (!playEnded) StartSequence(GetDamage());
    if (Animator* door = DoorAnimator.get()) door->set_enabled(true);
}

void Castle::RemoveAttacker() {
    numberOfAttackers -= 1;
    if (numberOfAttackers > 0) return;
    if (Animator* door = DoorAnimator.get()) door->set_enabled(false);
    // An extra call with nobody attacking gives -1; left there, the next AddAttacker would only
    // reach 0 and start no damage.
    if (numberOfAttackers < 0) numberOfAttackers = 0;
}

void Castle::RemoveAllAttackers() { numberOfAttackers = 0; }

Sequence Castle::GetDamage() {
    for (;;) {
        // Leaving early needs HP above 0: if the last hit point is gone and the attackers vanish
        // during the wait, the loss is still reported below. Past both checks the count is at
        // least 1, so the wait cannot divide by zero; 4 attackers give 0.25 seconds per hit point.
        if (numberOfAttackers <= 0 && HP > 0) co_return;
        if (HP <= 0) break;
        LoseHitPoint();
        // The count at this step sets the wait: more attackers only speed up later steps.
        co_await Wait::Seconds(1.0 / numberOfAttackers);
    }
    HP = 0;
    GameManager::instance()->OnLevelLose();
}

void Castle::LoseHitPoint() {
    HP -= 1;
    if (Image* fill = HPFillImage.get()) fill->fillAmount = GetHPPercentage();
    if (HapticsManager::instance) HapticsManager::instance->TriggerLightImpact();
    AudioManager::PlayAt(GameSound::CastleHit, transform()->position());
}

void Castle::AddPlayerUnitVisuals() {
    if (playerUnitsVisibleCount >= static_cast<int>(PlayerUnitsHolder.size())) return;
    if (GameObject* figure = PlayerUnitsHolder[static_cast<size_t>(playerUnitsVisibleCount)].get())
        figure->SetActive(true);
    playerUnitsVisibleCount += 1;
}

void Castle::RemovePlayerUnitVisuals() {
    // Lowered first, so that the count becomes the index of the figure to hide: with 3 shown,
    // entry 2 is switched off.
    playerUnitsVisibleCount -= 1;
    if (playerUnitsVisibleCount < 0) {
        playerUnitsVisibleCount = 0;
        return;
    }
    if (playerUnitsVisibleCount >= static_cast<int>(PlayerUnitsHolder.size())) return;
    if (GameObject* figure = PlayerUnitsHolder[static_cast<size_t>(playerUnitsVisibleCount)].get())
        figure->SetActive(false);
}

CanvasGroup* Castle::HpCanvasGroup() const { return hpCanvasGroup.get(); }

float Castle::GetHPPercentage() const { return MaxHP > 0.0f ? static_cast<float>(HP) / MaxHP : 0.0f; }

void Castle::SetCastleMaterial(std::shared_ptr<Material> m) {
    if (MeshRenderer* mesh = castleMeshRenderer.get()) mesh->set_material(std::move(m));
}

void Castle::SetCastleMaterial(std::string_view materialName) { SetCastleMaterial(Materials::Get(materialName)); }

}  // namespace tt
