/*
 * Runs the upgrade economy inside a small live scene: effect values, prices, purchases, the
 * repeating coin-drop cycle and the coins paid by the gameplay GUI. The fixture builds the
 * managers and swaps whole configuration objects, so a case sets tuning and progress first and
 * then calls the manager, which answers from that shared state. Purchases are observed from
 * outside, through the progress fields, the broadcast message, the recorded haptics and the
 * particle effects. Where a case depends on startup work or on elapsed time, it steps the engine
 * by hand in fixed frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "economy/upgrade_manager.h"
#include "economy/vfx_manager.h"
#include "platform/anim/particles.h"
#include "platform/device/haptics.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "services/haptics_manager.h"
#include "tests/support/process.h"
#include "ui/gui_gameplay_controller.h"

namespace tt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A scene with the run's managers: the game manager (its progress starts fresh in a temporary
// folder), the upgrade manager with a 100-entry cycle, haptics on a recording back end.
class UpgradeManagerTest : public ProcessTest {
protected:
    // The first two steps replace configuration before any manager exists, so nothing created
    // below can pick up the shipped upgrade tuning or a real tutorial level.
    void SetUp() override {
        // No level template may load at the game manager's first frame.
        LevelsConfiguration::instance()->TutorialLevel = "UpgradeTestNoLevel";
        // The rules' defaults: the cases below are the rules' own examples.
        EditUpgrades([](UpgradeConfiguration&) {});
        // The backend is kept as a raw pointer so cases can read what was played. It goes in
        // before the haptics manager is created, and TearDown detaches it again.
        haptics_ = &Haptics::Install<RecordingHapticsBackend>();
        GameObject::CreateLive("GameManager")->AddComponent<GameManager>();
        GameObject::CreateLive("HapticsManager")->AddComponent<HapticsManager>();
        manager_ = GameObject::CreateLive("UpgradeManager")->AddComponent<UpgradeManager>();
        // The length given here is the length of the cycle: a rebuild refills the list without
        // resizing it, and an empty list never pays. The entries start as false and mean nothing
        // until SetMoneySpawnList runs.
        manager_->MoneySpawnList.assign(UpgradeManager::kMoneySpawnListCapacity, false);
    }
    void TearDown() override { Haptics::SetBackend(nullptr); }
    // Replaces the upgrade tuning with the rules' defaults (the code's; the shipped content is
    // tuned apart from them) changed by `edit`.
    static void EditUpgrades(const std::function<void(UpgradeConfiguration&)>& edit) {
        // Each call starts from a newly built object, so edits don't accumulate: a second call
        // drops whatever the first one changed. A case that needs two changes must make both in
        // one `edit`.
        auto up = std::make_unique<UpgradeConfiguration>();
        edit(*up);
        UpgradeConfiguration::set_instance(std::move(up));
    }
    // Starts from the shipped gameplay tuning and changes just the base share. The ASSERT leaves
    // only this helper, so on a failed load the caller carries on with the old configuration.
    static void SetMoneyShare(float share) {
        std::unique_ptr<GameplayConfiguration> g = Configuration::Load<GameplayConfiguration>();
        ASSERT_NE(g, nullptr) << "the shipped tuning is missing";
        g->MoneyPercetage = share;
        GameplayConfiguration::set_instance(std::move(g));
    }
    // Returns a reference to the game manager's own progress, so a write through it is what the
    // upgrade manager reads on its next call.
    static PlayerProgress& Progress() { return GameManager::instance()->Progress; }
    // Steps whole frames until the time is covered. The small tolerance absorbs the rounding error
    // of repeated addition, which could otherwise add a frame: 0.45 s is meant to be 27 frames,
    // not 28.
    static void Frames(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += kFrame) Engine::Frame(kFrame);
    }

    UpgradeManager* manager_ = nullptr;
    RecordingHapticsBackend* haptics_ = nullptr;
};

// Prices depend on this rounding. A half goes to the even side, so 1.5 and 2.5 both give 2, while
// 2.4999 and 2.5001 check that only an exact half gets this treatment. Negative values mirror
// positive ones, with -1.5 giving -2.
TEST_F(UpgradeManagerTest, NearestIntSendsHalvesToTheEvenNeighbour) {
    const struct {
        float value;
        int expected;
    } cases[] = {{0.5f, 0},    {1.5f, 2},  {2.5f, 2},   {3.5f, 4},   {116.5f, 116}, {2.4999f, 2},
                 {2.5001f, 3}, {-0.5f, 0}, {-1.5f, -2}, {-2.6f, -3}, {7.0f, 7}};
    for (const auto& c : cases) EXPECT_EQ(UpgradeManager::NearestInt(c.value), c.expected) << c.value;
}

// Each effect is a base plus one step per level, and the cap limits the level that counts, not the
// result. Damage level 5 with a cap of 3 gives 1 + 3 = 4, and money level 7 with a cap of 2 gives
// 0.25 + 2 = 2.25, so a share may exceed 1. Castle health ignores caps: 60 + 250 = 310.
TEST_F(UpgradeManagerTest, EffectValuesFollowLevelsAndCaps) {
    const struct {
        const char* name;
        int castle, speed, damage, money;
        int maxSpeed, maxDamage, maxMoney;
        int hp;
        float speedAdd, arrowDamage, share;
    } cases[] = {
        {"defaults, no upgrades", 0, 0, 0, 0, 100, 100, 100, 60, 0.0f, 1.0f, 0.25f},
        {"one castle level", 1, 0, 0, 0, 100, 100, 100, 61, 0.0f, 1.0f, 0.25f},
        {"castle hit points have no cap", 250, 0, 0, 0, 0, 0, 0, 310, 0.0f, 1.0f, 0.25f},
        {"damage capped at 3 while the level is 5", 0, 0, 5, 0, 100, 3, 100, 60, 0.0f, 4.0f, 0.25f},
        {"speed below its cap", 0, 3, 0, 0, 4, 100, 100, 60, 3.0f, 1.0f, 0.25f},
        {"speed past its cap", 0, 9, 0, 0, 4, 100, 100, 60, 4.0f, 1.0f, 0.25f},
        {"money share capped", 0, 0, 0, 7, 100, 100, 2, 60, 0.0f, 1.0f, 2.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditUpgrades([&](UpgradeConfiguration& up) {
            up.MaxNumberOfUnitSpeedUpgrades = c.maxSpeed;
            up.MaxNumberOfArrowDamageUpgrades = c.maxDamage;
            up.MaxNumberOfMoneyEarningsUpgrades = c.maxMoney;
        });
        Progress().CastleHpUpgradeLevel = c.castle;
        Progress().UnitSpeedUpgradeLevel = c.speed;
        Progress().ArrowDamageUpgradeLevel = c.damage;
        Progress().MoneyEarningsUpgradeLevel = c.money;
        EXPECT_EQ(manager_->GetCastleHealth(), c.hp);
        EXPECT_FLOAT_EQ(manager_->GetUnitSpeedMult(), c.speedAdd);
        EXPECT_FLOAT_EQ(manager_->GetArrowDamage(), c.arrowDamage);
        EXPECT_FLOAT_EQ(manager_->GetMoneyEarningsPercentage(), c.share);
    }
}

// Ties one price method to the progress level and the two tuning fields it must read. Member
// pointers let a single loop run the same table over all four upgrades, and a getter wired to the
// wrong field fails there.
struct PriceGetter {
    const char* name;
    int (UpgradeManager::*price)() const;
    int PlayerProgress::*level;
    int32_t UpgradeConfiguration::*firstPrice;
    float UpgradeConfiguration::*priceMult;
};

const PriceGetter kPrices[] = {
    {"castle", &UpgradeManager::GetCastleUpgradePrice, &PlayerProgress::CastleHpUpgradeLevel,
     &UpgradeConfiguration::CastleHpFirstPrice, &UpgradeConfiguration::CastleHpPriceMult},
    {"speed", &UpgradeManager::GetUnitSpeedUpgradePrice, &PlayerProgress::UnitSpeedUpgradeLevel,
     &UpgradeConfiguration::UnitSpeedFirstPrice, &UpgradeConfiguration::UnitSpeedPriceMult},
    {"damage", &UpgradeManager::GetArrowDamageUpgradePrice, &PlayerProgress::ArrowDamageUpgradeLevel,
     &UpgradeConfiguration::ArrowDamageFirstPrice, &UpgradeConfiguration::ArrowDamagePriceMult},
    {"money", &UpgradeManager::GetMoneyEarningsUpgradePrice, &PlayerProgress::MoneyEarningsUpgradeLevel,
     &UpgradeConfiguration::MoneyEarningsFirstPrice, &UpgradeConfiguration::MoneyEarningsPriceMult},
};

// The price is the first price plus the multiplier times the level, rounded once at the end;
// despite its name the multiplier doesn't compound. With 100 and 1.1, level 5 gives 105.5, which
// rounds to 106, and level 15 gives 116.5, which rounds to 116.
TEST_F(UpgradeManagerTest, PricesGrowLinearlyAndRoundHalvesToEven) {
    const struct {
        int32_t first;
        float mult;
        int level;
        int expected;
    } cases[] = {
        {100, 1.1f, 0, 100}, {100, 1.1f, 1, 101}, {100, 1.1f, 2, 102}, {100, 1.1f, 3, 103},
        {100, 1.1f, 4, 104}, {100, 1.1f, 5, 106}, {100, 1.1f, 6, 107}, {100, 1.1f, 15, 116},
        {50, 2.5f, 1, 52},   {50, 2.5f, 3, 58},   {0, 0.5f, 1, 0},     {0, 0.5f, 3, 2},
    };
    for (const PriceGetter& getter : kPrices) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(getter.name) + " level " + std::to_string(c.level) + " first " +
                         std::to_string(c.first));
            EditUpgrades([&](UpgradeConfiguration& up) {
                up.*getter.firstPrice = c.first;
                up.*getter.priceMult = c.mult;
            });
            Progress() = PlayerProgress{};
            Progress().*getter.level = c.level;
            EXPECT_EQ((manager_->*getter.price)(), c.expected);
            // The other three prices follow their own levels, still at 0.
            for (const PriceGetter& other : kPrices)
                if (&other != &getter) {
                    // 100 is the default first price. It holds for the others because EditUpgrades
                    // rebuilt the defaults and changed only the fields of the getter under test.
                    EXPECT_EQ((manager_->*other.price)(), 100) << other.name;
                }
        }
    }
}

// What a listener of "OnUpdateBought" sees at the moment of the broadcast.
struct PurchaseWatcher {
    int broadcasts = 0;
    int levelSeen = -1;
    int coinsSeen = -1;
    // Selects which level to record. While it is null, levelSeen stays at -1, which no real level
    // matches.
    int PlayerProgress::*level = nullptr;
    void OnBought() {
        ++broadcasts;
        const PlayerProgress& p = GameManager::instance()->Progress;
        levelSeen = level ? p.*level : -1;
        coinsSeen = p.coins;
    }
    // The messenger is given this object's address, so a watcher must stay where it was built and
    // must not be copied. The destructor removes the same listener, which keeps later broadcasts
    // from reaching a dead object.
    PurchaseWatcher() { Messenger<>::AddListener(Message::OnUpdateBought, this, &PurchaseWatcher::OnBought); }
    ~PurchaseWatcher() { Messenger<>::RemoveListener(Message::OnUpdateBought, this, &PurchaseWatcher::OnBought); }
};

// The manager doesn't refuse a purchase the player can't afford: 30 coins at a price of 100 still
// raise the level, and the balance stops at 0 instead of going negative. A type outside the enum
// raises no level, yet it is still charged, broadcast and felt, taking 500 coins to 400.
TEST_F(UpgradeManagerTest, PurchaseRaisesTheLevelBroadcastsThenSpendsCoins) {
    const struct {
        UpgradeType type;
        int PlayerProgress::*level;  // null: the type upgrades nothing
        int coins, price, coinsAfter;
    } cases[] = {
        {UpgradeType::CastleHP, &PlayerProgress::CastleHpUpgradeLevel, 150, 100, 50},
        {UpgradeType::UnitSpeed, &PlayerProgress::UnitSpeedUpgradeLevel, 100, 100, 0},
        {UpgradeType::ArrowDamage, &PlayerProgress::ArrowDamageUpgradeLevel, 30, 100, 0},
        {UpgradeType::MoneyEarnings, &PlayerProgress::MoneyEarningsUpgradeLevel, 1000, 104, 896},
        {static_cast<UpgradeType>(7), nullptr, 500, 100, 400},
    };
    int PlayerProgress::*const allLevels[] = {
        &PlayerProgress::CastleHpUpgradeLevel, &PlayerProgress::UnitSpeedUpgradeLevel,
        &PlayerProgress::ArrowDamageUpgradeLevel, &PlayerProgress::MoneyEarningsUpgradeLevel};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Progress() = PlayerProgress{};
        Progress().coins = c.coins;
        // The recording backend lives for the whole test, so without clearing it the later cases
        // would also see the earlier pulses.
        haptics_->Clear();
        // Built anew for each case, so its count starts at 0 and exactly one broadcast per
        // purchase can be expected.
        PurchaseWatcher watcher;
        watcher.level = c.level;

        manager_->OnUpgradeBought(c.type, c.price);

        // Compares member pointers, so only the bought upgrade may stand at 1 and the other three
        // must still be 0. For the null case nothing matches and all four must be 0.
        for (int PlayerProgress::*level : allLevels) EXPECT_EQ(Progress().*level, level == c.level ? 1 : 0);
        EXPECT_EQ(Progress().coins, c.coinsAfter);
        EXPECT_EQ(watcher.broadcasts, 1);
        if (c.level) {
            EXPECT_EQ(watcher.levelSeen, 1) << "the level changes before the broadcast";
        }
        EXPECT_EQ(watcher.coinsSeen, c.coins) << "the coins are taken after the broadcast";
        EXPECT_EQ(haptics_->PlayedTypes(), std::vector<HapticType>{HapticType::Selection});
    }
}

TEST_F(UpgradeManagerTest, PurchaseWithoutHapticsManagerStillApplies) {
    // Only the manager goes; the recording backend stays installed. The empty list at the end
    // therefore shows that purchase haptics pass through the manager, and that its absence doesn't
    // interrupt the purchase.
    GameObject::DestroyImmediate(HapticsManager::instance->gameObject());
    Progress().coins = 200;
    manager_->OnUpgradeBought(UpgradeType::CastleHP, 100);
    EXPECT_EQ(Progress().CastleHpUpgradeLevel, 1);
    EXPECT_EQ(Progress().coins, 100);
    EXPECT_TRUE(haptics_->PlayedTypes().empty());
}

TEST_F(UpgradeManagerTest, VfxManagerPlaysBothEffectsOnEachPurchaseWhileEnabled) {
    GameObject* go = GameObject::CreateLive("Vfx");
    auto makeEffect = [](const char* name) {
        ParticleSystem* p = GameObject::CreateLive(name)->AddComponent<ParticleSystem>();
        p->playOnAwake = false;
        p->looping = false;
        // Clears any playback that may have begun when the component was added, before playOnAwake
        // was turned off. The later checks mean something only if both effects start out stopped.
        p->Stop(ParticleStop::StopEmittingAndClear);
        return p;
    };
    VfxManager* vfx = go->AddComponent<VfxManager>();
    ParticleSystem* right = makeEffect("Right");
    ParticleSystem* left = makeEffect("Left");
    vfx->UpgreadeParticleRight = right;
    vfx->UpgreadeParticleLeft = left;
    ASSERT_FALSE(right->isPlaying());

    // A price of 0 lets the purchase go through without needing any coins, since only the
    // broadcast matters here.
    manager_->OnUpgradeBought(UpgradeType::CastleHP, 0);
    EXPECT_TRUE(right->isPlaying());
    EXPECT_TRUE(left->isPlaying());

    // Both effects must be stopped by hand first; otherwise playback left from the first purchase
    // would look like a reaction of the disabled manager.
    right->Stop(ParticleStop::StopEmittingAndClear);
    left->Stop(ParticleStop::StopEmittingAndClear);
    vfx->set_enabled(false);
    manager_->OnUpgradeBought(UpgradeType::CastleHP, 0);
    EXPECT_FALSE(right->isPlaying()) << "a disabled manager no longer listens";
    EXPECT_FALSE(left->isPlaying());

    // Empties one reference while the manager is disabled. Enabling it makes it listen again, and
    // the right effect must still play although its partner is gone.
    vfx->UpgreadeParticleLeft.reset();
    vfx->set_enabled(true);
    manager_->OnUpgradeBought(UpgradeType::CastleHP, 0);
    EXPECT_TRUE(right->isPlaying()) << "a missing effect is skipped";
}

int TrueCount(const std::vector<bool>& list) {
    int n = 0;
    for (bool b : list) n += b;
    return n;
}

// The first entry is forced to pay, which explains the ranges. A share of 0.25 marks 25 of 100
// entries, and the total is 25 if the first was among them or 26 if it had to be added. A share of
// 0 therefore still pays once per pass, and anything above 1 fills the cycle.
TEST_F(UpgradeManagerTest, CoinDropCycleHoldsTheShareAndAnswersKillsInOrder) {
    const struct {
        float share;
        int minTrue, maxTrue;
    } cases[] = {{0.25f, 25, 26}, {0.0f, 1, 1}, {1.0f, 100, 100}, {1.5f, 100, 100}, {0.333f, 33, 34}};
    for (const auto& c : cases) {
        for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
            SCOPED_TRACE("share " + std::to_string(c.share) + " seed " + std::to_string(seed));
            SetMoneyShare(c.share);
            Random::InitState(seed);
            // Rebuilding doesn't rewind the position, so it is reset here to line up kill 0 with
            // entry 0.
            manager_->MoneyIndex = 0;
            manager_->SetMoneySpawnList();
            // A copy, taken before any kill is answered. Comparing against the live list would
            // miss a reshuffle at the end of the first pass.
            const std::vector<bool> cycle = manager_->MoneySpawnList;
            ASSERT_EQ(cycle.size(), 100u) << "the cycle keeps its length";
            EXPECT_TRUE(cycle[0]) << "every pass starts with a paying kill";
            EXPECT_GE(TrueCount(cycle), c.minTrue);
            EXPECT_LE(TrueCount(cycle), c.maxTrue);
            // Two passes: the same pattern answers the kills in order, with no reshuffle.
            for (int kill = 0; kill < 200; ++kill) ASSERT_EQ(manager_->SpawnMoney(), cycle[kill % 100]) << kill;
        }
    }
}

TEST_F(UpgradeManagerTest, CycleIsBuiltAtFirstFrameAndRebuiltByAMoneyPurchase) {
    // Both settings must be in place before the first frame, because that is when the manager
    // builds its cycle from them.
    SetMoneyShare(0.0f);
    EditUpgrades([](UpgradeConfiguration& up) { up.MoneyEarningsPerLevel = 0.5f; });
    Engine::Frame(kFrame);
    EXPECT_EQ(TrueCount(manager_->MoneySpawnList), 1) << "share 0: only the first kill pays";
    // Moves the position to 7, so the last check can tell a kept position from one reset to 0.
    for (int i = 0; i < 7; ++i) manager_->SpawnMoney();
    // The purchase lifts the level from 0 to 1, so the share becomes 0 + 1 * 0.5 and half of the
    // 100 entries pay, plus possibly the forced first one.
    manager_->OnUpgradeBought(UpgradeType::MoneyEarnings, 0);
    const int paying = TrueCount(manager_->MoneySpawnList);
    EXPECT_TRUE(paying == 50 || paying == 51) << paying;
    EXPECT_EQ(manager_->MoneyIndex, 7) << "a rebuild leaves the position in the cycle";
}

// With no entries there is nothing to index or to force to true, so both the rebuild and the kill
// must cope with a length of 0.
TEST_F(UpgradeManagerTest, EmptyCycleDropsNothing) {
    manager_->MoneySpawnList.clear();
    manager_->SetMoneySpawnList();
    EXPECT_FALSE(manager_->SpawnMoney());
}

// The immediate call pays 10 coins before any frame runs, taking 5 to 15. The delayed call must
// pay by unscaled time, so the same frames are run at time scale 1 and at 0, where a delay in game
// time would never end.
TEST_F(UpgradeManagerTest, FlyingCoinAddsTenAtOnceAndADelayedOneAfterRealTime) {
    GUIGameplayController* gui = GameObject::CreateLive("GUI")->AddComponent<GUIGameplayController>();
    Progress().coins = 5;
    gui->AddCoinOnPosition({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(Progress().coins, 15);

    const struct { float timeScale; } cases[] = {{1.0f}, {0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeScale);
        Time::set_timeScale(c.timeScale);
        Progress().coins = 0;
        LogCapture log;
        gui->AddCoinOnPositionWithDelay({1.0f, 0.0f, -2.5f}, 0.5f);
        EXPECT_TRUE(log.Contains("AddCoinOnPositionWithDelay  (1.00, 0.00, -2.50)"));
        // 27 frames reach 0.45 s, just short of the 0.5 s delay, and the 6 after them reach 0.55
        // s. The margin on each side keeps the check from depending on the exact frame that pays.
        Frames(0.45);
        EXPECT_EQ(Progress().coins, 0) << "not before its delay";
        Frames(0.1);
        EXPECT_EQ(Progress().coins, 10) << "after its delay, even with game time stopped";
    }
}

}  // namespace
}  // namespace tt
