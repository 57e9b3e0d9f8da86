// The result card's figures on the real Main scene, against a scripted play of the fourth level:
// four drags of soldiers from the castle to its towers, six seconds apart, past something that
// stands on their paths as an enemy does, in the classic game type (they walk through it) and in
// the one where soldiers die crossing enemies. Each figure
// is checked against a count taken apart from the stats code: the drags' batches, the coin-drop
// cycle (one step per enemy death), the kills of soldiers that the crossing game type logs, the
// coins and the castle as they stand, the frames played; then the level's record in the stats
// file, and the card's NEW BEST tags on a second play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/player_stats.h"
#include "core/scene_constants.h"
#include "economy/upgrade_manager.h"
#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "platform/ui/graphics.h"
#include "services/level_stats_recorder.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"
#include "ui/gui_gameplay_controller.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_result_stats.h"
#include "ui/gui_stars_panel.h"
#include "ui/gui_win_controller.h"
#include "units/enemy_spawner.h"
#include "units/enemy_unit.h"

namespace tt {
namespace {

PlayerProgress& Progress() { return GameManager::instance()->Progress; }

glm::vec2 ScreenOf(const Tower* t) {
    return glm::vec2(Camera::main()->WorldToScreenPoint(t->transform()->position() + glm::vec3(0, 0.5f, 0)));
}

// One press on `from`, moved over `to` and released there: the drag that sends one batch.
void Drag(glm::vec2 from, glm::vec2 to) {
    Input::Inject(InputEvent::Down(from));
    Frames(1);
    for (int i = 1; i <= 10; ++i) {
        Input::Inject(InputEvent::Move(from + (to - from) * (static_cast<float>(i) / 10.0f)));
        Frames(1);
    }
    Input::Inject(InputEvent::Up(to));
    Frames(1);
}

// What the scripted play came to, counted apart from the stats code.
struct Counted {
    bool won = false;
    int deaths = 0;  // steps of the coin-drop cycle: one per enemy death
    int sent = 0;    // the drags' batches
    int lost = 0;    // "Player unit killed by collision" lines
    int coins = 0;   // the counter's growth, once every coin of the play has landed
    int frames = 0;  // from the start of play to the result
    int castleHp = 0;
};

// Longer than a coin's hop and flight to the counter.
constexpr int kCoinFlightFrames = 150;

class ResultCardTest : public MainSceneTest {
protected:
    // Something tagged as an enemy, standing on `path` at `share` of its length, that no tower
    // shoots and no wave counts: in the crossing game type it kills every soldier that walks
    // into it, as the rules say an enemy on the way does.
    static void BlockPath(const TowerPath* path, float share) {
        ASSERT_TRUE(path && path->Path);
        const BezierPath& curve = path->Path->path();
        GameObject* go = GameObject::Create("Blocker");
        go->tag = Tags::ENEMY;
        go->transform()->set_position(curve.GetPointAtDistance(curve.Length() * share));
        go->AddComponent<SphereCollider>()->set_radius(0.3f);
        go->AddComponent<EnemyUnit>();
        Engine::MakeLive(go);
    }
    // Plays `level` from the menu in `type`, with a blocker on each of the castle's paths: four
    // drags of a batch each from the castle to the towers it has a path to, in turn, then
    // nothing more until the level ends.
    Counted PlayScripted(GameType type, int level) {
        Counted c;
        GameplayConfiguration::instance()->GameType = type;
        Progress().Level = level;
        Frames(kSettleFrames);
        const int coinsBefore = Progress().coins;
        const int cycleBefore = UpgradeManager::instance()->MoneyIndex;
        LogCapture log;
        Tap(kScreenCentre);
        EXPECT_EQ(State(), GameState::Gameplay);
        c.frames = 1;  // the tap's last frame ran in play
        TowerManager* towers = TowerManager::instance();
        Tower* castle = nullptr;
        std::vector<Tower*> targets;
        for (const Ref<Tower>& t : towers->AllTowers)
            if (t->TowerType == TowerType::TowerCastle) castle = t.get();
        for (const Ref<Tower>& t : towers->AllTowers)
            if (castle && t.get() != castle && towers->GetPath(castle, t.get())) targets.push_back(t.get());
        EXPECT_TRUE(castle && !targets.empty());
        if (!castle || targets.empty()) return c;
        for (Tower* t : targets) BlockPath(towers->GetPath(castle, t), 0.6f);
        const int batch = GameplayConfiguration::instance()->TowerDragAndDropUnitCount;
        // A drag at most every six seconds while the castle holds a whole batch: each sends
        // exactly one batch, all of it on its way before the next drag and long before the level
        // ends.
        constexpr int kDragEvery = 360, kDrags = 4;
        int drags = 0, lastDrag = -kDragEvery;
        while (State() == GameState::Gameplay && c.frames < 60 * 300) {
            Tower* target = targets[static_cast<size_t>(drags) % targets.size()];
            if (drags < kDrags && c.frames - lastDrag >= kDragEvery && castle->NumberOfUnitsInside >= batch) {
                Drag(ScreenOf(castle), ScreenOf(target));
                ++drags;
                lastDrag = c.frames;
                c.frames += 12;
                c.sent += batch;
                continue;
            }
            Frames(1);
            ++c.frames;
        }
        EXPECT_EQ(drags, kDrags);
        // Every kill steps the cycle once; no level here has 100 kills, so it cannot lap.
        c.deaths = (UpgradeManager::instance()->MoneyIndex - cycleBefore + 100) % 100;
        c.won = State() != GameState::GameOverLose;
        c.castleHp = GameManager::instance()->currentLevelManager->Castle->HP;
        // A coin's hop and flight take 1.55 s: the last kill's coin lands after the end.
        Frames(kCoinFlightFrames);
        c.coins = Progress().coins - coinsBefore;
        for (const LogLine& l : log.Lines()) c.lost += l.text == "Player unit killed by collision";
        return c;
    }
    // The card of the screen that came up.
    static GUIResultStats* Card(bool won) {
        if (won) return Engine::FindObjectOfType<GUIWinController>()->ResultStats.get();
        return Engine::FindObjectOfType<GUILoseController>()->ResultStats.get();
    }
    static std::string Figure(const GUIResultStats* card, ResultRow row) {
        return card->rows[static_cast<size_t>(row)].value->text;
    }
    static bool Tagged(const GUIResultStats* card, ResultRow row) {
        return card->rows[static_cast<size_t>(row)].newBest->activeSelf();
    }
};

TEST_F(ResultCardTest, TheCardShowsWhatHappenedInThePlay) {
    const struct {
        const char* name;
        GameType type;
        int level;
        int enemies;  // the level's waves together
    } cases[] = {{"classic", GameType::Classic, 3, 5 + 10 + 12 + 10},
                 {"crossing", GameType::WithUnitCrossing, 3, 5 + 10 + 12 + 10}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::ResetForTesting();
        for (const char* file : {"kwpp", "stats.json"}) std::remove((DataDir() + "/" + file).c_str());
        MainSceneTest::SetUp();
        const Counted c = PlayScripted(k.type, k.level);
        ASSERT_EQ(State(), c.won ? GameState::GameOverWin : GameState::GameOverLose);
        Frames(kSettleFrames);
        const GUIResultStats* card = Card(c.won);
        ASSERT_NE(card, nullptr);
        if (c.won) {
            // Every enemy of the waves, and the blockers the towers shot.
            EXPECT_GE(c.deaths, k.enemies) << "a win defeats every enemy";
        }
        EXPECT_EQ(Figure(card, ResultRow::Enemies), std::to_string(c.deaths));
        EXPECT_EQ(Figure(card, ResultRow::Soldiers), std::to_string(c.sent) + " / " + std::to_string(c.lost));
        EXPECT_EQ(Figure(card, ResultRow::Coins), std::to_string(c.coins) + " <sprite=0>");
        EXPECT_EQ(Figure(card, ResultRow::CastleHp), std::to_string(c.castleHp) + " / 60");
        EXPECT_EQ(c.won, c.castleHp > 0);
        const LevelResult& result = *LevelStatsRecorder::instance->lastResult();
        EXPECT_NEAR(result.seconds, c.frames / 60.0, 1.5 / 60.0);
        EXPECT_EQ(Figure(card, ResultRow::Time), GUIResultStats::Duration(result.seconds));
        if (k.type == GameType::Classic) {
            EXPECT_EQ(c.lost, 0) << "soldiers die only when they may cross";
        } else {
            EXPECT_GT(c.lost, 0) << "the script sent soldiers into the blockers";
        }
        for (const ResultRow row :
             {ResultRow::Enemies, ResultRow::Soldiers, ResultRow::Coins, ResultRow::Time, ResultRow::CastleHp})
            EXPECT_FALSE(Tagged(card, row)) << "a first play beats no record";

        const PlayerStats saved = PlayerStatsHelper::Read();
        ASSERT_NE(saved.Find(k.level), nullptr);
        EXPECT_EQ(saved.Find(k.level)->plays, 1);
        EXPECT_EQ(saved.Find(k.level)->wins, c.won ? 1 : 0);
        EXPECT_EQ(saved.Find(k.level)->stars, c.won ? GUIStarsPanel::StarsFor(c.castleHp, 60.0f) : 0);
        EXPECT_EQ(saved.Find(k.level)->mostCoins, c.coins);
        EXPECT_EQ(saved.totals.enemiesDefeated, c.deaths);
        EXPECT_EQ(saved.totals.soldiersSent, c.sent);
        EXPECT_EQ(saved.totals.soldiersLost, c.lost);
    }
}

// A coin still flying when the level ends is earned in the play: the card counts it at once,
// and the counter reaches the same sum as it lands.
TEST_F(ResultCardTest, CoinsStillFlyingAtTheEndAreEarnedInThePlay) {
    Progress().Level = 0;
    Frames(kSettleFrames);
    Tap(kScreenCentre);
    Frames(120);
    const int before = Progress().coins;
    GUIGameplayController* hud = GUIGameplayController::instance();
    const glm::vec3 at = GameManager::instance()->currentLevelManager->Castle->transform()->position();
    hud->AddCoinOnPosition(at);
    hud->AddCoinOnPositionWithDelay(at, 0.5f);
    Frames(2);
    GameManager::instance()->OnLevelLose();
    ASSERT_EQ(Progress().coins, before) << "a coin landed already";
    Frames(kSettleFrames);
    ASSERT_EQ(State(), GameState::GameOverLose);
    EXPECT_EQ(Figure(Card(false), ResultRow::Coins), "20 <sprite=0>");
    Frames(kCoinFlightFrames);
    EXPECT_EQ(Progress().coins, before + 20);
}

TEST_F(ResultCardTest, ASecondPlayTagsTheFiguresThatBeatTheFirst) {
    Progress().Level = 0;
    Frames(kSettleFrames);
    // The first play: a quick win (ten seconds) with half the castle left, two stars.
    Tap(kScreenCentre);
    Frames(600);
    Castle* castle = GameManager::instance()->currentLevelManager->Castle.get();
    castle->HP = 30;
    GameManager::instance()->OnLevelWin();
    Frames(kSettleFrames);
    ASSERT_EQ(State(), GameState::GameOverWin);
    Tap(kScreenCentre);
    Frames(kSettleFrames);
    ASSERT_EQ(State(), GameState::Menu);
    // Again: the level is a replay now; a longer play with more coins and the castle whole.
    ASSERT_TRUE(GameManager::instance()->SelectLevel(0));
    Frames(kSettleFrames);
    const int cycleBefore = UpgradeManager::instance()->MoneyIndex;
    Tap(kScreenCentre);
    Frames(900);
    // The castle of this play: the first play's went with its level.
    const glm::vec3 at = GameManager::instance()->currentLevelManager->Castle->transform()->position();
    GUIGameplayController* hud = GUIGameplayController::instance();
    for (int i = 0; i < 50; ++i) hud->AddCoinOnPosition(at);
    GameManager::instance()->OnLevelWin();
    Frames(kSettleFrames);
    ASSERT_EQ(State(), GameState::GameOverWin);
    const GUIResultStats* card = Card(true);
    EXPECT_TRUE(Tagged(card, ResultRow::Coins));
    EXPECT_TRUE(Tagged(card, ResultRow::CastleHp));
    EXPECT_FALSE(Tagged(card, ResultRow::Time)) << "slower than the first";
    EXPECT_FALSE(Tagged(card, ResultRow::Soldiers)) << "no fewer lost than none";
    EXPECT_FALSE(Tagged(card, ResultRow::Enemies));
    EXPECT_TRUE(card->starsNewBest->activeSelf()) << "three stars after two";
    // The figures are the second play's alone.
    const int deaths = (UpgradeManager::instance()->MoneyIndex - cycleBefore + 100) % 100;
    EXPECT_EQ(Figure(card, ResultRow::Enemies), std::to_string(deaths));
    EXPECT_EQ(Figure(card, ResultRow::Time), "0:15");
    EXPECT_EQ(Figure(card, ResultRow::Soldiers), "0 / 0") << "nothing was sent in either play";
}

// The same through real kills, as a player meets it: enemies die (each dropping its coin by the
// coin-drop cycle) a frame or two before the castle falls or the level is won. The card, the
// level's record in the stats file and the player's coins once every coin is down agree.
TEST_F(ResultCardTest, TheLastKillsCoinsCountOnTheCardAndInTheStats) {
    const struct {
        const char* name;
        int kills;  // enemies killed, one frame apart, each dropping a coin
        bool win;   // how the play ends, the frame after the last kill
    } cases[] = {{"one coin, then the castle falls", 1, false},
                 {"three coins, then the castle falls", 3, false},
                 {"two coins, then the level is won", 2, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::ResetForTesting();
        for (const char* file : {"kwpp", "stats.json"}) std::remove((DataDir() + "/" + file).c_str());
        MainSceneTest::SetUp();
        Progress().Level = 1;
        Frames(kSettleFrames);
        const int coinsBefore = Progress().coins;
        Tap(kScreenCentre);
        ASSERT_EQ(State(), GameState::Gameplay);
        EnemySpawner* spawner = GameManager::instance()->currentLevelManager->EnemySpawner.get();
        for (int i = 0; i < 60 * 30 && spawner->AllEnemies().size() < static_cast<size_t>(k.kills); ++i) Frames(1);
        ASSERT_GE(spawner->AllEnemies().size(), static_cast<size_t>(k.kills)) << "the waves are out";
        for (int i = 0; i < k.kills; ++i) {
            UpgradeManager::instance()->MoneyIndex = 0;  // the cycle's first kill always pays
            spawner->AllEnemies().front()->Die();
            Frames(1);
        }
        if (k.win) GameManager::instance()->OnLevelWin();
        else GameManager::instance()->OnLevelLose();
        ASSERT_EQ(State(), k.win ? GameState::GameOverWin : GameState::GameOverLose);
        Frames(3 * kSettleFrames);  // every coin is down
        const int earned = Progress().coins - coinsBefore;
        EXPECT_EQ(earned, k.kills * GUIGameplayController::kCoinValue);
        EXPECT_EQ(Figure(Card(k.win), ResultRow::Coins), std::to_string(earned) + " <sprite=0>");
        EXPECT_EQ(PlayerStatsHelper::Read().Find(1)->mostCoins, earned);
    }
}

}  // namespace
}  // namespace tt
