/*
 * Listens for game state changes and prints one JSON line to stdout for each level won or lost. It
 * counts those endings and, if a limit was given to Install, asks the application to quit once the
 * count reaches it.
 */
#include "platform/app/level_report.h"

#include <cinttypes>
#include <cstdio>

#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/app/headless.h"
#include "platform/engine/time.h"
#include "towers/castle.h"

namespace tt {
namespace {

LevelReporter& Instance() {
    // Static, so the pointer handed to the messenger stays valid while the game runs.
    static LevelReporter reporter;
    return reporter;
}

}  // namespace

void LevelReporter::Install(std::optional<int> quitAfter) {
    LevelReporter& r = Instance();
    r.quitAfter_ = quitAfter;
    Messenger<GameState, GameState>::AddListener(Message::PostGameStateChange, &r, &LevelReporter::OnStateChanged);
}

int LevelReporter::levelsEnded() { return Instance().ended_; }

void LevelReporter::OnStateChanged(GameState next, GameState) {
    if (next != GameState::GameOverWin && next != GameState::GameOverLose) return;
    GameManager* gm = GameManager::instance();
    // Winning level 3 leaves Level at 4, so 4 - 1 = 3 is reported; losing it leaves Level at 3.
    const bool win = next == GameState::GameOverWin;
    // A win has already moved the progress on to the next level.
    const int played = win ? gm->Progress.Level - 1 : gm->Progress.Level;
    // Both stay 0 when there is no level manager or castle.
    int hp = 0;
    int maxHp = 0;
    if (LevelManager* level = gm->currentLevelManager.get())
        if (Castle* castle = level->Castle.get()) {
            hp = castle->HP;
            maxHp = static_cast<int>(castle->MaxHP);
        }
    std::printf("{\"event\":\"level_end\",\"level\":%d,\"result\":\"%s\",\"castle_hp\":%d,\"castle_max_hp\":%d,"
                "\"coins\":%d,\"sim_seconds\":%.3f}\n",
                played, win ? "win" : "lose", hp, maxHp, gm->Progress.coins,
                static_cast<double>(Time::frameCount()) * kHeadlessFrameSeconds);
    std::fflush(stdout);
    ++ended_;
    // Wins and losses both count: a limit of 2 quits at the second ending, after its line is
    // flushed.
    if (quitAfter_ && ended_ >= *quitAfter_) Application::Quit();
}

}  // namespace tt
