/*
 * Resolves one speed from two sources, the run's own value before the stored one, and turns it
 * into the time scale. A click goes through Next to Choose, which stores the value and applies it
 * if play is running; a change into Gameplay applies it as well. The static functions work without
 * a component, which adds the label, the button and the state listener.
 */
#include "ui/game_speed.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/message.h"
#include "platform/engine/engine.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/time.h"
#include "platform/ui/graphics.h"

namespace tt {
namespace {

int Held(int speed) { return std::clamp(speed, GameSpeed::kSlowest, GameSpeed::kFastest); }

}  // namespace

// A run's own speed is forgotten with the rest of the run.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetHook([] { GameSpeed::ForgetRunSpeed(); }), true);

int GameSpeed::Chosen() {
    if (runSpeed_) return *runSpeed_;
    const int stored = SettingsStore::GetInt(kSettingsKey, kSlowest);
    // A stored value out of range falls back to 1 and is not clamped: 7 gives 1 here, while
    // Held(7) gives 3.
    return stored >= kSlowest && stored <= kFastest ? stored : kSlowest;
}

void GameSpeed::SetForRun(int speed) { runSpeed_ = Held(speed); }

void GameSpeed::ForgetRunSpeed() { runSpeed_.reset(); }

void GameSpeed::Choose(int speed) {
    SetForRun(speed);
    SettingsStore::SetInt(kSettingsKey, *runSpeed_);
    SettingsStore::Save();
    // While the time scale is 0 Running is false, so a new speed does not set a paused game going.
    if (Running()) Time::set_timeScale(static_cast<float>(*runSpeed_));
    if (GameSpeed* shown = instance.get()) shown->ShowChosen();
}

// Held first, so that a value out of range still lands in the cycle: Next(3) is 1, Next(0) is 2
// and Next(9) is 1.
int GameSpeed::Next(int speed) { return Held(speed) == kFastest ? kSlowest : Held(speed) + 1; }

std::string GameSpeed::LabelText(int speed) { return "\u00D7" + std::to_string(Held(speed)); }

bool GameSpeed::Running() {
    const GameManager* game = GameManager::cachedInstance();
    return game && game->gameState() == GameState::Gameplay && Time::timeScale() > 0.0f;
}

void GameSpeed::UI_OnSpeedClick() { Choose(Next(Chosen())); }

void GameSpeed::Awake() {
    instance = this;
    ShowChosen();
}

void GameSpeed::OnDestroy() {
    // A newer component may have taken the slot in its own Awake, so only the current holder
    // clears it.
    if (instance.get() == this) instance = Ref<GameSpeed>();
}

const StateListener<GameSpeed> GameSpeed::kStateListener{Message::PreGameStateChange, &GameSpeed::OnGameStatePreChange};

void GameSpeed::OnEnable() { kStateListener.Add(this); }

void GameSpeed::OnDisable() { kStateListener.Remove(this); }

// Only the change into or out of play touches the time scale: the pause popup, which opens in
// play without a state change, keeps its hold on it.
void GameSpeed::OnGameStatePreChange(GameState newState, GameState previousState) {
    if (newState == GameState::Gameplay && previousState != GameState::Gameplay)
        Time::set_timeScale(static_cast<float>(Chosen()));
    else if (previousState == GameState::Gameplay && newState != GameState::Gameplay) Time::set_timeScale(1.0f);
    // Refreshed at each change, because SetForRun and ForgetRunSpeed alter the choice without
    // touching the label.
    ShowChosen();
}

void GameSpeed::ShowChosen() {
    if (Text* text = Label.get()) text->text = LabelText(Chosen());
}

}  // namespace tt
