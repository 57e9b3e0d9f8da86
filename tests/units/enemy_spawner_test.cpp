/*
 * Builds a small level by hand and steps it at a fixed frame time to check how the enemy spawner
 * releases waves, announces the last one, pays the closing bonus and adds waves in loop play.
 * Tuning goes in first, through the fixture's edit helpers, because building the scene resets the
 * engine and carries over the gameplay tuning current at that moment. A test then starts play and
 * advances frames, reading the spawner's state, the children of the spawn point, the log and the
 * display's alerts. Most tests loop over a table of cases and rebuild the scene for each row, so
 * object pointers from one row must not be used in the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "economy/upgrade_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/templates.h"
#include "platform/engine/time.h"
#include "platform/path/path_component.h"
#include "platform/ui/canvas.h"
#include "tests/support/process.h"
#include "towers/castle.h"
#include "ui/gui_gameplay_controller.h"
#include "units/enemy_spawner.h"
#include "units/enemy_unit.h"
#include "units/enemy_wave.h"

namespace tt {
namespace {

// Fixed step for the whole file: 60 frames make one second, so waits given in seconds turn into a
// repeatable number of frames.
constexpr double kFrame = 1.0 / 60.0;
// Loop play begins when the level index reaches this count: indices 0 to 4 are listed levels, and
// 5 is the first one played in a loop.
constexpr int kLevelsInList = 5;

// With the default arguments a wave has no warning and releases an enemy every 0.1 seconds, about
// six frames apart, which keeps a ten-enemy wave near one second long.
std::shared_ptr<EnemyWaveSO> MakeWave(const char* enemy, int count, float waveDelay = 0.0f, float gap = 0.1f) {
    auto wave = std::make_shared<EnemyWaveSO>();
    wave->EnemyPrefab = enemy;
    wave->NumberOfEnemies = count;
    wave->WaveDelay = waveDelay;
    wave->EnemyDelay = gap;
    return wave;
}

// Counts the broadcasts of "OnLastWaveStarted" and what the spawner looked like at the first.
struct LastWaveWatcher {
    // Optional, and run while the broadcast is still being delivered, so a test can read the
    // spawner's state at that exact moment and not at the end of the frame.
    std::function<void()> onBroadcast;
    int broadcasts = 0;
    void Seen() {
        ++broadcasts;
        if (onBroadcast) onBroadcast();
    }
    // The listener is registered under this object's address, so a watcher has to stay where it
    // was built until its destructor removes it. Declaring one per table row starts the count from
    // zero again.
    LastWaveWatcher() { Messenger<>::AddListener(Message::OnLastWaveStarted, this, &LastWaveWatcher::Seen); }
    ~LastWaveWatcher() { Messenger<>::RemoveListener(Message::OnLastWaveStarted, this, &LastWaveWatcher::Seen); }
};

// A run's managers (game manager with a fresh progress, an upgrade manager whose empty cycle
// pays no kill, the gameplay display) and one hand-built level: a level manager, a castle, three
// enemy paths and the spawner with its spawn point. The level manager only registers the
// level: it is disabled, so the test itself takes the steps of the level's first frame.
class EnemySpawnerTest : public ProcessTest {
protected:
    // The names registered here are the ones the waves carry as their enemy prefab. Each built
    // object also takes the template's name, which is what Released() later counts by.
    void SetUp() override {
        for (const char* name : {"EnemyA", "EnemyB", "EnemyC"}) {
            Templates::Register(name, [name] {
                GameObject* go = GameObject::Create(name);
                go->AddComponent<EnemyUnit>();
                return go;
            });
        }
        EditGameplay([](GameplayConfiguration&) {});
    }

    // Shipped tuning with fixed gaps and a whole-wave share, changed by `edit`.
    static void EditGameplay(const std::function<void(GameplayConfiguration&)>& edit) {
        // The tuning is loaded anew on every call, so edits do not add up: a second call drops
        // what the first one changed. Call it before MakeScene(), which copies the current
        // instance across the reset.
        std::unique_ptr<GameplayConfiguration> g = Configuration::Load<GameplayConfiguration>();
        ASSERT_NE(g, nullptr) << "the shipped tuning is missing";
        // With random gaps off, enemies follow each other at the wave's own delay, and equal
        // bounds for the share leave the draw a single result. A test that wants a real draw sets
        // the two bounds apart in its edit.
        g->RandomizeEnemySpawnDelay = false;
        g->SpawnNextWaveMinPercentage = 1.0f;
        g->SpawnNextWaveMaxPercentage = 1.0f;
        edit(*g);
        GameplayConfiguration::set_instance(std::move(g));
    }
    static void SetShare(float share) {
        EditGameplay([share](GameplayConfiguration& g) {
            g.SpawnNextWaveMinPercentage = share;
            g.SpawnNextWaveMaxPercentage = share;
        });
    }

    // A fresh scene in the menu, with the progress at `level` and the level built from `waves`
    // (paths given as indices into the three enemy paths).
    void MakeScene(int level, const std::vector<std::pair<std::shared_ptr<EnemyWaveSO>, int>>& waves) {
        // A fresh process that keeps the tuning the test chose.
        auto tuning = std::make_unique<GameplayConfiguration>(*GameplayConfiguration::instance());
        // The copy above has to be taken before this reset, and is put back before any manager
        // exists to read it.
        Engine::ResetForTesting();
        GameplayConfiguration::set_instance(std::move(tuning));
        auto levels = std::make_unique<LevelsConfiguration>();
        levels->TutorialLevel = "SpawnerTestNoLevel";
        levels->LoopStartIndex = 0;
        // The list needs its length, not real levels: loop play is worked out from the number of
        // entries, while the level under test is assembled below and never loaded by name.
        levels->AllLevels.assign(kLevelsInList, "SpawnerTestNoLevel");
        LevelsConfiguration::set_instance(std::move(levels));

        GameObject::CreateLive("GameManager")->AddComponent<GameManager>();
        GameObject::CreateLive("UpgradeManager")->AddComponent<UpgradeManager>();
        gui_ = GameObject::CreateLive("GUI")->AddComponent<GUIGameplayController>();
        Engine::Frame(kFrame);  // the game manager's first frame: menu
        // Set after the game manager's first frame but before the level goes live, so the spawner
        // meets the right level index when it wakes. An index of -1 stands for the tutorial.
        Gm()->Progress.Level = level;

        GameObject* root = GameObject::Create("Level");
        levelManager_ = root->AddComponent<LevelManager>();
        levelManager_->set_enabled(false);
        GameObject* castleGo = GameObject::Create("Castle");
        castleGo->transform()->SetParent(root->transform());
        castle_ = castleGo->AddComponent<Castle>();
        // An empty castle sends no soldiers of its own, so enemies die here when a test kills
        // them.
        castle_->StartNumberOfUnits = 0;
        levelManager_->Castle = castle_;
        paths_.clear();
        for (int i = 0; i < 3; ++i) {
            GameObject* p = GameObject::Create("EnemyPath" + std::to_string(i));
            p->transform()->SetParent(root->transform());
            auto* path = p->AddComponent<BezierPathComponent>();
            // The three paths run side by side at x = -3, 0 and 3, each from z = 12 down to z = 0.
            const float x = 3.0f * static_cast<float>(i - 1);
            path->SetAnchors({{x, 0.0f, 12.0f}, {x, 0.0f, 6.0f}, {x, 0.0f, 0.0f}});
            paths_.emplace_back(path);
        }
        levelManager_->allEnemyPaths = paths_;
        GameObject* spawnerGo = GameObject::Create("EnemySpawner");
        spawnerGo->transform()->SetParent(root->transform());
        GameObject* spawnPoint = GameObject::Create("SpawnPoint");
        spawnPoint->transform()->SetParent(spawnerGo->transform());
        spawner_ = spawnerGo->AddComponent<EnemySpawner>();
        spawner_->EnemySpawnPoint = spawnPoint->transform();
        // The index picks from the unshuffled list, so waves must be given indices from 0 to 2.
        for (const auto& [wave, pathIndex] : waves)
            spawner_->AllWaves.push_back({wave, paths_[static_cast<size_t>(pathIndex)]});
        levelManager_->EnemySpawner = spawner_;
        // The tree goes live in one step after all references are set. Going live earlier would
        // wake the spawner without its spawn point, paths or waves.
        Engine::MakeLive(root);
    }

    // From the menu into play; the first wave starts in this frame.
    void StartPlay() {
        // Starting the level and stepping one frame belong together: callers rely on the first
        // wave having begun, and on its first enemy being out if it has no warning, when this
        // returns.
        Gm()->StartLevel();
        Engine::Frame(kFrame);
        ASSERT_EQ(Gm()->gameState(), GameState::Gameplay);
    }
    static GameManager* Gm() { return GameManager::instance(); }
    static void Frames(double seconds) {
        // The small margin absorbs the rounding of repeated addition. Without it, a sum that lands
        // just below the target would add one more frame; with it, one second is 60 frames.
        for (double t = 0.0; t < seconds - 1e-9; t += kFrame) Engine::Frame(kFrame);
    }
    // Steps frames until `done` holds after a frame; false if it never did within `seconds`.
    static bool RunUntil(const std::function<bool()>& done, double seconds = 20.0) {
        // The condition is tested once after each frame and not before the first, so a predicate
        // may also record things as it goes, as the last-wave test does.
        for (double t = 0.0; t < seconds; t += kFrame) {
            Engine::Frame(kFrame);
            if (done()) return true;
        }
        return false;
    }
    // Enemies of one template released so far (they stay under the spawn point until destroyed).
    int Released(const char* enemy) const {
        int n = 0;
        // The comparison adds 1 for each matching child. An enemy that has died still counts until
        // its body is destroyed, so this is a total of releases only while no body has gone.
        for (Transform* child : spawner_->EnemySpawnPoint->children()) n += child->gameObject()->name == enemy;
        return n;
    }
    std::vector<EnemyUnit*> Alive() const {
        // A separate list of plain pointers, because Die() takes the enemy out of the spawner's
        // own list and would shift the positions a test is indexing.
        std::vector<EnemyUnit*> out;
        for (const Ref<EnemyUnit>& e : spawner_->AllEnemies()) out.push_back(e.get());
        return out;
    }

    // These point into the scene built last; MakeScene() replaces them all.
    GUIGameplayController* gui_ = nullptr;
    LevelManager* levelManager_ = nullptr;
    Castle* castle_ = nullptr;
    EnemySpawner* spawner_ = nullptr;
    // Keeps the paths in the order they were created. Loop play shuffles the level manager's copy,
    // so this one serves as the reference for whether a shuffle took place.
    std::vector<Ref<BezierPathComponent>> paths_;
};

TEST_F(EnemySpawnerTest, NextWaveStartsAfterTheGapThatPassesTheDrawnShare) {
    // Wave A has 10 enemies. The check follows each gap; the 9th/10th spawn after it in the frame.
    const struct {
        float share;
        // The next wave starts at the first gap k where k / 10 is greater than the share, and one
        // more enemy of the old wave comes out in that same frame. For 0.5 that is k = 6, so 7 are
        // out. For 0.7 the seventh gap only equals the share, so k = 8 gives 9. A share of 1 is
        // never passed, and the wave runs out at 10.
        int releasedWhenNextStarts;
    } cases[] = {{0.0f, 2}, {0.5f, 7}, {0.7f, 9}, {0.75f, 9}, {0.95f, 10}, {1.0f, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        SetShare(c.share);
        MakeScene(0, {{MakeWave("EnemyA", 10), 0}, {MakeWave("EnemyB", 3), 1}});
        // Capture begins after the scene is built, so the log holds what play itself writes.
        LogCapture log;
        StartPlay();
        ASSERT_TRUE(RunUntil([&] { return spawner_->CurrentWave() == 1; }));
        EXPECT_EQ(Released("EnemyA"), c.releasedWhenNextStarts);
        EXPECT_EQ(Released("EnemyB"), 1) << "a wave without warning releases at once";
        EXPECT_TRUE(log.Contains("SpawnNextWavePercentage " + FormatFloat(c.share)));
    }
}

TEST_F(EnemySpawnerTest, DrawnShareLiesBetweenTheConfiguredBounds) {
    EditGameplay([](GameplayConfiguration& g) {
        g.SpawnNextWaveMinPercentage = 0.7f;
        g.SpawnNextWaveMaxPercentage = 1.0f;
    });
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        MakeScene(0, {{MakeWave("EnemyA", 10), 0}, {MakeWave("EnemyB", 3), 1}});
        // Seeded after the scene is built, so draws made during building cannot shift the one this
        // test is about.
        Random::InitState(seed);
        LogCapture log;
        StartPlay();
        ASSERT_TRUE(RunUntil([&] { return spawner_->CurrentWave() == 1; }));
        const std::string prefix = "SpawnNextWavePercentage ";
        // Stays negative if no matching line was logged, which then fails the lower bound below.
        float share = -1.0f;
        for (const std::string& line : log.Texts()) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test. The first match belongs to the first wave, the one being measured.
            if (line.rfind(prefix, 0) == 0) {
                share = std::stof(line.substr(prefix.size()));
                break;
            }
        }
        EXPECT_GE(share, 0.7f);
        EXPECT_LE(share, 1.0f);
        // Repeats the spawner's rule from the logged share: a draw of 0.83 is first passed at k =
        // 9, so 10 enemies are out. The cap of 10 covers a draw above 0.9, where k reaches 10 and
        // no eleventh enemy exists.
        int k = 1;
        while (k < 10 && !(static_cast<float>(k) / 10.0f > share)) ++k;
        EXPECT_EQ(Released("EnemyA"), std::min(k + 1, 10)) << share;
    }
}

TEST_F(EnemySpawnerTest, LastWaveIsAnnouncedOnceBeforeItsWarningAndReleasedAtItsShare) {
    const struct {
        float share;
        // With four enemies and a share of 0.5, the third gap gives 0.75 and passes, so the waves
        // count as released while the last enemy's gap is still running. With a share of 1 the
        // whole wave has finished first.
        int spawningWhenReleased;  // the third wave still releasing its last enemy, or done
    } cases[] = {{1.0f, 0}, {0.5f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        SetShare(c.share);
        MakeScene(0, {{MakeWave("EnemyA", 4), 0}, {MakeWave("EnemyB", 4), 1}, {MakeWave("EnemyC", 4, 1.0f), 2}});
        LastWaveWatcher watcher;
        int waveAtBroadcast = -1;
        float broadcastTime = -1.0f;
        watcher.onBroadcast = [&] {
            waveAtBroadcast = spawner_->CurrentWave();
            broadcastTime = Time::time();
        };
        StartPlay();
        float firstCTime = -1.0f;
        ASSERT_TRUE(RunUntil([&] {
            // Noted once, in the first frame that shows an enemy of the last wave; later frames
            // leave it alone.
            if (firstCTime < 0.0f && Released("EnemyC") > 0) firstCTime = Time::time();
            if (spawner_->CurrentWave() < 2) {
                EXPECT_EQ(watcher.broadcasts, 0);
            }
            return spawner_->AllWavesReleased();
        }));
        EXPECT_EQ(waveAtBroadcast, 2);
        // The warning lasts one second; the bound is slightly lower to allow for rounding in the
        // clock.
        EXPECT_GE(firstCTime - broadcastTime, 0.99f) << "announced when it starts, before its warning";
        EXPECT_EQ(Released("EnemyC"), 4);
        EXPECT_EQ(spawner_->SpawningInProgressCount(), c.spawningWhenReleased);
        // Time for the last gap to run out, and for a second broadcast to show itself if there
        // were one.
        Frames(2.0);
        EXPECT_EQ(watcher.broadcasts, 1);
        EXPECT_EQ(spawner_->SpawningInProgressCount(), 0);
    }
}

TEST_F(EnemySpawnerTest, WaveOfNoEnemiesStartsTheNextRightAfterItsWarning) {
    auto empty = MakeWave("EnemyA", 0, 0.5f);
    MakeScene(0, {{empty, 0}, {MakeWave("EnemyB", 2), 1}});
    StartPlay();
    // Still inside the half-second warning. The next wait ends 0.3 seconds later, so the change
    // must come soon after the warning does.
    Frames(0.4);
    EXPECT_EQ(spawner_->CurrentWave(), 0);
    ASSERT_TRUE(RunUntil([&] { return spawner_->CurrentWave() == 1; }, 0.3));
    EXPECT_EQ(Released("EnemyB"), 1);
    EXPECT_EQ(Released("EnemyA"), 0);
}

TEST_F(EnemySpawnerTest, EnemiesStartUnderTheSpawnPointMovedFarAway) {
    MakeScene(0, {{MakeWave("EnemyA", 2), 0}});
    // Checked before any further frame: the point is already moved when the level goes live, so
    // even the first enemy starts out there.
    EXPECT_EQ(spawner_->EnemySpawnPoint->position(), glm::vec3(0.0f, 0.0f, 100.0f));
    StartPlay();
    ASSERT_EQ(spawner_->AllEnemies().size(), 1u) << "released in the frame the wave starts";
    EnemyUnit* first = spawner_->AllEnemies()[0].get();
    EXPECT_EQ(first->transform()->parent(), spawner_->EnemySpawnPoint.get());
    EXPECT_EQ(first->transform()->position(), glm::vec3(0.0f, 0.0f, 100.0f));
}

TEST_F(EnemySpawnerTest, LastEnemyPaysTheBonusAndTheWinFollowsTwoSecondsLaterOnce) {
    const struct {
        const char* name;
        // Each bonus coin is worth 10, so 10 coins add 100 and 3 add 30. The kills themselves pay
        // nothing here, which leaves the bonus as the whole difference.
        int bonusCoins;
        bool castleFallsMeanwhile;
        GameState finalState;
        int finalLevel;
    } cases[] = {
        {"win", 10, false, GameState::GameOverWin, 1},
        {"three coins, castle falls first", 3, true, GameState::GameOverLose, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditGameplay([&](GameplayConfiguration& g) { g.LastEnemyAdditionalCoins = c.bonusCoins; });
        MakeScene(0, {{MakeWave("EnemyA", 2), 0}});
        StartPlay();
        ASSERT_TRUE(RunUntil([&] { return spawner_->AllWavesReleased(); }));
        // Two attackers are entered by hand, one for each enemy; the two deaths must bring the
        // castle's count back to zero.
        castle_->AddAttacker();
        castle_->AddAttacker();
        std::vector<EnemyUnit*> enemies = Alive();
        ASSERT_EQ(enemies.size(), 2u);
        // A reference turns false once its object is destroyed, which lets the test ask about a
        // body after its enemy is gone.
        const Ref<GameObject> firstBody = enemies[0]->gameObject();
        const Ref<GameObject> lastBody = enemies[1]->gameObject();
        const int coinsBefore = Gm()->Progress.coins;

        LogCapture log;
        enemies[0]->Die();
        EXPECT_EQ(spawner_->AllEnemies().size(), 1u);
        Frames(1.1);
        EXPECT_FALSE(firstBody) << "a body goes one second after death";
        EXPECT_TRUE(log.Lines().empty()) << "no bonus for an enemy that is not the last";

        // Moved to a known place before dying, so the logged coin positions can be checked: x from
        // 1 to 3, z from -4 to -2, and the height unchanged.
        enemies[1]->transform()->set_position({2.0f, 0.5f, -3.0f});
        enemies[1]->Die();
        EXPECT_TRUE(spawner_->AllEnemies().empty());
        EXPECT_EQ(castle_->NumberOfAttackers(), 0);
        ASSERT_EQ(static_cast<int>(log.Lines().size()), c.bonusCoins);
        for (const std::string& line : log.Texts()) {
            float x = 0, y = 0, z = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "AddCoinOnPositionWithDelay  (%f, %f, %f)", &x, &y, &z), 3) << line;
            EXPECT_LE(std::fabs(x - 2.0f), 1.0f);
            EXPECT_FLOAT_EQ(y, 0.5f);
            EXPECT_LE(std::fabs(z + 3.0f), 1.0f);
        }
        // The defeat falls inside the two-second wait for the win, and must stand when that wait
        // ends.
        if (c.castleFallsMeanwhile) Gm()->OnLevelLose();
        Frames(1.0);
        EXPECT_EQ(Gm()->Progress.coins, coinsBefore + 10 * c.bonusCoins);
        if (!c.castleFallsMeanwhile) {
            EXPECT_EQ(Gm()->gameState(), GameState::Gameplay) << "not before two seconds";
        }
        // About 2.1 seconds after the last death, just past the wait.
        Frames(1.1);
        EXPECT_EQ(Gm()->gameState(), c.finalState);
        Frames(3.0);
        // Asking again after the win must not raise the level a second time: it goes from 0 to 1
        // and stays there, or stays at 0 after a defeat.
        spawner_->CheckLevelEnd();
        EXPECT_EQ(Gm()->Progress.Level, c.finalLevel) << "the win is reported once";
        EXPECT_TRUE(lastBody) << "the last body stays until the level goes";
    }
}

TEST_F(EnemySpawnerTest, OnlyEnemyDyingDuringTheNextWarningIsNotTheLast) {
    MakeScene(0, {{MakeWave("EnemyA", 1), 0}, {MakeWave("EnemyB", 1, 5.0f), 1}});
    StartPlay();
    // The wave index moves on when the warning begins, not when the enemies appear. During those
    // five seconds no enemy may be left alive although the level is not over.
    ASSERT_TRUE(RunUntil([&] { return spawner_->CurrentWave() == 1; }));
    ASSERT_EQ(spawner_->AllEnemies().size(), 1u);
    const Ref<GameObject> body = spawner_->AllEnemies()[0]->gameObject();
    LogCapture log;
    spawner_->AllEnemies()[0]->Die();
    Frames(1.1);
    EXPECT_FALSE(body);
    EXPECT_TRUE(log.Lines().empty());
    // Together with the wait above this makes 3.1 seconds: longer than the delay of a win, shorter
    // than the warning.
    Frames(2.0);
    EXPECT_EQ(Gm()->gameState(), GameState::Gameplay);
    EXPECT_EQ(Released("EnemyB"), 0) << "still in its warning";
}

TEST_F(EnemySpawnerTest, TutorialAndWavelessLevelsDoNotStartByThemselves) {
    const struct {
        const char* name;
        int level;
        int waves;
    } cases[] = {{"tutorial", -1, 1}, {"no waves", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::shared_ptr<EnemyWaveSO>, int>> waves;
        if (c.waves) waves.push_back({MakeWave("EnemyA", 2), 0});
        MakeScene(c.level, waves);
        StartPlay();
        Frames(3.0);
        EXPECT_EQ(spawner_->CurrentWave(), 0);
        EXPECT_TRUE(spawner_->AllEnemies().empty());
        EXPECT_EQ(Gm()->gameState(), GameState::Gameplay) << "no win without waves";
        spawner_->StartTutorialWave();
        // The first enemy comes out at once and the second waits for its gap, so one wave gives
        // one enemy here. Without waves the call does nothing.
        EXPECT_EQ(spawner_->AllEnemies().size(), static_cast<size_t>(c.waves));
    }
}

TEST_F(EnemySpawnerTest, LoopPlayAddsRunnerWavesAndAFinalBossWave) {
    const struct {
        int level;
        // The loop count is the level divided by the five listed levels, rounded down: 17 gives 3.
        // In these rows a runner wave has 10 + 2 × loops enemies and the boss wave 4 + loops, so
        // level 17 gives 16 and 7.
        int loopCount, runnerWaves, runnerEnemies, bossEnemies;
    } cases[] = {
        {-1, 0, 0, 0, 0},  {4, 0, 0, 0, 0},    {5, 1, 0, 0, 5},      {10, 2, 1, 14, 6},
        {17, 3, 1, 16, 7}, {40, 8, 4, 26, 12}, {100, 20, 4, 50, 24},
    };
    auto a = MakeWave("EnemyA", 3);
    auto b = MakeWave("EnemyB", 3);
    auto c3 = MakeWave("EnemyC", 3);
    const std::string runnerName = AssetsConfiguration::instance()->RunnerWave;
    const std::string bossName = AssetsConfiguration::instance()->BossWave;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        MakeScene(c.level, {{a, 0}, {b, 1}, {c3, 2}});
        // Called by hand because the level manager, being disabled, does not take this step.
        spawner_->AddBossWave();
        EXPECT_EQ(spawner_->LoopCount, c.loopCount);
        const std::vector<WavePathData>& all = spawner_->AllWaves;
        const bool loops = c.loopCount > 0;
        ASSERT_EQ(all.size(), 3u + c.runnerWaves + (loops ? 1u : 0u));
        EXPECT_EQ(all.front().Wave, a) << "nothing goes before the first wave";
        int runners = 0;
        for (const WavePathData& w : all) {
            EXPECT_TRUE(w.Path) << "every wave walks one of the level's paths";
            // Runner waves are told apart by asset name, since the test fixes no place for them
            // beyond coming after the first wave and before the boss.
            if (w.Wave->name != runnerName) continue;
            ++runners;
            EXPECT_EQ(w.Wave->NumberOfEnemies, c.runnerEnemies);
        }
        EXPECT_EQ(runners, c.runnerWaves);
        if (loops) {
            EXPECT_EQ(all.back().Wave->name, bossName);
            EXPECT_TRUE(all.back().Wave->BossWave);
            EXPECT_EQ(all.back().Wave->NumberOfEnemies, c.bossEnemies);
            EXPECT_EQ(spawner_->RandomPaths(), levelManager_->allEnemyPaths)
                << "the level's list is shuffled in place and used as it is";
            EXPECT_GE(spawner_->RandomPathOffset(), 0);
            EXPECT_LE(spawner_->RandomPathOffset(), 19);
        } else {
            EXPECT_EQ(levelManager_->allEnemyPaths, paths_) << "no shuffle outside loop play";
        }
    }
    EXPECT_EQ(EnemyWaveSO::Load(runnerName)->NumberOfEnemies, 12) << "the shared asset keeps its count";
}

TEST_F(EnemySpawnerTest, LoopPlaySpreadsWavesOverTheShuffledPaths) {
    const struct {
        int paths;
        bool offsetMoves;  // with three or more paths the offset grows by 0..4 per wave
    } cases[] = {{3, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paths);
        // Several seeds, so that the rule is tried on different shuffles and offsets.
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            // Gaps of 3 s keep each wave's 2-second alert apart from the next one's.
            MakeScene(kLevelsInList, {{MakeWave("EnemyA", 1, 0.0f, 3.0f), 0}, {MakeWave("EnemyB", 1, 0.0f, 3.0f), 1}});
            // Cutting to two paths leaves the waves valid, as they use the first two.
            levelManager_->allEnemyPaths.resize(static_cast<size_t>(c.paths));
            // The seed has to come before the next call, which both shuffles the paths and draws
            // the starting offset.
            Random::InitState(seed);
            spawner_->AddBossWave();
            // The pointers are made from the list after its shuffle, so alert i belongs to the
            // i-th shuffled path.
            gui_->CreateWavePointers(levelManager_->allEnemyPaths);
            const int startOffset = spawner_->RandomPathOffset();
            int lastOffset = startOffset;
            StartPlay();
            for (int wave = 0; wave < static_cast<int>(spawner_->AllWaves.size()); ++wave) {
                // The first wave is already running after StartPlay(); waiting for it would step
                // past the frame to be checked.
                if (wave > 0) {
                    ASSERT_TRUE(RunUntil([&] { return spawner_->CurrentWave() == wave; }));
                }
                const int offset = spawner_->RandomPathOffset();
                if (c.offsetMoves) {
                    EXPECT_GE(offset - lastOffset, 0);
                    EXPECT_LE(offset - lastOffset, 4);
                } else {
                    EXPECT_EQ(offset, startOffset);
                }
                lastOffset = offset;
                // The path moves on by one per wave on top of the offset. With offset 7, wave 2
                // and three paths, 9 % 3 picks path 0.
                const int expected = (offset + wave) % c.paths;
                for (int i = 0; i < c.paths; ++i) EXPECT_EQ(gui_->IsAlertVisible(i), i == expected) << wave;
            }
        }
    }
}

TEST_F(EnemySpawnerTest, WaveBarHasACellPerWaveAndMarksTheWaveInProgress) {
    // No waves in the level, so the spawner leaves the bar alone and the test drives it directly.
    MakeScene(0, {});
    std::vector<WavePathData> waves;
    for (int i = 0; i < 4; ++i) waves.push_back({MakeWave("EnemyA", 1), paths_[0]});
    auto boss = MakeWave("EnemyC", 1);
    boss->BossWave = true;
    waves.push_back({boss, paths_[1]});
    gui_->CreateWavesProgressBar(waves);
    ASSERT_EQ(gui_->WaveCellCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gui_->IsBossCell(i), i == 4);
    EXPECT_FLOAT_EQ(gui_->WaveBarWidth(), 290.0f);
    EXPECT_FLOAT_EQ(gui_->WaveBarHeight(), 50.0f);

    waves.resize(3);
    gui_->CreateWavesProgressBar(waves);
    ASSERT_EQ(gui_->WaveCellCount(), 3) << "a new level replaces the cells";
    // The first call marks cell 0. The fourth goes past the last of three cells and must leave
    // none marked.
    for (int call = 0; call < 4; ++call) {
        gui_->StartNextWave();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(gui_->IsCellMarked(i), i == call) << "call " << call;
    }
}

TEST_F(EnemySpawnerTest, WaveAlertShowsForItsDelayAndAtLeastTwoSeconds) {
    const struct {
        float visibleTime;
        // The longer of the given time and two seconds: 0.5 becomes 2, while 6 stays 6.
        double shownFor;
    } cases[] = {{0.5f, 2.0}, {6.0f, 6.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visibleTime);
        MakeScene(0, {});
        gui_->CreateWavePointers(paths_);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(gui_->IsAlertVisible(i));
        gui_->StartWaveAlert(paths_[1], c.visibleTime);
        EXPECT_TRUE(gui_->IsAlertVisible(1));
        EXPECT_FALSE(gui_->IsAlertVisible(0));
        // Looks 0.1 seconds before the expected end and again 0.1 seconds after it, so the alert
        // may be neither short nor long.
        Frames(c.shownFor - 0.1);
        EXPECT_TRUE(gui_->IsAlertVisible(1));
        Frames(0.2);
        EXPECT_FALSE(gui_->IsAlertVisible(1));
        gui_->StartWaveAlert(Ref<BezierPathComponent>(), c.visibleTime);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(gui_->IsAlertVisible(i)) << "an unlisted path shows nothing";
    }
}

}  // namespace
}  // namespace tt
