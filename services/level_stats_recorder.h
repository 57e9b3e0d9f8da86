#pragma once
// LevelStatsRecorder: counts what happens in each play of a level (enemies defeated, soldiers
// sent and lost, coins earned, time taken) and, when the play ends, turns it into the level's
// result, adds it to the player's stats and saves them in the stats file. The result screens
// show the last result and which of its figures are new bests; the level map shows each
// level's best stars.
#include <optional>

#include "core/game_state.h"
#include "core/player_stats.h"
#include "core/state_listener.h"
#include "platform/engine/game_object.h"

namespace tt {

class LevelStatsRecorder : public Component {
public:
    // The scene's recorder: set by the first one at its creation, empty again once it is gone.
    static inline Ref<LevelStatsRecorder> instance;

    // What the game reports as it happens; counted only while a level is in play.
    static void EnemyDefeated();
    static void SoldierSent();
    static void SoldierLost();
    // A coin on its way to the counter, earned by the play even if it lands after the end.
    static void CoinOnItsWay(int coins);

    // Ends the play in progress as won or lost: its result, recorded in the stats and saved.
    // The first call of a play decides (the result screen asks as it comes up, and the state
    // change to the result ends the play too); later calls return the same result. nullptr when
    // no play has ended since the last start.
    const LevelResult* Finish(bool won);

    // The result of the play that ended last, and which of its figures beat an earlier record.
    const std::optional<LevelResult>& lastResult() const { return lastResult_; }
    const NewBests& lastNewBests() const { return lastNewBests_; }
    // Every level's record, as loaded from the stats file at creation and grown since.
    const PlayerStats& stats() const { return stats_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Play starts at Gameplay; a result state ends it; any other way out of play (back to the
    // menu from the pause popup) drops it, counted neither won nor lost.
    void OnGameStatePreChange(GameState newState, GameState previousState);

private:
    void Begin();

    // Hears "PreGameStateChange" while enabled.
    static const StateListener<LevelStatsRecorder> kStateListener;

    PlayerStats stats_;        // loaded at creation; saved after every finished play
    bool saveAllowed_ = true;  // false when an unreadable stats file could not be moved aside
    bool playing_ = false;     // a play is counting: from Gameplay to its end
    LevelResult tally_;        // the play's counts so far
    double startTime_ = 0.0;   // game time when play began
    std::optional<LevelResult> lastResult_;
    NewBests lastNewBests_;
};

}  // namespace tt
