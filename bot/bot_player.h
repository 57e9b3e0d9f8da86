#pragma once
// BotPlayer: a player that uses the game the way a person does. It only looks at what the screen
// shows (where the towers are and how many soldiers stand on their roofs, the enemies in view,
// the castle's hit-point bar, the coins and the prices in the menu) and only acts through
// synthetic pointer events on the same input path as a mouse, so the gesture code runs for real:
// it taps the menu's start area, makes the configured scheme's gesture for each move (drags from
// tower to tower in the drag schemes, a press held on the receiving tower in the tap schemes)
// and taps the result screens away.
// Between levels the greedy bot also buys upgrades: it taps the menu's upgrade buttons, one
// purchase per tap, choosing by what the buttons show (price, level, enabled or not).
// Each decision reads the screen into a board (bot_board.h), chooses over it with the greedy
// strategy (greedy_strategy.h) and plays the choice with the bot's gesture script
// (gesture_script.h).
//
// What must stay true:
// - The bot never uses the game's random generator and decides on frame counts only, so a run
//   with a bot is as repeatable as the seed makes it, and a replay (which drops the bot's events
//   and injects the recorded ones) keeps the bot's own state in step with its recording.
// - A press it starts is always released, also when play ends in the middle of a drag.
// - One "level_end" report per ended level, before the run is asked to quit.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "bot/gesture_script.h"
#include "core/config_gameplay.h"
#include "core/game_state.h"
#include "economy/upgrade_manager.h"
#include "platform/engine/game_object.h"

namespace tt {

class Tower;

enum class BotStrategy {
    Greedy,  // keeps the soldiers flowing to the towers where the enemies come, buys upgrades
    Idle,    // taps to start and to continue, never drags, never buys
};

// "greedy" / "idle"; nullopt for any other text.
std::optional<BotStrategy> ParseBotStrategy(std::string_view text);
const char* ToString(BotStrategy strategy);
// Command-line names of the gesture schemes and game types: "circle" / "all" / "hold" /
// "release" and "classic" / "crossing"; nullopt for any other text.
std::optional<InputType> ParseInputTypeOption(std::string_view text);
std::optional<GameType> ParseGameTypeOption(std::string_view text);

class BotPlayer : public Component {
public:
    // How the bot plays.
    BotStrategy strategy = BotStrategy::Greedy;
    // The run is asked to quit once this many levels have ended; 0 plays on without end.
    int levelsToPlay = 0;

    // A bot on its own scene object "BotPlayer", kept across scene loads.
    static BotPlayer* Install(BotStrategy strategy, int levelsToPlay);
    // Where the "level_end" lines go; unset (the default), standard output, flushed per line.
    static void SetReportSink(std::function<void(const std::string&)> sink);
    // {"event":"level_end","level":L,"result":"win"|"lose","castle_hp":H,"castle_max_hp":M,
    //  "coins":C,"sim_seconds":T}
    static std::string LevelEndLine(int level, bool win, int castleHp, float castleMaxHp, int coins, double simSeconds);

    // One planned drag: from the tower whose soldiers go, to the tower that receives them.
    struct Move {
        Ref<Tower> from;
        Ref<Tower> to;
    };
    // The greedy choice for the current screen; nullopt when no drag is worth making.
    std::optional<Move> ChooseMove();
    // The upgrade the greedy bot would buy on the menu as it is shown now (the cheapest enabled
    // button); nullopt when no button is enabled.
    static std::optional<UpgradeType> CheapestAffordableUpgrade();

    // What the bot has done so far (tests, tools).
    int LevelsEnded() const { return levelsEnded; }
    // Move gestures started: drags in the drag schemes, held presses in the tap schemes.
    int DragsStarted() const { return dragsStarted; }
    int TapsStarted() const { return tapsStarted; }
    // Taps on upgrade buttons (part of TapsStarted).
    int UpgradeTapsStarted() const { return upgradeTapsStarted; }
    bool IsActing() const { return script.Playing(); }

    // Frames the bot waits on a fresh menu or result screen before it taps (and after each
    // upgrade tap before the next), and between two drag decisions; a person needs that long too.
    // In play at a faster game speed the decisions and their gestures come that many times
    // sooner in frames, as often in game time as at x1 (the time scale is as repeatable as the
    // frames), so a level plays out alike at every speed.
    static constexpr int kScreenWaitFrames = 30;
    static constexpr int kDecisionFrames = 30;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnGameStatePostChange(GameState newState, GameState previousState);
    void ReportLevelEnd(bool win);
    void PlanTap(glm::vec2 at);
    void OnMenuFrame();
    // The menu's view is on screen at full opacity (or has no fade at all).
    static bool MenuFullyShown();
    // Taps the cheapest enabled upgrade button; false when there is none to tap.
    bool PlanUpgradeTap();
    void OnGameplayFrame();
    void OnResultFrame(GameState state);
    // Where a screen control is (its rectangle's centre); the screen centre when there is none.
    static glm::vec2 ControlPoint(GameState state);

    // The gesture being played, if any.
    GestureScript script;
    // Frames since the game state last changed, or since the bot last acted on that screen.
    int framesOnScreen = 0;
    // Upgrade taps made in this menu visit (bounded, whatever the buttons show).
    int upgradeTapsThisVisit = 0;
    // The Level of the progress when the current level's play began; kNoLevel before any play.
    static constexpr int kNoLevel = -2;
    int playedLevel = kNoLevel;
    int levelsEnded = 0;
    int dragsStarted = 0;
    int tapsStarted = 0;
    int upgradeTapsStarted = 0;
    // The run has been asked to quit; the bot does nothing more.
    bool quitting = false;
};

}  // namespace tt
