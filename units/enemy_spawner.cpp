/*
 * Runs a level's waves as overlapping timed sequences and settles when the level is won. Entering
 * the Gameplay state, or a call from the tutorial, resets the wave index and calls StartNextWave,
 * which starts a SpawnWave sequence; that sequence releases its enemies and calls StartNextWave
 * again, so the waves chain themselves until the list runs out. Spawned enemies sit in allEnemies
 * until they report their death or are found destroyed. That list, spawningInProgressCount and
 * allWavesReleased together decide the win. AddBossWave belongs before the first wave, since its
 * insertions shift the wave indexes.
 */
#include "units/enemy_spawner.h"

#include <algorithm>
#include <string>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/state_listener.h"
#include "platform/engine/component_extensions.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/templates.h"
#include "platform/path/path_component.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"  // castle.h uses CanvasGroup in an inline accessor
#include "towers/castle.h"
#include "ui/gui_gameplay_controller.h"
#include "units/enemy_unit.h"

namespace tt {
namespace {

constexpr glm::vec3 kSpawnPointPosition{0.0f, 0.0f, 100.0f};
// Loop play adds at most this many runner waves, however many loops have been played.
constexpr int kMaxRunnerWaves = 4;

LevelManager* CurrentLevel() { return GameManager::instance()->currentLevelManager.get(); }

}  // namespace

void EnemySpawner::Awake() {
    if (Transform* spawnPoint = EnemySpawnPoint.get()) spawnPoint->set_position(kSpawnPointPosition);
    else Log::Warning("EnemySpawner: no EnemySpawnPoint, enemies are placed at the scene root");
}

const StateListener<EnemySpawner> EnemySpawner::kStateListener{Message::PostGameStateChange,
                                                               &EnemySpawner::OnGameStateChanged};

void EnemySpawner::OnEnable() { kStateListener.Add(this); }

void EnemySpawner::OnDisable() { kStateListener.Remove(this); }

void EnemySpawner::OnGameStateChanged(GameState newState, GameState /*previousState*/) {
    if (newState != GameState::Gameplay) return;
    // The tutorial level (-1) waits for the tutorial to call StartTutorialWave.
    if (GameManager::instance()->PlayedLevel() < 0 || AllWaves.empty()) return;
    // StartNextWave adds one before it uses the index, so -1 makes wave 0 the first; the field's
    // default of 0 would skip it.
    currentWave = -1;
    StartNextWave();
}

void EnemySpawner::StartTutorialWave() {
    if (AllWaves.empty()) return;
    currentWave = -1;
    StartNextWave();
}

std::shared_ptr<EnemyWaveSO> EnemySpawner::LoopWave(const std::string& assetName, int numberOfEnemies) {
    // An unset name gives null, which AddBossWave logs; a named file that is missing or faulty
    // makes Load throw instead.
    if (assetName.empty()) return nullptr;
    // A copy for this level: the shared asset keeps its own count, and the released number is
    // exactly the one this loop asks for.
    auto wave = std::make_shared<EnemyWaveSO>(*EnemyWaveSO::Load(assetName));
    wave->NumberOfEnemies = numberOfEnemies;
    return wave;
}

void EnemySpawner::AddBossWave() {
    const int levels = static_cast<int>(LevelsConfiguration::instance()->AllLevels.size());
    // Whole-number division: with 20 levels, played level 45 is in loop 2, and levels 0 to 19 are
    // loop 0, which adds nothing. An empty level list also counts as loop 0 and avoids dividing by
    // zero.
    LoopCount = levels > 0 ? GameManager::instance()->PlayedLevel() / levels : 0;
    if (LoopCount <= 0) return;
    // The random picks below need at least one wave to take a path from and to insert after.
    if (AllWaves.empty()) {
        Log::Warning("EnemySpawner: a loop level without waves gets no loop waves");
        return;
    }
    if (LevelManager* level = CurrentLevel()) {
        CollectionsExtensions::Shuffle(level->allEnemyPaths);
        randomPaths = level->allEnemyPaths;
    }
    randomPathOffset = Random::Range(0, 20);

    const AssetsConfiguration* assets = AssetsConfiguration::instance();
    // One runner wave for every two loops, up to the cap: loop 1 gives none, loop 5 gives two
    // waves of 20 enemies each, loop 10 gives four instead of five.
    const int runnerWaves = std::min(LoopCount / 2, kMaxRunnerWaves);
    if (runnerWaves > 0) {
        std::shared_ptr<EnemyWaveSO> runner = LoopWave(assets->RunnerWave, 10 + 2 * LoopCount);
        if (!runner) Log::Error("EnemySpawner: no RunnerWave in AssetsConfiguration");
        for (int i = 0; runner && i < runnerWaves; ++i) {
            WavePathData record{runner, CollectionsExtensions::RandomElement(AllWaves).Path};
            // Starting at 1 keeps the level's own first wave in front. The size is read again on
            // each pass, so runners already inserted count as places too.
            const int at = Random::Range(1, static_cast<int>(AllWaves.size()));
            AllWaves.insert(AllWaves.begin() + at, std::move(record));
        }
    }
    std::shared_ptr<EnemyWaveSO> boss = LoopWave(assets->BossWave, LoopCount + 4);
    if (!boss) {
        Log::Error("EnemySpawner: no BossWave in AssetsConfiguration");
        return;
    }
    WavePathData record{boss, CollectionsExtensions::RandomElement(AllWaves).Path};
    // Appended after the runners are in, so the boss wave is the one that triggers
    // OnLastWaveStarted.
    AllWaves.push_back(std::move(record));
}

// With three waves the calls move the index to 0, 1 and 2, and the fourth call sets
// allWavesReleased. That call can come while the last wave is still releasing enemies, so the flag
// alone does not mean that spawning is over.
void EnemySpawner::StartNextWave() {
    currentWave += 1;
    const int count = static_cast<int>(AllWaves.size());
    if (currentWave == count - 1) Messenger<>::Broadcast(Message::OnLastWaveStarted);
    if (currentWave < count) StartSequence(SpawnWave());
    else allWavesReleased = true;
}

Ref<BezierPathComponent> EnemySpawner::PathForWave(const WavePathData& wave, int waveIndex) {
    if (LoopCount <= 0 || randomPaths.empty()) return wave.Path;
    const int n = static_cast<int>(randomPaths.size());
    // With three or more paths each call moves the offset on by a random step, so call this once
    // per wave. With fewer, the offset stays fixed and two paths simply alternate. For example,
    // offset 7 after the step, wave 2 and three paths give (7 + 2) % 3 = 0.
    if (n >= 3) randomPathOffset += Random::Range(0, 5);
    return randomPaths[static_cast<size_t>((randomPathOffset + waveIndex) % n)];
}

Sequence EnemySpawner::SpawnWave() {
    // Taken before the first wait, because the next wave moves currentWave on while this one is
    // still running.
    const int waveIndex = currentWave;
    // A copy: loop waves may be inserted into AllWaves while this wave runs.
    const WavePathData wave = AllWaves[static_cast<size_t>(waveIndex)];
    if (!wave.Wave) {
        Log::Error("EnemySpawner: wave " + std::to_string(waveIndex) + " has no wave asset");
        // The wave is skipped before it is counted in spawningInProgressCount, so there is nothing
        // to take back here.
        StartNextWave();
        co_return;
    }
    const Ref<BezierPathComponent> path = PathForWave(wave, waveIndex);
    // The reference stays valid across the waits because the local copy of the wave shares
    // ownership of the asset.
    const EnemyWaveSO& asset = *wave.Wave;
    // A count and not a flag, since overlapping waves can be releasing at the same time. It goes
    // up before the warning delay, so a wave still waiting to begin already holds off the win.
    spawningInProgressCount += 1;

    GUIGameplayController::instance()->StartWaveAlert(path, asset.WaveDelay);
    if (asset.WaveDelay > 0.0f) co_await Wait::Seconds(asset.WaveDelay);

    GUIGameplayController::instance()->StartNextWave();
    int unitsCounter = 0;
    const float delayVar = asset.EnemyDelayVariation;
    bool nextWaveStarted = false;
    const GameplayConfiguration* gameplay = GameplayConfiguration::instance();
    const float spawnNextWavePercentage =
        Random::Range(gameplay->SpawnNextWaveMinPercentage, gameplay->SpawnNextWaveMaxPercentage);
    Log::Info("SpawnNextWavePercentage " + FormatFloat(spawnNextWavePercentage));

    while (unitsCounter < asset.NumberOfEnemies) {
        // At the cap the wave waits until enemies die: a wave of any size costs the memory and
        // the frame time of kMaxLiveEnemies at most, and still releases every enemy it holds.
        while (LiveEnemies() >= kMaxLiveEnemies) co_await Wait::NextFrame();
        SpawnUnit(wave, path);
        unitsCounter += 1;
        float delay = asset.EnemyDelay;
        if (GameplayConfiguration::instance()->RandomizeEnemySpawnDelay) delay += Random::Range(-delayVar, delayVar);
        // With a delay of 0.3 and a variation of 0.2 the gap lies between 0.1 and 0.5 seconds. A
        // variation larger than the delay can make it negative; the wave then waits one frame, so
        // it never releases two enemies in the same frame.
        if (delay > 0.0f) co_await Wait::Seconds(delay);
        else co_await Wait::NextFrame();
        const float released = static_cast<float>(unitsCounter) / static_cast<float>(asset.NumberOfEnemies);
        // The share must be strictly above the threshold: with 10 enemies and 0.75, 7 released is
        // not enough and 8 starts the next wave. The flag keeps the chain from starting twice.
        if (released > spawnNextWavePercentage && !nextWaveStarted) {
            nextWaveStarted = true;
            StartNextWave();
        }
    }
    spawningInProgressCount -= 1;
    // Covers a threshold of 1 or more, which the loop can never pass, and a wave of zero enemies,
    // which never enters the loop. Without this the chain would stop here.
    if (!nextWaveStarted) StartNextWave();
}

// Counting also removes entries from allEnemies, so do not call this while iterating over that
// list.
int EnemySpawner::LiveEnemies() {
    // Enemies destroyed by other means (the level going away) no longer count.
    std::erase_if(allEnemies, [](const Ref<EnemyUnit>& e) { return !e; });
    return static_cast<int>(allEnemies.size());
}

void EnemySpawner::SpawnUnit(const WavePathData& wavePathData, const Ref<BezierPathComponent>& path) {
    Transform* parent = EnemySpawnPoint.get();
    const glm::vec3 at = parent ? parent->position() : kSpawnPointPosition;
    GameObject* go =
        Templates::Instantiate(wavePathData.Wave->EnemyPrefab, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
    // The caller still counts this enemy as released, so a template that cannot be made does not
    // stall its wave.
    if (!go) return;
    EnemyUnit* enemy = go->GetComponent<EnemyUnit>();
    if (!enemy) {
        Log::Error("EnemySpawner: template " + wavePathData.Wave->EnemyPrefab + " has no EnemyUnit");
        GameObject::Destroy(go);
        return;
    }
    enemy->SetPathAndGo(path);
    allEnemies.emplace_back(enemy);
}

void EnemySpawner::RemoveAndDestroyEnemyUnit(EnemyUnit* enemyUnit) {
    // Enemies destroyed by other means (the level going away) no longer count.
    std::erase_if(allEnemies, [](const Ref<EnemyUnit>& e) { return !e; });
    // Worked out before the dying enemy is erased, so a size of 1 means that it is the only one
    // left.
    const bool lastEnemy = allEnemies.size() == 1 && spawningInProgressCount <= 0 && allWavesReleased;
    std::erase_if(allEnemies, [enemyUnit](const Ref<EnemyUnit>& e) { return e.get() == enemyUnit; });
    if (!lastEnemy) {
        DestroyBodyLater(enemyUnit);
        return;
    }
    // The body stays in the scene, lying dead, until the level is removed.
    LevelManager* level = CurrentLevel();
    if (level && level->Castle) level->Castle->RemoveAllAttackers();
    PayLastEnemyBonus(enemyUnit->transform()->position());
    // CheckLevelEnd tests the conditions again when the delay ends and does not rely on the result
    // found here.
    Tweens::DelayedCall(
        kLevelEndDelay, [this] { CheckLevelEnd(); }, /*unscaled=*/true, this);
}

void EnemySpawner::DestroyBodyLater(EnemyUnit* enemyUnit) {
    // A Ref and not a raw pointer: the body may be gone before the delay ends, and the Ref then
    // yields null.
    const Ref<GameObject> body = enemyUnit->gameObject();
    ComponentExtensions::Invoke(
        this,
        [body] {
            if (GameObject* go = body.get()) GameObject::Destroy(go);
        },
        kBodyLifetime);
}

void EnemySpawner::PayLastEnemyBonus(glm::vec3 position) {
    const int coins = GameplayConfiguration::instance()->LastEnemyAdditionalCoins;
    GUIGameplayController* gui = GUIGameplayController::instance();
    for (int i = 0; i < coins; ++i) {
        const float rx = Random::Range(-1.0f, 1.0f);
        const float rz = Random::Range(-1.0f, 1.0f);
        // Coins land within one unit of the body on x and z and start one after another: with 10
        // coins the last is delayed by 9 * 0.03 = 0.27 seconds.
        gui->AddCoinOnPositionWithDelay(position + glm::vec3(rx, 0.0f, rz), static_cast<float>(i) * kBonusCoinInterval);
    }
}

void EnemySpawner::CheckLevelEnd() {
    if (spawningInProgressCount <= 0 && allWavesReleased && allEnemies.empty()) GameManager::instance()->OnLevelWin();
}

}  // namespace tt
