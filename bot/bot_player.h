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
//
// What must stay true:
// - The bot never uses the game's random generator and decides on frame counts only, so a run
//   with a bot is as repeatable as the seed makes it, and a replay (which drops the bot's events
//   and injects the recorded ones) keeps the bot's own state in step with its recording.
// - A press it starts is always released, also when play ends in the middle of a drag.
// - One "level_end" report per ended level, before the run is asked to quit.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/config_gameplay.h"
#include "core/game_state.h"
#include "economy/upgrade_manager.h"
#include "platform/engine/game_object.h"
#include "platform/input/input.h"

namespace tt {

class GUIUpgradeButton;
class LevelManager;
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
    // The greedy choice for the current screen; nullopt when no drag is worth making. The castle
    // sends a batch along the drawn paths towards the tower that wants it most (soldiers for a
    // tower with no path from the castle go to a tower on the way, which passes them on).
    std::optional<Move> ChooseMove();
    // The upgrade the menu shows as cheapest among its enabled buttons on screen (ties: the
    // lower level shown, then the order of UpgradeType); nullopt when no button is enabled.
    static std::optional<UpgradeType> CheapestAffordableUpgrade();
    // The button of that upgrade; null when there is none.
    static GUIUpgradeButton* CheapestAffordableUpgradeButton();

    // What the bot has done so far (tests, tools).
    int LevelsEnded() const { return levelsEnded; }
    // Move gestures started: drags in the drag schemes, held presses in the tap schemes.
    int DragsStarted() const { return dragsStarted; }
    int TapsStarted() const { return tapsStarted; }
    // Taps on upgrade buttons (part of TapsStarted).
    int UpgradeTapsStarted() const { return upgradeTapsStarted; }
    bool IsActing() const { return !script.empty(); }

    // Frames the bot waits on a fresh menu or result screen before it taps (and after each
    // upgrade tap before the next), between two drag decisions, and between the steps of a
    // gesture; a person needs that long too.
    static constexpr int kScreenWaitFrames = 30;
    static constexpr int kDecisionFrames = 30;
    static constexpr int kTapHoldFrames = 3;
    static constexpr int kDragMoveFrames = 8;
    static constexpr int kDragHoldFrames = 3;
    // The other gesture schemes send while the finger stays down: the drag-and-hold rests this
    // long on the target, the tap on all towers holds this long, and the growing range is held
    // this long so that it reaches the towers around the pressed one.
    static constexpr int kDragAndHoldRestFrames = 30;
    static constexpr int kGetFromAllHoldFrames = 30;
    static constexpr int kRangeHoldFrames = 90;
    // Soldiers one drag moves, as a player learns by watching.
    static constexpr int kBatchGuess = 10;
    // A tower passes a batch on only when a tower it reaches, with the batch, still wants
    // soldiers this many times more than the sender without it (so batches do not swing back).
    static constexpr float kRebalanceGain = 2.0f;
    // A batch that must be relayed through towers is worth this much less per relay.
    static constexpr float kRelayDecay = 0.7f;
    // Below this share of hit points the castle keeps kReserveUnits at home.
    static constexpr float kLowHpShare = 0.5f;
    static constexpr int kReserveUnits = 10;
    // A drag is made only when the sending tower can spare at least this many soldiers.
    static constexpr int kMinimumSend = 5;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // One step of a gesture: wait `waitFrames` frames, then inject `event`.
    struct Step {
        int waitFrames = 0;
        InputEvent event;
    };

    void OnGameStatePostChange(GameState newState, GameState previousState);
    void ReportLevelEnd(bool win);
    void RunScript();
    void Inject(const InputEvent& e);
    void ReleaseIfPressed();
    void PlanTap(glm::vec2 at);
    // A drag that rests `restFrames` on the target before the release.
    void PlanDrag(glm::vec2 from, glm::vec2 to, int restFrames = kDragHoldFrames);
    // A press at `at`, held `holdFrames` without moving, then released.
    void PlanHold(glm::vec2 at, int holdFrames);
    // The configured scheme's gesture for a chosen move.
    void PlanMove(glm::vec2 from, glm::vec2 to);
    void OnMenuFrame();
    // The menu's view is on screen at full opacity (or has no fade at all).
    static bool MenuFullyShown();
    // Taps the cheapest enabled upgrade button; false when there is none to tap.
    bool PlanUpgradeTap();
    void OnGameplayFrame();
    void OnResultFrame(GameState state);
    // Where a screen control is (its rectangle's centre); the screen centre when there is none.
    static glm::vec2 ControlPoint(GameState state);
    // The screen point over the tower's touch box; nullopt when off screen.
    static std::optional<glm::vec2> TowerScreenPoint(const Tower* tower);
    static std::optional<glm::vec2> OnScreen(glm::vec3 world);
    // How much a tower wants soldiers: near the enemy paths and the enemies in view, and few
    // soldiers (`units`: on its roof and walking to it).
    static float TowerScore(const LevelManager* level, const Tower* tower, int units,
                            const std::vector<glm::vec3>& enemies);
    // Soldiers on their way to `tower`: seen walking its paths towards it.
    static int IncomingUnits(const Tower* tower);
    // Fills `out` (emptied first) with the positions of the living enemies in view.
    static void VisibleEnemies(std::vector<glm::vec3>& out);
    // Ground distance from `p` to the nearest of the level's enemy paths.
    static float DistanceToEnemyPath(const LevelManager* level, glm::vec3 p);

    // Gesture steps not yet injected, oldest first.
    std::deque<Step> script;
    // The bot's own pointer is down (pressed and not yet released).
    bool pointerDown = false;
    // Where the bot's pointer is (its last event).
    glm::vec2 pointer{0.0f};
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
