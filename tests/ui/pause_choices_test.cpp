// The pause popup's Restart level and Home on the real Main scene, chosen in the middle of the
// first level (enemies out, soldiers walking, floors on a tower): the level is counted as neither
// won nor lost (no "OnGameFinished", no game-finished report, the save untouched, Level the
// same), and the game stands as after a fresh start: Home on the menu with the level loaded
// afresh, Restart in play at that level's first frame; the spawner, the castle, the towers and
// every pool as they were then. Time runs again at x1 on the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/pool_manager.h"
#include "platform/camera/camera.h"
#include "platform/device/analytics.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/pool/object_pool.h"
#include "platform/ui/button.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "ui/gui_system.h"
#include "units/enemy_spawner.h"
#include "units/player_unit.h"

namespace tt {
namespace {

// What a fresh start fixes: the state, the level, the castle, the towers, the spawner, the pools.
struct Snapshot {
    GameState state = GameState::SplashScreen;
    int level = 0;
    int castleHp = 0;
    std::vector<int> towers;  // soldiers in each tower, in the manager's order
    int wave = 0;
    bool allWavesReleased = false;
    size_t enemies = 0;
    size_t walkingSoldiers = 0;
    std::vector<int> spawned, reserve;  // per pool: the soldiers' pool, then the floors' pools
    bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* os) {
    *os << "state " << GameStateName(s.state) << " level " << s.level << " hp " << s.castleHp << " towers";
    for (int t : s.towers) *os << ' ' << t;
    *os << " wave " << s.wave << (s.allWavesReleased ? " all released" : "") << " enemies " << s.enemies << " walking "
        << s.walkingSoldiers << " pools";
    for (size_t i = 0; i < s.spawned.size(); ++i) *os << ' ' << s.spawned[i] << '/' << s.reserve[i];
}

Snapshot Take() {
    Snapshot s;
    GameManager* game = GameManager::instance();
    s.state = game->gameState();
    s.level = game->Progress.Level;
    const LevelManager* level = game->currentLevelManager.get();
    if (level && level->Castle) s.castleHp = level->Castle->HP;
    if (level && level->EnemySpawner) {
        s.wave = level->EnemySpawner->CurrentWave();
        s.allWavesReleased = level->EnemySpawner->AllWavesReleased();
        s.enemies = level->EnemySpawner->AllEnemies().size();
    }
    for (const Ref<Tower>& t : TowerManager::instance()->AllTowers) s.towers.push_back(t->NumberOfUnitsInside);
    for (const PlayerUnit* u : Engine::FindObjectsOfType<PlayerUnit>())
        if (u->gameObject()->activeInHierarchy()) ++s.walkingSoldiers;
    const PoolManager* pools = PoolManager::instance();
    std::vector<const ObjectPool*> all{pools->PlayerUnitPool.get()};
    for (const Ref<ObjectPool>& p : pools->TowerFloorPool) all.push_back(p.get());
    for (const ObjectPool* p : all) {
        s.spawned.push_back(p->CountSpawned());
        s.reserve.push_back(p->CountInactive());
    }
    return s;
}

enum class Choice { Restart, Home };

struct ChoiceCase {
    const char* name;
    Choice choice;
    const char* button;
};

class PauseChoicesTest : public MainSceneTest, public ::testing::WithParamInterface<ChoiceCase> {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        GameManager::instance()->Progress.Level = 0;
        analytics_ = &Analytics::Install<RecordingAnalyticsBackend>();
        Frames(kSettleFrames);
    }
    void TearDown() override {
        Analytics::SetBackend(nullptr);
        MainSceneTest::TearDown();
    }
    // Frames until play has begun, at most a few seconds; the snapshot of its first frame.
    static Snapshot AtTheStartOfPlay() {
        for (int i = 0; i < 300 && State() != GameState::Gameplay; ++i) Frames(1);
        return Take();
    }
    static glm::vec2 ScreenOf(const Tower* t) {
        return glm::vec2(Camera::main()->WorldToScreenPoint(t->transform()->position() + glm::vec3(0, 0.5f, 0)));
    }
    // A drag from the castle's tower to the first other tower.
    static void SendFromTheCastle() {
        const std::vector<Ref<Tower>>& towers = TowerManager::instance()->AllTowers;
        const glm::vec2 from = ScreenOf(towers[0].get()), to = ScreenOf(towers[1].get());
        Input::Inject(InputEvent::Down(from));
        Frames(1);
        for (int i = 1; i <= 8; ++i) {
            Input::Inject(InputEvent::Move(from + (to - from) * (static_cast<float>(i) / 8.0f)));
            Frames(1);
        }
        Input::Inject(InputEvent::Up(to));
        Frames(1);
    }
    std::string SaveFile() const {
        std::ifstream in(std::filesystem::path(DataDir()) / "kwpp", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    int Reports(bool finished) const {
        int n = 0;
        for (const auto& r : analytics_->reports) n += r.finished == finished ? 1 : 0;
        return n;
    }

    RecordingAnalyticsBackend* analytics_ = nullptr;  // owned by Analytics until TearDown
};

TEST_P(PauseChoicesTest, TheLevelIsLeftUncountedAndTheGameIsAsAfterAFreshStart) {
    const ChoiceCase& c = GetParam();
    const Snapshot onTheMenu = Take();
    Tap(kScreenCentre);
    const Snapshot firstFrameOfPlay = AtTheStartOfPlay();
    ASSERT_EQ(firstFrameOfPlay.state, GameState::Gameplay);

    // The middle of the level: two sends, enemies out, soldiers on their way, a floor or more.
    Frames(6 * 60);
    SendFromTheCastle();
    Frames(4 * 60);
    SendFromTheCastle();
    Frames(20);
    const Snapshot inPlay = Take();
    ASSERT_GT(inPlay.enemies, 0u);
    ASSERT_GT(inPlay.walkingSoldiers, 0u);
    ASSERT_GT(inPlay.spawned[1] + inPlay.spawned[2] + inPlay.spawned[3], 0) << "no floor out";
    const std::string saved = SaveFile();
    const int starts = Reports(false);

    LogCapture log;
    TapButton("PauseButton");
    Frames(kSettleFrames);
    ASSERT_EQ(Time::timeScale(), 0.0f);
    TapButton(c.button);
    Snapshot after;
    if (c.choice == Choice::Restart) {
        after = AtTheStartOfPlay();
    } else {
        Frames(kSettleFrames);
        after = Take();
    }

    EXPECT_EQ(after, c.choice == Choice::Restart ? firstFrameOfPlay : onTheMenu);
    EXPECT_FALSE(log.ContainsSubstring("OnGameFinished")) << "counted as won or lost";
    EXPECT_EQ(Reports(true), 0) << "a game-finished report";
    EXPECT_EQ(Reports(false) - starts, c.choice == Choice::Restart ? 1 : 0) << "game-started reports";
    EXPECT_EQ(SaveFile(), saved) << "a result was saved";
    Frames(kSettleFrames);
    EXPECT_FALSE(Panel(PanelNameID::Pause)->viewObject()->activeSelf()) << "the popup is still up";
    if (c.choice == Choice::Home) {
        EXPECT_TRUE(Panel(PanelNameID::Menu)->IsPanelActiveAndVIsible());
        EXPECT_EQ(Time::timeScale(), 1.0f);
        // The menu starts the same level again.
        Tap(kScreenCentre);
        EXPECT_EQ(AtTheStartOfPlay(), firstFrameOfPlay);
    } else {
        EXPECT_TRUE(Panel(PanelNameID::Gameplay)->IsPanelActiveAndVIsible());
        EXPECT_GT(Time::timeScale(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, PauseChoicesTest,
                         ::testing::Values(ChoiceCase{"restart", Choice::Restart, "RestartButton"},
                                           ChoiceCase{"home", Choice::Home, "HomeButton"}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& p) { return std::string(p.param.name); });

// The choices act only on a level in play: asked for on the menu or over a result they change
// nothing, and a second request while the first is under way is ignored.
TEST_F(PauseChoicesTest, LeavingAskedOutsidePlayOrTwiceChangesNothing) {
    LogCapture log;
    GameManager* game = GameManager::instance();
    game->LeaveLevel(true);
    Frames(kSettleFrames);
    EXPECT_EQ(State(), GameState::Menu);
    Tap(kScreenCentre);
    ASSERT_EQ(AtTheStartOfPlay().state, GameState::Gameplay);
    Frames(kSettleFrames);
    game->LeaveLevel(false);
    game->LeaveLevel(true);
    Frames(kSettleFrames);
    EXPECT_EQ(State(), GameState::Menu) << "the second request restarted the level";
    EXPECT_EQ(Reports(false), 1);
    Tap(kScreenCentre);
    ASSERT_EQ(AtTheStartOfPlay().state, GameState::Gameplay);
    game->OnLevelLose();
    game->LeaveLevel(false);
    Frames(kSettleFrames);
    EXPECT_EQ(State(), GameState::GameOverLose);
    EXPECT_EQ(Reports(true), 1) << "only the loss";
}

}  // namespace
}  // namespace tt
