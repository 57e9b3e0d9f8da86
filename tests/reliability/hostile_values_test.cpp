// Values at and past the ends of what the game allows, set where the file checks cannot stop
// them (in memory, by code or by a long run): the castle's hit points and the prices never wrap
// round, a purchase never pays the buyer, nothing is sold past its cap, no level list is indexed
// below zero, a wave of any size keeps the live enemies within their cap, and a recording's end
// cannot make a replay endless.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "economy/upgrade_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/engine/templates.h"
#include "platform/input/recording.h"
#include "platform/path/path_component.h"
#include "platform/tween/tweens.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "tests/support/process.h"
#include "towers/castle.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/gui_upgrade_button.h"
#include "units/enemy_spawner.h"
#include "units/enemy_unit.h"
#include "units/enemy_wave.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The run's managers over a fresh data folder; the levels named are templates the test registers.
class HostileValuesTest : public ProcessTest {
protected:
    void SetUp() override {
        for (const char* name : {"HostileTutorial", "HostileLevel"})
            Templates::Register(name, [name] { return GameObject::Create(name); });
        auto levels = std::make_unique<LevelsConfiguration>();
        levels->TutorialLevel = "HostileTutorial";
        levels->AllLevels = {"HostileLevel", "HostileLevel"};
        levels->LoopStartIndex = 0;
        LevelsConfiguration::set_instance(std::move(levels));
        GameObject::CreateLive("GameManager")->AddComponent<GameManager>();
        upgrades_ = GameObject::CreateLive("UpgradeManager")->AddComponent<UpgradeManager>();
        upgrades_->MoneySpawnList.assign(UpgradeManager::kMoneySpawnListCapacity, false);
    }
    // The shipped tuning changed by `edit`, set in memory past the file checks.
    static void Tune(const std::function<void(GameplayConfiguration&, UpgradeConfiguration&)>& edit) {
        GameplayConfiguration::ResetForTesting();
        UpgradeConfiguration::ResetForTesting();
        auto g = std::make_unique<GameplayConfiguration>(*GameplayConfiguration::instance());
        auto u = std::make_unique<UpgradeConfiguration>(*UpgradeConfiguration::instance());
        edit(*g, *u);
        GameplayConfiguration::set_instance(std::move(g));
        UpgradeConfiguration::set_instance(std::move(u));
    }
    static PlayerProgress& Progress() { return GameManager::instance()->Progress; }

    GUIUpgradeButton* AddButton(UpgradeType type) {
        GameObject* go = GameObject::Create("Upgrade");
        go->AddComponent<Button>();
        GUIUpgradeButton* b = go->AddComponent<GUIUpgradeButton>();
        b->UpgradeType = type;
        b->LevelText = GameObject::Create("Level")->AddComponent<Text>();
        b->PriceText = GameObject::Create("Price")->AddComponent<Text>();
        b->LevelText->transform()->SetParent(go->transform(), false);
        b->PriceText->transform()->SetParent(go->transform(), false);
        Engine::MakeLive(go);
        return b;
    }

    UpgradeManager* upgrades_ = nullptr;
};

// The effect and price formulas at the ends of every value the content checks allow, and past
// them where code or an old record sets a level: nothing wraps round, nothing goes negative.
TEST_F(HostileValuesTest, HitPointsAndPricesStayWithinIntAndNeverGoNegative) {
    using L = ContentLimits;
    const struct Case {
        const char* name;
        int base, perLevel, firstPrice;
        float priceMult;
        int level;
        int hp, price;
    } cases[] = {
        {"the largest content and record", L::kMaxBaseValue, L::kMaxPerLevel, L::kMaxBaseValue,
         static_cast<float>(L::kMaxPerLevel), PlayerProgress::kMaxUpgradeLevel, 1001000000, 1001000000},
        {"a level of 2^31-1 set in code", 60, L::kMaxPerLevel, 100, 1000.0f, INT_MAX, INT_MAX, INT_MAX},
        {"2^31-1 hit points per level set in code", 60, INT_MAX, 100, 1.1f, 2, INT_MAX, 102},
        {"a negative level set in code", 60, 1, 100, 1.1f, -1000000, 60, 100},
        {"a price growing by 3e38", 60, 1, 100, 3e38f, 3, 63, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tune([&](GameplayConfiguration& g, UpgradeConfiguration& u) {
            g.CastleBaseHP = c.base;
            u.CastleHpPerLevel = c.perLevel;
            u.CastleHpFirstPrice = c.firstPrice;
            u.CastleHpPriceMult = c.priceMult;
        });
        Progress().CastleHpUpgradeLevel = c.level;
        EXPECT_EQ(upgrades_->GetCastleHealth(), c.hp);
        EXPECT_EQ(upgrades_->GetCastleUpgradePrice(), c.price);
    }
}

// A purchase takes coins, never gives them; past the cap it takes nothing and changes nothing.
TEST_F(HostileValuesTest, APurchaseNeverPaysTheBuyerAndNothingIsSoldPastItsCap) {
    Tune([](GameplayConfiguration&, UpgradeConfiguration& u) { u.MaxNumberOfUnitSpeedUpgrades = 3; });
    const struct Case {
        const char* name;
        UpgradeType type;
        int level, price, coins;
        int levelAfter, coinsAfter;
    } cases[] = {
        {"a negative price", UpgradeType::CastleHP, 0, -138177, 1000, 1, 1000},
        {"below the cap", UpgradeType::UnitSpeed, 2, 102, 1000, 3, 898},
        {"at the cap", UpgradeType::UnitSpeed, 3, 103, 1000, 3, 1000},
        {"past the cap (an older record)", UpgradeType::UnitSpeed, 20, 122, 1000, 20, 1000},
        {"castle at the record's last level", UpgradeType::CastleHP, PlayerProgress::kMaxUpgradeLevel, 100, 1000,
         PlayerProgress::kMaxUpgradeLevel, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Progress().coins = c.coins;
        Progress().CastleHpUpgradeLevel = c.type == UpgradeType::CastleHP ? c.level : 0;
        Progress().UnitSpeedUpgradeLevel = c.type == UpgradeType::UnitSpeed ? c.level : 0;
        upgrades_->OnUpgradeBought(c.type, c.price);
        const int levelAfter =
            c.type == UpgradeType::CastleHP ? Progress().CastleHpUpgradeLevel : Progress().UnitSpeedUpgradeLevel;
        EXPECT_EQ(levelAfter, c.levelAfter);
        EXPECT_EQ(Progress().coins, c.coinsAfter);
    }
}

TEST_F(HostileValuesTest, AButtonAtItsCapShowsMaxAndTakesNoClick) {
    // Prices of 100 + 1.1 a level: 103 at level 3.
    Tune([](GameplayConfiguration&, UpgradeConfiguration& u) {
        u.MaxNumberOfArrowDamageUpgrades = 4;
        u.ArrowDamageFirstPrice = 100;
        u.ArrowDamagePriceMult = 1.1f;
    });
    GUIUpgradeButton* b = AddButton(UpgradeType::ArrowDamage);
    Progress().coins = 100000;
    for (const int level : {3, 4, 9}) {
        SCOPED_TRACE(level);
        Progress().ArrowDamageUpgradeLevel = level;
        b->UpdateButton();
        const bool capped = level >= 4;
        EXPECT_EQ(b->LevelText->text, "LEVEL " + std::to_string(level));
        EXPECT_EQ(b->PriceText->text, capped ? "MAX" : "103 <sprite=0>");
        EXPECT_EQ(b->IsActive, !capped);
        EXPECT_EQ(b->GetComponent<Button>()->interactable, !capped);
        EXPECT_EQ(b->ShownText(), "ArrowDamage LEVEL " + std::to_string(level) + (capped ? " MAX" : " 103"));
        LogCapture log;
        b->UI_UpgradeButtonClick();
        EXPECT_EQ(Progress().ArrowDamageUpgradeLevel, capped ? level : level + 1);
        EXPECT_EQ(Progress().coins, capped ? 100000 : 100000 - 103);
        EXPECT_EQ(log.ContainsSubstring("Upgrade bought"), !capped);
        Progress().coins = 100000;
    }
}

// No list is indexed below zero, and a win at the record's last level keeps it there, so the
// game never writes a record it would refuse.
TEST_F(HostileValuesTest, LevelsBelowTheTutorialPlayItAndTheLastLevelIsKept) {
    Engine::Frame(kFrame);  // the first frame: menu, level loaded
    for (const int level : {-2, -5, INT_MIN}) {
        SCOPED_TRACE(level);
        Progress().Level = level;
        LogCapture log;
        GameManager::instance()->GoToMenu();
        for (int i = 0; i < 3; ++i) Engine::Frame(kFrame);
        ASSERT_NE(GameManager::instance()->currentLevelObject(), nullptr);
        EXPECT_EQ(GameManager::instance()->currentLevelObject()->name, "HostileTutorial");
        EXPECT_TRUE(log.ContainsSubstring("does not exist; the tutorial is loaded"));
    }
    Progress().Level = PlayerProgress::kMaxLevel;
    GameManager::instance()->StartLevel();
    for (int i = 0; i < 2; ++i) Engine::Frame(kFrame);
    GameManager::instance()->OnLevelWin();
    EXPECT_EQ(Progress().Level, PlayerProgress::kMaxLevel);
    EXPECT_TRUE(PlayerProgressHelper::ReadPlayerProgress().Level == PlayerProgress::kMaxLevel)
        << "the saved record reads back";
}

// A wave of any size: at most kMaxLiveEnemies alive at once, and every enemy of the wave is
// still released as the others die.
TEST_F(HostileValuesTest, AHugeWaveKeepsTheLiveEnemiesWithinTheirCapAndStillReleasesThemAll) {
    Templates::Register("HostileEnemy", [] {
        GameObject* go = GameObject::Create("HostileEnemy");
        go->AddComponent<EnemyUnit>();
        return go;
    });
    Tune([](GameplayConfiguration& g, UpgradeConfiguration&) { g.RandomizeEnemySpawnDelay = false; });
    upgrades_->MoneySpawnList.clear();  // no kill pays: no flying coins to set up
    GameObject::CreateLive("GUI")->AddComponent<GUIGameplayController>();
    Engine::Frame(kFrame);
    Progress().Level = 0;
    GameObject* root = GameObject::Create("Level");
    LevelManager* level = root->AddComponent<LevelManager>();
    level->set_enabled(false);
    GameObject* castle = GameObject::Create("Castle");
    castle->transform()->SetParent(root->transform());
    level->Castle = castle->AddComponent<Castle>();
    level->Castle->StartNumberOfUnits = 0;
    GameObject* pathGo = GameObject::Create("EnemyPath");
    pathGo->transform()->SetParent(root->transform());
    auto* path = pathGo->AddComponent<BezierPathComponent>();
    // A road far longer than the run, so that no enemy leaves it by itself.
    path->SetAnchors({{0.0f, 0.0f, 5000.0f}, {0.0f, 0.0f, 2500.0f}, {0.0f, 0.0f, 0.0f}});
    GameObject* spawnerGo = GameObject::Create("EnemySpawner");
    spawnerGo->transform()->SetParent(root->transform());
    EnemySpawner* spawner = spawnerGo->AddComponent<EnemySpawner>();
    auto wave = std::make_shared<EnemyWaveSO>();
    wave->EnemyPrefab = "HostileEnemy";
    wave->NumberOfEnemies = 2 * EnemySpawner::kMaxLiveEnemies + 50;
    wave->EnemyDelay = 0.0f;
    spawner->AllWaves.push_back({wave, Ref<BezierPathComponent>(path)});
    level->EnemySpawner = spawner;
    Engine::MakeLive(root);
    GameManager::instance()->StartLevel();

    int fallen = 0;
    int mostAlive = 0;
    bool capReached = false;
    const auto releasing = [&] { return !spawner->AllWavesReleased() || spawner->SpawningInProgressCount() > 0; };
    for (int frame = 0; frame < 6000 && releasing(); ++frame) {
        Engine::Frame(kFrame);
        const int alive = static_cast<int>(spawner->AllEnemies().size());
        mostAlive = std::max(mostAlive, alive);
        ASSERT_LE(alive, EnemySpawner::kMaxLiveEnemies);
        // Once the field is full, every 20 frames a tenth of the cap falls, and the wave goes on.
        capReached = capReached || alive == EnemySpawner::kMaxLiveEnemies;
        if (capReached && frame % 20 == 19) {
            std::vector<EnemyUnit*> falling;
            for (const Ref<EnemyUnit>& e : spawner->AllEnemies())
                if (falling.size() < static_cast<size_t>(EnemySpawner::kMaxLiveEnemies / 10))
                    falling.push_back(e.get());
            for (EnemyUnit* e : falling) e->Die();
            fallen += static_cast<int>(falling.size());
        }
    }
    EXPECT_EQ(mostAlive, EnemySpawner::kMaxLiveEnemies);
    EXPECT_FALSE(releasing());
    EXPECT_EQ(fallen + static_cast<int>(spawner->AllEnemies().size()), wave->NumberOfEnemies)
        << "every enemy of the wave was released";
}

// The reader's view of a recording's end: whole, within reach of its events, never endless.
TEST(HostileRecordingTest, AnEndFarPastTheLastEventIsCappedAndOneBeforeItRefused) {
    const std::string head = "{\"seed\":1}\n{\"frame\":7,\"type\":\"down\",\"x\":1,\"y\":2}\n";
    const int64_t tail = InputRecorder::kMaxTailFrames;
    const struct {
        const char* name;
        std::string end;
        std::optional<int64_t> endFrame;  // none: refused
        bool warned;
    } cases[] = {
        {"the recorder's own end", "{\"end\":6}", 6, false},
        {"an hour after the last event", "{\"end\":" + std::to_string(7 + tail) + "}", 7 + tail, false},
        {"a frame more", "{\"end\":" + std::to_string(8 + tail) + "}", 7 + tail, true},
        {"2^63-2", "{\"end\":9223372036854775806}", 7 + tail, true},
        {"2^63", "{\"end\":9223372036854775808}", std::nullopt, false},
        {"before the last event", "{\"end\":5}", std::nullopt, false},
        {"negative", "{\"end\":-1}", std::nullopt, false},
        {"a fraction", "{\"end\":10.5}", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::optional<InputRecording> rec = InputRecorder::Parse(head + c.end + "\n", &error);
        ASSERT_EQ(rec.has_value(), c.endFrame.has_value()) << error;
        if (!rec) continue;
        EXPECT_EQ(rec->endFrame, c.endFrame);
        EXPECT_EQ(!rec->warning.empty(), c.warned) << rec->warning;
    }
}

}  // namespace
}  // namespace tt
