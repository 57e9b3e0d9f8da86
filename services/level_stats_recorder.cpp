/*
 * Keeps a tally while a level is played and freezes it into a result at the end. State changes
 * drive it: Gameplay calls Begin, a result state calls Finish, and the static counters add to
 * tally_ only while playing_ is set between the two. Finish clears playing_ at once, so a play is
 * recorded a single time however often it is called.
 */
#include "services/level_stats_recorder.h"

#include <algorithm>
#include <climits>

#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "platform/engine/time.h"
#include "towers/castle.h"
#include "ui/gui_stars_panel.h"

namespace tt {

const StateListener<LevelStatsRecorder> LevelStatsRecorder::kStateListener{Message::PreGameStateChange,
                                                                           &LevelStatsRecorder::OnGameStatePreChange};

void LevelStatsRecorder::Awake() {
    if (instance) {
        GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
    // Read also fills saveAllowed_, which Finish checks before it writes the file.
    stats_ = PlayerStatsHelper::Read(&saveAllowed_);
}

void LevelStatsRecorder::OnEnable() { kStateListener.Add(this); }

void LevelStatsRecorder::OnDisable() { kStateListener.Remove(this); }

void LevelStatsRecorder::EnemyDefeated() {
    if (LevelStatsRecorder* r = instance.get(); r && r->playing_) r->tally_.enemiesDefeated += 1;
}

void LevelStatsRecorder::SoldierSent() {
    if (LevelStatsRecorder* r = instance.get(); r && r->playing_) r->tally_.soldiersSent += 1;
}

void LevelStatsRecorder::CoinOnItsWay(int coins) {
    LevelStatsRecorder* r = instance.get();
    if (!r || !r->playing_ || coins <= 0) return;
    // The sum is made in long long and capped, as an int could overflow: 2147483646 plus 5 coins
    // gives 2147483647.
    r->tally_.coinsEarned =
        static_cast<int>(std::min<long long>(static_cast<long long>(r->tally_.coinsEarned) + coins, INT_MAX));
}

void LevelStatsRecorder::SoldierLost() {
    if (LevelStatsRecorder* r = instance.get(); r && r->playing_) r->tally_.soldiersLost += 1;
}

void LevelStatsRecorder::OnGameStatePreChange(GameState newState, GameState /*previousState*/) {
    switch (newState) {
        case GameState::Gameplay: Begin(); break;
        case GameState::GameOverWin: Finish(true); break;
        case GameState::GameOverLose: Finish(false); break;
        // The way from play to its result; the pause popup changes no state.
        case GameState::PostGameplay:
        case GameState::Pause: break;
        // The dropped tally can stay as it is, since Begin resets it; lastResult_ keeps the
        // earlier play's result.
        default: playing_ = false; break;
    }
}

void LevelStatsRecorder::Begin() {
    const GameManager* gm = GameManager::cachedInstance();
    playing_ = gm != nullptr;
    if (!gm) return;
    tally_ = LevelResult{};
    tally_.level = gm->PlayedLevel();
    startTime_ = Time::timeAsDouble();
}

const LevelResult* LevelStatsRecorder::Finish(bool won) {
    if (!playing_) return lastResult_ ? &*lastResult_ : nullptr;
    playing_ = false;
    const GameManager* gm = GameManager::cachedInstance();
    const LevelManager* level = gm ? gm->currentLevelManager.get() : nullptr;
    const Castle* castle = level ? level->Castle.get() : nullptr;
    LevelResult r = tally_;
    r.won = won;
    r.seconds = static_cast<float>(Time::timeAsDouble() - startTime_);
    r.castleHp = castle ? castle->HP : 0;
    r.castleMaxHp = castle ? static_cast<int>(castle->MaxHP) : 0;
    // A loss, a missing castle or a maximum of zero gives 0 stars, so StarsFor is only asked with
    // a positive maximum.
    r.stars = won && castle && castle->MaxHP > 0.0f ? GUIStarsPanel::StarsFor(castle->HP, castle->MaxHP) : 0;
    lastNewBests_ = stats_.Record(r);
    lastResult_ = r;
    // Saving comes after Record, so the file includes this play; when saving is not allowed, the
    // stats still grow in memory.
    if (saveAllowed_) PlayerStatsHelper::Save(stats_);
    return &*lastResult_;
}

}  // namespace tt
