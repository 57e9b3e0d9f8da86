// Long play in one process: the bot plays level after level and every finished level gives the
// scene back. At each menu the objects outside the level, the gameplay display and the pools'
// reserves are as many as at the first menu; when the same level comes back, so do its own
// objects and the display's; no soldier is left walking; and no pool grows past twice the clones
// it was built with (and a few more). A lost level that comes back must bring back the whole scene, object for object.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/game_run.h"
#include "platform/engine/log.h"
#include "tests/support/process.h"

namespace tt {
namespace {

using gamerun::Census;

// The tutorial, the twelve levels of the list and most of a first pass of the loop (where levels
// come back with a boss wave added).
constexpr int kGreedyLevels = 24;
constexpr int kIdleLevels = 6;
// No shipped level lasts anywhere near this long; a run past it is stuck.
constexpr int64_t kMaxFramesPerLevel = 60 * 240;
// Clones a pool may hold beyond twice its initial size before it counts as growing.
constexpr int kPoolSlack = 8;
// The heaviest level of the list.
constexpr int kHeaviestLevel = 11;

// The scene on the last frame of a menu, right before the tap started the level it shows.
struct MenuVisit {
    int level = 0;
    std::string levelName;
    Census census;
};

class SoakTest : public ProcessTest {
protected:
    void SetUp() override {
        Log::SetStderrLevel(LogLevel::Warning);
        BotPlayer::SetReportSink([this](const std::string& line) { reports_.push_back(line); });
    }
    void TearDown() override {
        gamerun::EndRun();
        BotPlayer::SetReportSink(nullptr);
        Log::SetStderrLevel(LogLevel::Info);
    }

    // Plays with the shipped content until `levels` levels have ended; one visit per menu left.
    std::vector<MenuVisit> Play(gamerun::RunOptions o, int levels) {
        o.contentDir = gamerun::ShippedContent();
        o.dataDir = DataDir();
        gamerun::StartRun(o);
        std::vector<MenuVisit> visits;
        std::optional<Census> menu;
        for (int64_t f = 0; static_cast<int>(reports_.size()) < levels && f < levels * kMaxFramesPerLevel; ++f) {
            gamerun::Frame();
            if (gamerun::State() == GameState::Menu) {
                menu = gamerun::TakeCensus();
            } else if (menu) {
                GameManager* gm = GameManager::instance();
                visits.push_back({gm->Progress.Level, gm->currentLevelObject()->name, *menu});
                menu.reset();
            }
        }
        return visits;
    }

    static void ExpectPoolsBounded(const Census& c) {
        for (const gamerun::PoolSize& p : c.pools)
            EXPECT_LE(p.total(), 2 * p.initialSize + kPoolSlack) << p.name << " keeps growing";
    }

    int ErrorLines() const {
        int n = 0;
        for (const LogLine& line : log_.Lines()) n += line.level == LogLevel::Error;
        return n;
    }

    std::vector<std::string> reports_;
    LogCapture log_;
};

TEST_F(SoakTest, GreedyRunGivesTheSceneBackAfterEveryLevel) {
    gamerun::RunOptions o;
    o.seed = 1;
    const std::vector<MenuVisit> visits = Play(o, kGreedyLevels);
    ASSERT_EQ(static_cast<int>(reports_.size()), kGreedyLevels) << "a level did not end";
    ASSERT_EQ(static_cast<int>(visits.size()), kGreedyLevels) << "one menu before each level";

    const Census& first = visits.front().census;
    // A level's own objects and the display's wave bar depend on the level and on its waves
    // (loop play adds some), so those are compared with the last time the same pair was shown.
    std::map<std::pair<std::string, size_t>, Census> shown;
    int comeBack = 0;
    for (const MenuVisit& v : visits) {
        SCOPED_TRACE("level " + std::to_string(v.level) + " " + v.levelName);
        const Census& c = v.census;
        EXPECT_EQ(c.settledObjects(), first.settledObjects());
        EXPECT_EQ(c.soldiersWalking, 0) << "soldiers go back to their pool when a level ends";
        EXPECT_EQ(c.enemiesAlive, 0);
        ExpectPoolsBounded(c);
        const auto key = std::make_pair(v.levelName, c.levelWaves);
        if (auto it = shown.find(key); it != shown.end()) {
            ++comeBack;
            EXPECT_EQ(c.levelObjects, it->second.levelObjects);
            EXPECT_EQ(c.hudObjects, it->second.hudObjects);
        }
        shown[key] = c;
    }
    EXPECT_GT(comeBack, 0) << "the loop brought back a level already shown, so its counts were compared";
    EXPECT_EQ(ErrorLines(), 0);
}

// The idle bot loses, and a lost level comes back as it was: every object of the scene and of the
// engine's table is accounted for again, the pools included.
TEST_F(SoakTest, LostLevelComesBackWithTheWholeSceneAsItWas) {
    gamerun::RunOptions o;
    o.seed = 2;
    o.level = kHeaviestLevel;
    o.strategy = BotStrategy::Idle;
    const std::vector<MenuVisit> visits = Play(o, kIdleLevels);
    ASSERT_EQ(static_cast<int>(reports_.size()), kIdleLevels);
    ASSERT_EQ(static_cast<int>(visits.size()), kIdleLevels);
    for (const std::string& line : reports_) EXPECT_NE(line.find("\"result\":\"lose\""), std::string::npos) << line;

    const Census& first = visits.front().census;
    for (const MenuVisit& v : visits) {
        SCOPED_TRACE("menu " + std::to_string(&v - visits.data()));
        const Census& c = v.census;
        EXPECT_EQ(v.level, kHeaviestLevel);
        EXPECT_EQ(c.sceneObjects - c.timedObjects, first.sceneObjects - first.timedObjects);
        EXPECT_EQ(c.settledEngineObjects(), first.settledEngineObjects());
        ASSERT_EQ(c.pools.size(), first.pools.size());
        for (size_t i = 0; i < c.pools.size(); ++i)
            EXPECT_EQ(c.pools[i].total(), first.pools[i].total()) << c.pools[i].name;
    }
    EXPECT_EQ(ErrorLines(), 0);
}

}  // namespace
}  // namespace tt
