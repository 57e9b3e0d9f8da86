// The game speed on the real Main scene: the speed button beside the pause button cycles x1, x2,
// x3 and shows it; in play it is the time scale, the pause stops time and resuming comes back to
// it, outside play time runs at x1; the choice is remembered in the settings file across a
// restart of the process. And the fast-forward itself: the same level played by the bot at x2
// and x3 ends as at x1 in about a half and a third of the frames of play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bot/bot_player.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/player_progress.h"
#include "core/scene_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/random.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/time.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics.h"
#include "scene/game_setup.h"
#include "tests/support/frames.h"
#include "tests/support/main_scene.h"
#include "ui/game_speed.h"
#include "ui/gui_manager.h"
#include "ui/gui_system.h"
#include "units/enemy_spawner.h"

namespace tt {
namespace {

class GameSpeedTest : public MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        GameManager::instance()->Progress.Level = 0;
        Frames(kSettleFrames);
    }
    static void TapAndSettle(const char* name) {
        TapButton(name);
        Frames(kSettleFrames);  // past the input lock of the press
    }
    static std::string Label() { return GameSpeed::instance->Label->text; }
    std::string SettingsFile() const {
        std::ifstream in(std::filesystem::path(DataDir()) / "settings.json");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void StartPlay() {
        Tap(kScreenCentre);
        ASSERT_EQ(State(), GameState::Gameplay);
        Frames(kSettleFrames);
    }
};

TEST_F(GameSpeedTest, TheButtonCyclesTheSpeedOfPlayAndTheSettingsFileKeepsIt) {
    EXPECT_EQ(Label(), "\u00D71");
    ASSERT_NO_FATAL_FAILURE(StartPlay());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    const struct {
        const char* label;
        float scale;
    } cycle[] = {{"\u00D72", 2.0f}, {"\u00D73", 3.0f}, {"\u00D71", 1.0f}, {"\u00D72", 2.0f}};
    for (const auto& step : cycle) {
        SCOPED_TRACE(step.label);
        ASSERT_NO_FATAL_FAILURE(TapAndSettle("SpeedButton"));
        EXPECT_EQ(State(), GameState::Gameplay) << "the tap reached the level";
        EXPECT_EQ(Label(), step.label);
        EXPECT_EQ(Time::timeScale(), step.scale);
        const auto stored = nlohmann::json::parse(SettingsFile());
        EXPECT_EQ(stored.value(GameSpeed::kSettingsKey, 0), static_cast<int>(step.scale)) << SettingsFile();
    }
    // A restart of the process with the same settings file: the menu at x1, play at x2.
    Engine::ResetForTesting();
    RegisterGame();
    ASSERT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
    GameManager::instance()->Progress.Level = 0;
    Frames(kSettleFrames);
    EXPECT_EQ(Label(), "\u00D72");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    ASSERT_NO_FATAL_FAILURE(StartPlay());
    EXPECT_EQ(Time::timeScale(), 2.0f);
}

// Each way time leaves the chosen speed and comes back, at x3.
TEST_F(GameSpeedTest, ThePauseStopsTimeAndTheResumeBringsBackTheChosenSpeed) {
    GameSpeed::Choose(3);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the menu runs at x1";
    ASSERT_NO_FATAL_FAILURE(StartPlay());
    EXPECT_EQ(Time::timeScale(), 3.0f);
    ASSERT_NO_FATAL_FAILURE(TapAndSettle("PauseButton"));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    ASSERT_NO_FATAL_FAILURE(TapAndSettle("ResumeButton"));
    EXPECT_EQ(Time::timeScale(), 3.0f);
    Engine::SendApplicationPause(true);  // focus lost in play
    Frames(kSettleFrames);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    ASSERT_NO_FATAL_FAILURE(TapAndSettle("ResumeButton"));
    EXPECT_EQ(Time::timeScale(), 3.0f);
    ASSERT_NO_FATAL_FAILURE(TapAndSettle("PauseButton"));
    ASSERT_NO_FATAL_FAILURE(TapAndSettle("HomeButton"));
    EXPECT_EQ(State(), GameState::Menu);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "back on the menu at x1";
    ASSERT_NO_FATAL_FAILURE(StartPlay());
    EXPECT_EQ(Time::timeScale(), 3.0f);
    GameManager::instance()->OnLevelWin();
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the result screen runs at x1";
}

// The same level from the same seed and a fresh record, played by the greedy bot at each speed.
class FastForwardTest : public ProcessTest, public ::testing::WithParamInterface<int> {
protected:
    struct Run {
        std::string result;
        int castleHp = 0;
        int playFrames = 0;  // from the start of play until the last enemy is gone
    };
    Run Play(int level, int speed) {
        Engine::ResetForTesting();
        RegisterGame();
        PlayerProgress fresh;
        fresh.Level = level;
        EXPECT_TRUE(PlayerProgressHelper::SavePlayerProgress(&fresh));
        Random::InitState(1);
        GameSpeed::SetForRun(speed);
        std::vector<std::string> reports;
        BotPlayer::SetReportSink([&](const std::string& line) { reports.push_back(line); });
        EXPECT_TRUE(Engine::LoadSceneNow(Scenes::MAIN));
        BotPlayer::Install(BotStrategy::Greedy, 1);
        Run run;
        for (int frame = 0; frame < 60 * 60 * 5 && !Application::quitRequested(); ++frame) {
            Frames(1);
            const GameManager* game = GameManager::instance();
            const LevelManager* current = game->currentLevelManager.get();
            const EnemySpawner* spawner = current ? current->EnemySpawner.get() : nullptr;
            const bool enemiesLeft = spawner && (!spawner->AllWavesReleased() || !spawner->AllEnemies().empty());
            if (game->gameState() == GameState::Gameplay && enemiesLeft) ++run.playFrames;
        }
        BotPlayer::SetReportSink(nullptr);
        EXPECT_EQ(reports.size(), 1u);
        if (reports.empty()) return run;
        const auto end = nlohmann::json::parse(reports.back());
        run.result = end["result"];
        run.castleHp = end["castle_hp"];
        return run;
    }
};

TEST_P(FastForwardTest, TheLevelEndsAsAtX1InAHalfAndAThirdOfTheFrames) {
    const int level = GetParam();
    const Run x1 = Play(level, 1);
    ASSERT_EQ(x1.result, "win");
    for (const int speed : {2, 3}) {
        SCOPED_TRACE("x" + std::to_string(speed));
        const Run fast = Play(level, speed);
        EXPECT_EQ(fast.result, x1.result) << "castle " << fast.castleHp << " against " << x1.castleHp;
        const double share = static_cast<double>(fast.playFrames) / x1.playFrames;
        EXPECT_NEAR(share, 1.0 / speed, 0.04) << fast.playFrames << " frames of play against " << x1.playFrames;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FastForwardTest, ::testing::Values(0, 4, 8),
                         [](const ::testing::TestParamInfo<int>& p) { return "level" + std::to_string(p.param); });

}  // namespace
}  // namespace tt
