// The overload level: the heaviest level of the list with ten times the enemies in its waves
// (released as fast, so the waves last as long), a castle that starts with, makes and holds ten
// times the soldiers, and towers that fire faster. A content tree for it is written at run time
// from the shipped one, so it cannot drift from the game's levels. The bot plays it for a while:
// nothing throws or logs an error, every frame advances the clock, and what the scene holds stays
// within what the level can make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/game_run.h"
#include "platform/engine/log.h"
#include "tests/support/process.h"
#include "towers/castle.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

constexpr int kHeaviestLevel = 11;
// Game time played: the first attempt (lost to the first assault, where the most enemies are
// alive) and the next ones from the menu.
constexpr int kSeconds = 60;
// Frames between two looks at the scene.
constexpr int kCensusEvery = 15;
// Far above what the level's peak holds (a few thousand objects), far below a runaway.
constexpr size_t kSceneObjectCap = 60000;

class OverloadTest : public ProcessTest {
protected:
    void SetUp() override {
        content_ = dir_.path() + "/content";
        levelName_ = gamerun::WriteOverloadContent(gamerun::ShippedContent(), content_, kHeaviestLevel, factors_);
        Log::SetStderrLevel(LogLevel::Warning);
    }
    void TearDown() override {
        gamerun::EndRun();
        Log::SetStderrLevel(LogLevel::Info);
    }

    void Start() {
        gamerun::RunOptions o;
        o.contentDir = content_;
        o.dataDir = DataDir();
        o.seed = 1;
        o.level = kHeaviestLevel;
        gamerun::StartRun(o);
        gamerun::Frame();  // the menu loads the level
    }

    static int ShippedEnemies(const std::string& wave) {
        return gamerun::ReadJson(fs::path(gamerun::ShippedContent()) / "waves" / (wave + ".json"))
            .value("NumberOfEnemies", 10);
    }

    const gamerun::OverloadFactors factors_;
    const TempFolder dir_;  // holds the overload content tree
    std::string content_, levelName_;
};

// The copy makes only the level it was asked for heavier, and the game reads it as such.
TEST_F(OverloadTest, LevelHoldsTenTimesTheEnemiesAndSoldiers) {
    const auto shipped = gamerun::ReadJson(fs::path(gamerun::ShippedContent()) / "levels" / (levelName_ + ".json"));
    Start();
    LevelManager* level = GameManager::instance()->currentLevelManager.get();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(GameManager::instance()->currentLevelObject()->name, levelName_);

    const std::vector<WavePathData>& waves = level->EnemySpawner->AllWaves;
    ASSERT_EQ(waves.size(), shipped.at("waves").size());
    for (size_t i = 0; i < waves.size(); ++i) {
        const std::string wave = shipped["waves"][i].at("wave").get<std::string>();
        SCOPED_TRACE(wave);
        EXPECT_EQ(waves[i].Wave->NumberOfEnemies, factors_.enemies * ShippedEnemies(wave));
    }
    const Castle* castle = level->Castle.get();
    EXPECT_EQ(castle->StartNumberOfUnits, factors_.soldiers * shipped["castle"].value("startUnits", 20));
    EXPECT_EQ(castle->MaxNumberOfCreatedUntis, factors_.soldiers * shipped["castle"].value("maxUnits", 100));
    EXPECT_EQ(castle->CastleTower->NumberOfUnitsInside, castle->StartNumberOfUnits);

    // The shipped tree is left as it was.
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(gamerun::ShippedContent()) / "waves"))
        EXPECT_EQ(e.path().filename().string().find("_Overload"), std::string::npos) << e.path();
}

TEST_F(OverloadTest, BotPlaysItWithoutAFaultAndWithinWhatTheLevelCanMake) {
    LogCapture log;
    Start();
    LevelManager* level = GameManager::instance()->currentLevelManager.get();
    ASSERT_NE(level, nullptr);
    int enemiesInWaves = 0;
    for (const WavePathData& w : level->EnemySpawner->AllWaves) enemiesInWaves += w.Wave->NumberOfEnemies;
    const int soldiersMade = level->Castle->MaxNumberOfCreatedUntis;

    int peakEnemies = 0, peakSoldiers = 0;
    bool played = false;
    for (int frame = 0; frame < kSeconds * 60; ++frame) {
        const int64_t frameBefore = Time::frameCount();
        const double timeBefore = Time::timeAsDouble();
        ASSERT_NO_THROW(gamerun::Frame()) << "frame " << frame;
        ASSERT_EQ(Time::frameCount(), frameBefore + 1);
        ASSERT_GT(Time::timeAsDouble(), timeBefore) << "game time stopped at frame " << frame;
        played = played || gamerun::State() == GameState::Gameplay;
        if (frame % kCensusEvery != 0) continue;

        const gamerun::Census c = gamerun::TakeCensus();
        SCOPED_TRACE("frame " + std::to_string(frame));
        // A lost level comes back from the menu; each attempt is bounded by the same level.
        ASSERT_LE(c.enemiesAlive, enemiesInWaves);
        ASSERT_LE(c.soldiers(), soldiersMade) << "soldiers are only made by the castle";
        ASSERT_LE(c.sceneObjects, kSceneObjectCap);
        for (const gamerun::PoolSize& p : c.pools) ASSERT_LE(p.total(), p.initialSize + soldiersMade) << p.name;
        peakEnemies = std::max(peakEnemies, c.enemiesAlive);
        peakSoldiers = std::max(peakSoldiers, c.soldiers());
    }
    EXPECT_TRUE(played);
    // The shipped level never has more than a few dozen enemies alive or 200 soldiers.
    EXPECT_GT(peakEnemies, 100) << "the level is not overloaded";
    EXPECT_GT(peakSoldiers, 500);
    for (const LogLine& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace tt
