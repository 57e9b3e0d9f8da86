// The bot player: it starts levels through the menu's control, drags soldiers through the real
// drag-and-release gesture, buys upgrades between levels by tapping the menu's buttons, reports every ended level, a run it
// played replays to the same state, and it ends the first level in every gesture scheme.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "bot/bot_player.h"
#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/player_progress.h"
#include "core/pool_manager.h"
#include "core/scene_constants.h"
#include "economy/upgrade_manager.h"
#include "input/tower_input_drag_and_hold.h"
#include "input/tower_input_drag_and_release.h"
#include "input/tower_input_get_from_all.h"
#include "input/tower_input_with_animated_range.h"
#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/file_io.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/engine/random.h"
#include "platform/engine/templates.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/input/recording.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "platform/pool/object_pool.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphics.h"
#include "scene/game_setup.h"
#include "tests/support/config_assets.h"
#include "tests/support/process.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_input_collider_size.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_upgrade_button.h"
#include "ui/gui_win_controller.h"
#include "ui/panels/panel_scene.h"
#include "units/enemy_unit.h"
#include "units/player_unit.h"
#include "units/unit_movement.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kLevel = "BotTest.Level";
constexpr const char* kUnit = "BotTest.Unit";
constexpr uint64_t kSeed = 1234567;

// The island as the game lays it out: the castle low on the screen, one tower beside the enemy
// path and one far from it.
constexpr glm::vec3 kCastlePos{0.0f, 0.0f, -8.0f};
constexpr glm::vec3 kNearPos{-4.0f, 0.0f, 4.0f};
constexpr glm::vec3 kFarPos{5.0f, 0.0f, -2.0f};
// Beside the enemy path too, but joined only to the near tower.
constexpr glm::vec3 kOutpostPos{-4.0f, 0.0f, 10.0f};
constexpr float kEnemyPathX = -5.0f;

GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 local = glm::vec3(0.0f)) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->set_localPosition(local);
    return go;
}

// A tower with its touch box on the tower-input layer and its selection highlight.
Tower* MakeTower(GameObject* parent, const std::string& name, glm::vec3 pos, TowerType type) {
    GameObject* go = Child(parent, name, pos);
    auto* tower = go->AddComponent<Tower>();
    tower->TowerType = type;
    GameObject* highlight = Child(go, "Selected");
    highlight->SetActive(false);
    tower->TowerSelectedGO = highlight;
    GameObject* touch = Child(go, "Touch");
    touch->layer = Layers::TOWER_INPUT_INT;
    auto* box = touch->AddComponent<BoxCollider>();
    box->set_size({2.0f, 2.0f, 2.0f});
    box->set_center({0.0f, 1.0f, 0.0f});
    touch->AddComponent<TowerInputColliderSize>();
    return tower;
}

TowerPath* MakePath(GameObject* parent, const std::string& name, Tower* from, Tower* to) {
    GameObject* go = Child(parent, name);
    const glm::vec3 up(0.0f, 0.2f, 0.0f);
    go->AddComponent<BezierPathComponent>()->SetAnchors(
        {from->transform()->position() + up, to->transform()->position() + up});
    auto* path = go->AddComponent<TowerPath>();
    path->TowerFrom = from;
    path->TowerTo = to;
    return path;
}

// The level: castle with its tower; the near and far towers, joined to the castle and to each
// other; the outpost, joined only to the near tower; one enemy path.
GameObject* BuildLevel() {
    GameObject* root = GameObject::Create("Level");
    auto* level = root->AddComponent<LevelManager>();
    auto* manager = root->AddComponent<TowerManager>();

    GameObject* castleGo = Child(root, "Castle", kCastlePos);
    auto* castle = castleGo->AddComponent<Castle>();
    GameObject* bar = Child(castleGo, "HPBar");
    castle->HPFillImage = Child(bar, "Fill")->AddComponent<Image>();
    Tower* home = MakeTower(castleGo, "CastleTower", {0.0f, 0.0f, 1.6f}, TowerType::TowerCastle);
    level->Castle = castle;

    Tower* nearTower = MakeTower(root, "Near", kNearPos, TowerType::TowerArchers);
    Tower* farTower = MakeTower(root, "Far", kFarPos, TowerType::TowerArchers);
    Tower* outpost = MakeTower(root, "Outpost", kOutpostPos, TowerType::TowerArchers);
    manager->AllTowers = {home, nearTower, farTower, outpost};
    manager->AllTowerPaths = {MakePath(root, "HomeNear", home, nearTower), MakePath(root, "HomeFar", home, farTower),
                              MakePath(root, "NearFar", nearTower, farTower),
                              MakePath(root, "NearOutpost", nearTower, outpost)};

    GameObject* enemyPath = Child(root, "EnemyPath");
    auto* curve = enemyPath->AddComponent<BezierPathComponent>();
    curve->SetAnchors({{kEnemyPathX, 0.0f, 13.0f}, {kEnemyPathX, 0.0f, -5.0f}});
    level->allEnemyPaths = {curve};
    return root;
}

// A full-screen control panel like the game's: controller on the panel, button on its view.
template <class Controller>
void ControlPanel(GameObject* canvas, const std::string& name) {
    GameObject* panel = Child(canvas, name);
    GameObject* view = Child(panel, "View");
    view->AddComponent<RectTransform>()->sizeDelta = {Canvas::kReferenceWidth, Canvas::kReferenceHeight};
    view->AddComponent<Button>();
    panel->AddComponent<Controller>()->PanelViewGO = view;
}

class BotPlayerTest : public ProcessTest {
protected:
    void SetUp() override {
        InstallAssets();
        Templates::Register(kLevel, BuildLevel);
        Templates::Register(kUnit, [] {
            GameObject* go = GameObject::Create("Unit");
            go->AddComponent<UnitMovement>();
            go->AddComponent<PlayerUnit>();
            return go;
        });
        BotPlayer::SetReportSink([this](const std::string& line) { reports.push_back(line); });
    }
    void TearDown() override { BotPlayer::SetReportSink(nullptr); }

    // The four assets at the code's defaults, with the drag-and-release scheme and one level.
    void InstallAssets() {
        gameplay = InstallDefaultAsset<GameplayConfiguration>();
        gameplay->InputType = InputType::DragAndRelease;
        InstallDefaultAsset<AssetsConfiguration>();
        LevelsConfiguration* levels = InstallDefaultAsset<LevelsConfiguration>();
        levels->TutorialLevel = kLevel;
        levels->AllLevels = {kLevel};
        InstallDefaultAsset<UpgradeConfiguration>();
    }
    // A fresh process with the fixture's assets: a second game in the same test.
    void Restart() {
        Engine::ResetForTesting();
        InstallAssets();
    }

    // A new empty folder that lasts as long as the test.
    const std::string& NewDir() { return dirs_.emplace_back().path(); }

    // The main scene as the game builds it, with a fresh save folder (at progress `level`:
    // the menu shows its upgrade buttons from level 0 on) and a bot.
    BotPlayer* BuildGame(BotStrategy strategy, int levelsToPlay = 0, int coins = 0, int level = -1) {
        Paths::SetPersistentDataPath(NewDir());
        GameObject* managers = GameObject::Create("GameManager");
        managers->AddComponent<GameManager>();
        Engine::MakeLive(managers);
        GameManager::instance()->Progress.coins = coins;
        GameManager::instance()->Progress.Level = level;

        GameObject* economy = GameObject::Create("Managers");
        economy->AddComponent<UpgradeManager>()->MoneySpawnList.assign(100, false);
        economy->AddComponent<GUIGameplayController>();
        auto* pools = economy->AddComponent<PoolManager>();
        auto* unitPool = Child(economy, "UnitPool")->AddComponent<ObjectPool>();
        unitPool->templateName = kUnit;
        pools->PlayerUnitPool = unitPool;
        Engine::MakeLive(economy);

        GameObject* ground = GameObject::Create("Ground");
        ground->layer = Layers::GROUND_INT;
        ground->transform()->set_position({0.0f, -0.5f, 0.0f});
        ground->AddComponent<BoxCollider>()->set_size({40.0f, 1.0f, 60.0f});
        Engine::MakeLive(ground);

        GameObject* cam = GameObject::Create("MainCamera");
        cam->tag = Tags::MAIN_CAMERA;
        cam->transform()->SetPositionAndRotation({0.0f, 25.0f, -17.0f},
                                                 glm::angleAxis(glm::radians(55.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
        cam->AddComponent<Camera>();
        Engine::MakeLive(cam);

        GameObject* drag = GameObject::Create("DragInput");
        auto* input = drag->AddComponent<TowerInputDragAndRelease>();
        input->towerInputLayerMask = 1u << Layers::TOWER_INPUT_INT;
        input->groundLayerMask = 1u << Layers::GROUND_INT;
        Engine::MakeLive(drag);

        GameObject* events = GameObject::CreateLive("EventSystem");
        events->AddComponent<EventSystem>();
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        ControlPanel<GUIMenuController>(canvas, "MenuPanel");
        ControlPanel<GUIWinController>(canvas, "WinPanel");
        ControlPanel<GUILoseController>(canvas, "LosePanel");
        // The panels, the menu's coin counter and its upgrade buttons, as the Main scene has them.
        BuildMenuPanels(canvas, events);
        Engine::MakeLive(canvas);
        UpgradeManager::instance()->MenuController = canvas->GetComponentInChildren<GUIMenuController>();
        return BotPlayer::Install(strategy, levelsToPlay);
    }
    static GUIUpgradeButton* UpgradeButton(UpgradeType type) {
        for (const Ref<GUIUpgradeButton>& b : GUIMenuController::instance()->UpgradeButtons)
            if (b && b->UpgradeType == type) return b.get();
        return nullptr;
    }
    static int UpgradeLevels() {
        const PlayerProgress& p = GameManager::instance()->Progress;
        return p.CastleHpUpgradeLevel + p.UnitSpeedUpgradeLevel + p.ArrowDamageUpgradeLevel +
               p.MoneyEarningsUpgradeLevel;
    }

    static void Frames(int n) {
        for (int i = 0; i < n && !Application::quitRequested(); ++i) Engine::Frame(kFrame);
    }
    // Frames until `done` holds, at most `limit`; whether it came true.
    template <class F>
    static bool FramesUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Engine::Frame(kFrame);
        }
        return done();
    }
    static GameState State() { return GameManager::instance()->gameState(); }
    static Tower* TowerNamed(const std::string& name) {
        for (const Ref<Tower>& t : TowerManager::instance()->AllTowers)
            if (t && t->gameObject()->name == name) return t.get();
        return nullptr;
    }
    static Tower* Home() { return TowerNamed("CastleTower"); }
    static std::vector<PlayerUnit*> Walking() { return Engine::FindObjectsOfType<PlayerUnit>(); }
    static void SetUnits(Tower* t, int n) {
        while (t->NumberOfUnitsInside > n) t->RemoveUnit();
        while (t->NumberOfUnitsInside < n) t->AddUnit();
    }

    GameplayConfiguration* gameplay = nullptr;
    std::vector<std::string> reports;
    std::list<TempFolder> dirs_;  // a list keeps every folder in place as it grows
};

// ---- playing through the real controls ---------------------------------------------------------

TEST_F(BotPlayerTest, GreedyTapsStartThenDragsCastleSoldiersToTheTowerByTheEnemyPath) {
    BotPlayer* bot = BuildGame(BotStrategy::Greedy);
    ASSERT_TRUE(FramesUntil([] { return State() == GameState::Gameplay; }, 120)) << "the menu tap starts play";
    EXPECT_EQ(bot->TapsStarted(), 1);
    EXPECT_FALSE(TowerNamed("Near")->TowerSelectedGO->activeSelf());

    // The first drag: the castle tower is pressed and highlighted, then the soldiers leave.
    ASSERT_TRUE(FramesUntil([] { return Home()->TowerSelectedGO->activeSelf(); }, 120)) << "a press on the castle";
    ASSERT_TRUE(FramesUntil([] { return !Walking().empty(); }, 60)) << "the release sends soldiers";
    EXPECT_EQ(bot->DragsStarted(), 1);
    for (PlayerUnit* u : Walking()) EXPECT_EQ(u->DestinationTower(), TowerNamed("Near"));
    EXPECT_FALSE(Home()->TowerSelectedGO->activeSelf()) << "the gesture ended";
    EXPECT_FALSE(Input::GetMouseButton(0)) << "the finger is lifted";

    // Soldiers keep flowing: some arrive, and the bot keeps dragging.
    ASSERT_TRUE(FramesUntil([] { return TowerNamed("Near")->NumberOfUnitsInside > 0; }, 300));
    Frames(300);
    EXPECT_GE(bot->DragsStarted(), 2);
}

TEST_F(BotPlayerTest, IdleTapsToStartAndNeverGestures) {
    BotPlayer* bot = BuildGame(BotStrategy::Idle, 0, 500);
    ASSERT_TRUE(FramesUntil([] { return State() == GameState::Gameplay; }, 120));
    int presses = 0;
    for (int i = 0; i < 600; ++i) {
        Engine::Frame(kFrame);
        if (Input::GetMouseButtonDown(0)) ++presses;
    }
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(bot->DragsStarted(), 0);
    EXPECT_EQ(bot->TapsStarted(), 1);
    EXPECT_TRUE(Walking().empty());
    EXPECT_GT(Home()->NumberOfUnitsInside, 20) << "the castle only produces";
    EXPECT_EQ(GameManager::instance()->Progress.coins, 500) << "idle buys nothing";
}

// ---- level ends ----------------------------------------------------------------------------------

struct EndCase {
    const char* name;
    bool win;
    int levelsToPlay;
    const char* line;  // the report, with the sim_seconds left out
    bool quits;
};

class BotLevelEndTest : public BotPlayerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(BotLevelEndTest, ReportsTheLevelPlayedAndQuitsOrGoesOn) {
    const EndCase& c = GetParam();
    BotPlayer* bot = BuildGame(BotStrategy::Idle, c.levelsToPlay);
    ASSERT_TRUE(FramesUntil([] { return State() == GameState::Gameplay; }, 120));
    GameManager::instance()->Progress.coins = 30;
    Castle* castle = GameManager::instance()->currentLevelManager->Castle.get();
    castle->HP = 45;
    if (c.win) GameManager::instance()->OnLevelWin();
    else GameManager::instance()->OnLevelLose();

    ASSERT_EQ(reports.size(), 1u);
    const std::string& line = reports[0];
    EXPECT_EQ(line.substr(0, line.find(",\"sim_seconds\":")), c.line);
    EXPECT_EQ(Application::quitRequested(), c.quits);
    EXPECT_EQ(bot->LevelsEnded(), 1);
    if (c.quits) return;
    // Going on: the result screen is tapped away, and the menu's tap starts the next level.
    ASSERT_TRUE(FramesUntil([] { return State() == GameState::Menu; }, 240));
    ASSERT_TRUE(FramesUntil([] { return State() == GameState::Gameplay; }, 240));
    EXPECT_EQ(bot->TapsStarted(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BotLevelEndTest,
    ::testing::Values(
        EndCase{"win_last", true, 1,
                R"({"event":"level_end","level":-1,"result":"win","castle_hp":45,"castle_max_hp":60,"coins":30)", true},
        EndCase{"lose_last", false, 1,
                R"({"event":"level_end","level":-1,"result":"lose","castle_hp":45,"castle_max_hp":60,"coins":30)",
                true},
        EndCase{"win_then_more", true, 2,
                R"({"event":"level_end","level":-1,"result":"win","castle_hp":45,"castle_max_hp":60,"coins":30)",
                false},
        EndCase{"lose_without_limit", false, 0,
                R"({"event":"level_end","level":-1,"result":"lose","castle_hp":45,"castle_max_hp":60,"coins":30)",
                false}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

TEST_F(BotPlayerTest, ReportLineCarriesTheSimulatedSeconds) {
    EXPECT_EQ(
        BotPlayer::LevelEndLine(3, true, 12, 61.0f, 250, 83.25),
        R"({"event":"level_end","level":3,"result":"win","castle_hp":12,"castle_max_hp":61,"coins":250,"sim_seconds":83.250})");
}

TEST_F(BotPlayerTest, PlayEndingMidDragLiftsTheFinger) {
    BuildGame(BotStrategy::Greedy);
    ASSERT_TRUE(FramesUntil([] { return State() == GameState::Gameplay; }, 120));
    ASSERT_TRUE(FramesUntil([] { return Input::GetMouseButton(0); }, 120)) << "a drag is under way";
    GameManager::instance()->OnLevelLose();
    Frames(2);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Walking().empty()) << "nothing was sent";
}

// ---- the greedy choice ---------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    int home, nearUnits, farUnits, outpostUnits;  // soldiers on the roofs
    int castleHp;                                 // of 60
    bool enemyAtFar;                              // an enemy in view beside the far tower
    bool enemyOffScreen;                          // an enemy still at the spawn point, out of view
    const char* from;                             // nullptr: no drag worth making
    const char* to;
};

class BotChoiceTest : public BotPlayerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(BotChoiceTest, PicksTheDragAPlayerWould) {
    const MoveCase& c = GetParam();
    BotPlayer* bot = BuildGame(BotStrategy::Greedy);
    Frames(2);  // the menu has loaded the level and the castle has its hit points
    SetUnits(Home(), c.home);
    SetUnits(TowerNamed("Near"), c.nearUnits);
    SetUnits(TowerNamed("Far"), c.farUnits);
    SetUnits(TowerNamed("Outpost"), c.outpostUnits);
    GameManager::instance()->currentLevelManager->Castle->HP = c.castleHp;
    if (c.enemyAtFar) GameObject::CreateLive("Enemy")->AddComponent<EnemyUnit>()->transform()->set_position(kFarPos);
    if (c.enemyOffScreen)
        GameObject::CreateLive("Enemy")->AddComponent<EnemyUnit>()->transform()->set_position({0.0f, 0.0f, 100.0f});

    const std::optional<BotPlayer::Move> move = bot->ChooseMove();
    if (!c.from) {
        EXPECT_FALSE(move.has_value());
        return;
    }
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->from->gameObject()->name, c.from);
    EXPECT_EQ(move->to->gameObject()->name, c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, BotChoiceTest,
    ::testing::Values(
        MoveCase{"empty_towers_the_one_by_the_path", 20, 0, 0, 0, 60, false, false, "CastleTower", "Near"},
        MoveCase{"crowded_path_towers_the_other", 20, 40, 0, 40, 60, false, false, "CastleTower", "Far"},
        MoveCase{"relay_to_a_tower_the_castle_cannot_reach", 20, 40, 40, 0, 60, false, false, "CastleTower", "Near"},
        MoveCase{"enemy_in_view_draws_soldiers", 20, 10, 0, 0, 60, true, false, "CastleTower", "Far"},
        MoveCase{"enemy_out_of_view_does_not", 20, 10, 0, 0, 60, false, true, "CastleTower", "Near"},
        MoveCase{"too_few_to_send", 4, 0, 0, 0, 60, false, false, nullptr, nullptr},
        MoveCase{"low_hp_keeps_a_reserve", 12, 0, 0, 0, 20, false, false, nullptr, nullptr},
        MoveCase{"low_hp_sends_beyond_the_reserve", 16, 0, 0, 0, 20, false, false, "CastleTower", "Near"},
        MoveCase{"empty_castle_crowded_tower_passes_on", 0, 0, 30, 0, 60, false, false, "Far", "Near"},
        MoveCase{"relay_tower_passes_on_forward", 0, 30, 0, 0, 60, false, false, "Near", "Outpost"},
        MoveCase{"empty_castle_balanced_towers_rest", 0, 10, 10, 10, 60, false, false, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

// ---- upgrades between levels ------------------------------------------------------------------

struct UpgradeCase {
    const char* name;
    int coins;
    int castleLevel, speedLevel, damageLevel, moneyLevel;
    std::optional<UpgradeType> cheapest;
    int boughtInAVisit;
};

class BotUpgradeTest : public BotPlayerTest, public ::testing::WithParamInterface<UpgradeCase> {};

// The bot taps the menu's buttons, one purchase per tap, reading their prices and levels, until
// no button is enabled; then it taps to start.
TEST_P(BotUpgradeTest, BuysTheCheapestAffordableUntilNoneIsLeft) {
    const UpgradeCase& c = GetParam();
    BotPlayer* bot = BuildGame(BotStrategy::Greedy, 0, c.coins, 0);
    PlayerProgress& p = GameManager::instance()->Progress;
    p.CastleHpUpgradeLevel = c.castleLevel;
    p.UnitSpeedUpgradeLevel = c.speedLevel;
    p.ArrowDamageUpgradeLevel = c.damageLevel;
    p.MoneyEarningsUpgradeLevel = c.moneyLevel;
    const int before = UpgradeLevels();
    // The menu shows its buttons; they take taps once the menu's show time has passed.
    ASSERT_TRUE(FramesUntil([] { return GUIMenuController::instance()->TapToStartButton->IsInteractable(); }, 120));
    EXPECT_EQ(BotPlayer::CheapestAffordableUpgrade(), c.cheapest);
    ASSERT_TRUE(FramesUntil([] { return State() == GameState::Gameplay; }, 600));
    EXPECT_EQ(bot->UpgradeTapsStarted(), c.boughtInAVisit);
    EXPECT_EQ(UpgradeLevels() - before, c.boughtInAVisit) << "one purchase per tap";
    for (const Ref<GUIUpgradeButton>& b : GUIMenuController::instance()->UpgradeButtons)
        EXPECT_FALSE(b->IsActive) << "left enabled: " << UpgradeTypeName(b->UpgradeType);
}

// Default prices: 100 + 1.1 x level, rounded.
INSTANTIATE_TEST_SUITE_P(
    Upgrades, BotUpgradeTest,
    ::testing::Values(UpgradeCase{"nothing_affordable", 99, 0, 0, 0, 0, std::nullopt, 0},
                      UpgradeCase{"equal_prices_first_type", 100, 0, 0, 0, 0, UpgradeType::CastleHP, 1},
                      UpgradeCase{"cheaper_price_wins", 110, 3, 0, 2, 0, UpgradeType::UnitSpeed, 1},
                      UpgradeCase{"equal_prices_type_order", 104, 4, 3, 3, 4, UpgradeType::UnitSpeed, 1},
                      UpgradeCase{"several_in_one_visit", 420, 0, 0, 0, 0, UpgradeType::CastleHP, 4}),
    [](const ::testing::TestParamInfo<UpgradeCase>& p) { return std::string(p.param.name); });

TEST_F(BotPlayerTest, GreedyBuysInTheMenuBeforeItStarts) {
    BuildGame(BotStrategy::Greedy, 0, 250, 0);
    ASSERT_TRUE(FramesUntil([] { return State() == GameState::Gameplay; }, 300));
    const PlayerProgress& p = GameManager::instance()->Progress;
    EXPECT_EQ(p.coins, 50);
    EXPECT_EQ(p.CastleHpUpgradeLevel, 1);
    EXPECT_EQ(p.UnitSpeedUpgradeLevel, 1);
    EXPECT_EQ(p.ArrowDamageUpgradeLevel, 0);
}

// The purchase comes from a press and a release on the button's rectangle, and the button then
// shows the next level and price (greyed, since the coins left do not cover it).
TEST_F(BotPlayerTest, UpgradeTapRaisesTheLevelAndTheButtonShowsIt) {
    BotPlayer* bot = BuildGame(BotStrategy::Greedy, 0, 150, 0);
    Frames(1);
    GUIUpgradeButton* castle = UpgradeButton(UpgradeType::CastleHP);
    ASSERT_NE(castle, nullptr);
    EXPECT_EQ(castle->LevelText->text, "LEVEL 0");
    EXPECT_EQ(castle->PriceText->text, "100 <sprite=0>");
    EXPECT_TRUE(castle->IsActive);
    const RectTransform* rect = castle->GetComponent<RectTransform>();
    std::vector<glm::vec2> presses;
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (Input::GetMouseButtonDown(0)) presses.emplace_back(Input::mousePosition());
            return GameManager::instance()->Progress.CastleHpUpgradeLevel == 1;
        },
        120));
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_TRUE(rect->ContainsScreenPoint(presses[0])) << "pressed where the button is";
    EXPECT_EQ(bot->UpgradeTapsStarted(), 1);
    EXPECT_EQ(State(), GameState::Menu) << "the start tap comes after the bot's wait";
    EXPECT_EQ(GameManager::instance()->Progress.coins, 50);
    EXPECT_EQ(castle->LevelText->text, "LEVEL 1");
    EXPECT_EQ(castle->PriceText->text, "101 <sprite=0>");
    EXPECT_FALSE(castle->IsActive);
    EXPECT_FALSE(UpgradeButton(UpgradeType::UnitSpeed)->IsActive) << "every button is refreshed";
}

// Before the tutorial is won the menu hides its upgrades, and the bot buys nothing it cannot see.
TEST_F(BotPlayerTest, HiddenUpgradesAreNotBought) {
    BotPlayer* bot = BuildGame(BotStrategy::Greedy, 0, 500);
    ASSERT_TRUE(FramesUntil([] { return State() == GameState::Gameplay; }, 300));
    EXPECT_EQ(bot->UpgradeTapsStarted(), 0);
    EXPECT_EQ(GameManager::instance()->Progress.coins, 500);
}

// ---- record and replay ---------------------------------------------------------------------------

class BotReplayTest : public BotPlayerTest {
protected:
    static constexpr int kRunFrames = 900;

    // A recorded greedy run of kRunFrames frames; returns the final state hash.
    uint64_t RecordRun(const std::string& file) {
        Random::InitState(kSeed);
        EXPECT_TRUE(InputRecorder::StartRecording(file, kSeed));
        BuildGame(BotStrategy::Greedy, 0, 150, 0);  // an upgrade tap, then play
        Frames(kRunFrames);
        InputRecorder::StopRecording();
        return Engine::StateHash();
    }
    // The same game replaying `recording`: the bot is there but its own events are dropped.
    uint64_t ReplayRun(InputRecording recording) {
        Restart();
        Random::InitState(recording.seed);
        InputRecorder::StartReplay(std::move(recording));
        BuildGame(BotStrategy::Greedy, 0, 150, 0);
        Frames(kRunFrames + 5);
        return Engine::StateHash();
    }
    static InputRecording Read(const std::string& file) {
        std::string text;
        EXPECT_TRUE(FileIo::ReadWholeFile(file, text));
        std::optional<InputRecording> rec = InputRecorder::Parse(text);
        EXPECT_TRUE(rec.has_value());
        return rec ? *rec : InputRecording{};
    }
};

TEST_F(BotReplayTest, ReplayOfABotRunEndsInTheSameState) {
    const std::string file = NewDir() + "/run.jsonl";
    const uint64_t recorded = RecordRun(file);
    const int drags = Engine::FindObjectOfType<BotPlayer>()->DragsStarted();
    ASSERT_GE(drags, 2) << "the run has gestures worth replaying";
    const InputRecording rec = Read(file);
    EXPECT_EQ(rec.seed, kSeed);
    ASSERT_EQ(rec.endFrame, kRunFrames);

    EXPECT_EQ(ReplayRun(rec), recorded);
    EXPECT_TRUE(Application::quitRequested()) << "the replay stops where its recording stopped";
    EXPECT_EQ(Time::frameCount(), kRunFrames);
    EXPECT_EQ(Engine::FindObjectOfType<BotPlayer>()->DragsStarted(), drags) << "the bot kept in step";
}

TEST_F(BotReplayTest, ReplayMissingOneDragEndsElsewhere) {
    const std::string file = NewDir() + "/run.jsonl";
    const uint64_t recorded = RecordRun(file);
    InputRecording rec = Read(file);
    // Drop the last press and everything after it that belongs to it.
    size_t lastDown = rec.events.size();
    for (size_t i = 0; i < rec.events.size(); ++i)
        if (rec.events[i].event.type == InputEventType::PointerDown) lastDown = i;
    ASSERT_LT(lastDown, rec.events.size());
    rec.events.resize(lastDown);
    EXPECT_NE(ReplayRun(rec), recorded);
}

TEST(BotSchemeOptions, CommandLineNamesPickTheSchemeAndTheGameType) {
    const struct {
        const char* text;
        std::optional<InputType> input;
        std::optional<GameType> game;
    } cases[] = {
        {"circle", InputType::TapAndHold_CircleRange, std::nullopt},
        {"all", InputType::TapAndHold_GetFromAllTowers, std::nullopt},
        {"hold", InputType::DragAndHold_State, std::nullopt},
        {"release", InputType::DragAndRelease, std::nullopt},
        {"classic", std::nullopt, GameType::Classic},
        {"crossing", std::nullopt, GameType::WithUnitCrossing},
        {"Release", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseInputTypeOption(c.text), c.input) << c.text;
        EXPECT_EQ(ParseGameTypeOption(c.text), c.game) << c.text;
    }
}

// ---- every gesture scheme on the game's first level ----------------------------------------------

struct SchemeCase {
    const char* name;
    InputType input;
    GameType game;
    bool sends;  // soldiers leave a tower at some point of the level
};

class BotSchemeTest : public ProcessTest, public ::testing::WithParamInterface<SchemeCase> {
protected:
    void SetUp() override { Random::InitState(kSeed); }
    void TearDown() override { BotPlayer::SetReportSink(nullptr); }
    // The level's towers get their tap inputs where their templates have none, and presses go
    // to the touch boxes only (the attack ranges would take them otherwise).
    static void PrepareTapInputs(TowerManager* manager) {
        for (const Ref<Tower>& t : manager->AllTowers) {
            TowerInputColliderSize* touch = t ? t->towerInputColliderSize.get() : nullptr;
            if (!touch) continue;
            GameObject* go = touch->gameObject();
            if (go->GetComponent<TowerInputGetFromAll>() || go->GetComponent<TowerInputWithAnimatedRange>()) continue;
            AddTowerTapInputs(go);
            t->SetupTowerInput();
        }
        Camera::main()->eventMask = 1u << Layers::TOWER_INPUT_INT;
    }
};

TEST_P(BotSchemeTest, GreedyBotEndsTheLevel) {
    const SchemeCase& c = GetParam();
    GameplayConfiguration::instance()->InputType = c.input;
    GameplayConfiguration::instance()->GameType = c.game;
    RegisterGame();
    PlayerProgress p;
    p.Level = 0;
    PlayerProgressHelper::SavePlayerProgress(&p);
    Engine::LoadSceneNow(Scenes::MAIN);
    if (c.input == InputType::DragAndHold_State && !Engine::FindObjectOfType<TowerInputDragAndHold>())
        BuildDragAndHoldInput();
    std::vector<std::string> reports;
    BotPlayer::SetReportSink([&reports](const std::string& line) { reports.push_back(line); });
    BotPlayer* bot = BotPlayer::Install(BotStrategy::Greedy, 1);

    Ref<TowerManager> prepared;  // the level whose towers have their tap inputs
    bool sent = false;
    constexpr int kLimit = 60 * 60 * 15;
    for (int i = 0; i < kLimit && !Application::quitRequested(); ++i) {
        Engine::Frame(kFrame);
        TowerManager* manager = Engine::FindObjectOfType<TowerManager>();
        if (manager && !prepared && !manager->AllTowers.empty()) {
            PrepareTapInputs(manager);
            prepared = manager;
        }
        if (!sent)
            for (PlayerUnit* u : Engine::FindObjectsOfType<PlayerUnit>())
                if (u->DestinationTower()) sent = true;
    }
    ASSERT_TRUE(Application::quitRequested()) << "the level did not end";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("\"level\":0"), std::string::npos) << reports[0];
    EXPECT_GT(bot->DragsStarted(), 0) << "the bot made its gestures";
    EXPECT_EQ(sent, c.sends);
    Engine::Frame(kFrame);  // the lift the bot injected at the end is applied
    EXPECT_FALSE(Input::GetMouseButton(0)) << "the finger is lifted at the end";
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, BotSchemeTest,
    ::testing::Values(
        SchemeCase{"release_classic", InputType::DragAndRelease, GameType::Classic, true},
        SchemeCase{"release_crossing", InputType::DragAndRelease, GameType::WithUnitCrossing, true},
        SchemeCase{"hold_classic", InputType::DragAndHold_State, GameType::Classic, true},
        SchemeCase{"hold_crossing", InputType::DragAndHold_State, GameType::WithUnitCrossing, true},
        SchemeCase{"all_classic", InputType::TapAndHold_GetFromAllTowers, GameType::Classic, true},
        SchemeCase{"all_crossing", InputType::TapAndHold_GetFromAllTowers, GameType::WithUnitCrossing, true},
        SchemeCase{"circle_classic", InputType::TapAndHold_CircleRange, GameType::Classic, true},
        // The towers answer the growing range only in the classic game.
        SchemeCase{"circle_crossing", InputType::TapAndHold_CircleRange, GameType::WithUnitCrossing, false}),
    [](const ::testing::TestParamInfo<SchemeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt
