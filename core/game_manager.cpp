#include "core/game_manager.h"

#include <climits>

#include "core/configuration.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "core/pool_manager.h"
#include "platform/device/analytics.h"
#include "platform/engine/log.h"
#include "platform/engine/number_text.h"
#include "platform/engine/templates.h"
#include "platform/engine/time.h"
#include "services/haptics_manager.h"
#include "towers/castle.h"

namespace tt {

std::string FormatFloat(float value) { return ShortestText(value); }

void GameManager::Awake() {
    if (GameManager* primary = instance(); primary != this) {
        // A second manager is built only with a new copy of the scene: the first one lives on
        // with the progress and starts the new scene in its place.
        GameObject::Destroy(gameObject());
        if (primary && primary->isPrimary) primary->OnSceneRebuilt();
        return;
    }
    isPrimary = true;
    Progress = PlayerProgressHelper::ReadPlayerProgress();
    Progress.FillData();
    Application::set_targetFrameRate(60);
    GameObject::DontDestroyOnLoad(gameObject());
    if (WinPartcleGO) WinPartcleGO->SetActive(false);
    Engine::SetStateHashContributor("progress", [self = Ref<GameManager>(this)](uint64_t& h) {
        if (!self) return;
        const std::string json = PlayerProgressHelper::WriteJson(self->Progress);
        Engine::HashBytes(h, json.data(), json.size());
    });
}

void GameManager::OnDestroy() {
    if (isPrimary) Engine::SetStateHashContributor("progress", nullptr);
}

void GameManager::Start() {
    started = true;
    _gameState = GameState::Menu;
    SetGameState(GameState::Menu);
    LoadLevel();
}

void GameManager::SetGameState(GameState value) {
    _previousGameState = _gameState;
    Messenger<GameState, GameState>::Broadcast(Message::PreGameStateChange, value, _previousGameState);
    _gameState = value;
    Messenger<GameState, GameState>::Broadcast(Message::PostGameStateChange, value, _previousGameState);
}

std::string GameManager::TemplateFor(int level) {
    LevelsConfiguration* levels = LevelsConfiguration::instance();
    const int count = static_cast<int>(levels->AllLevels.size());
    // No list is ever indexed with a negative number: a level below the tutorial's (which no
    // save that was read can hold) plays the tutorial.
    if (level < -1)
        Log::Error("GameManager: level " + std::to_string(level) + " does not exist; the tutorial is loaded");
    if (level < 0) return levels->TutorialLevel;
    if (level <= count - 1) return levels->AllLevels[static_cast<size_t>(level % count)];
    if (levels->LoopLevels.size() <= 1) levels->CreateLoopLevels();
    const int loops = static_cast<int>(levels->LoopLevels.size());
    // The index is LoopStartIndex + level, not level - count: level 12 of 12 templates with
    // LoopStartIndex 5 plays LoopLevels[17 mod 7] = LoopLevels[3].
    const int64_t index = (static_cast<int64_t>(levels->LoopStartIndex) + level) % loops;
    return levels->LoopLevels[static_cast<size_t>(index)];
}

void GameManager::LoadLevel() {
    replayedLevel = chosenLevel;
    currentLevel =
        Templates::Instantiate(TemplateFor(PlayedLevel()), glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

bool GameManager::SelectLevel(int level) {
    if (_gameState != GameState::Menu || goingToMenu || switchingLevel || !started) return false;
    if (level < -1 || level > Progress.Level) return false;
    if (level == Progress.Level) chosenLevel.reset();
    else chosenLevel = level;
    if (level == PlayedLevel() && currentLevel) return true;
    switchingLevel = true;
    StartSequence(SwitchLevelSequence());
    return true;
}

// As the way back to the menu swaps levels: the old one is gone before the new one is built.
Sequence GameManager::SwitchLevelSequence() {
    DestroyCurrentLevel();
    co_await Wait::EndOfFrame();
    LoadLevel();
    switchingLevel = false;
}

bool GameManager::CanStartLevel() const {
    if (_gameState == GameState::Menu && !goingToMenu && !switchingLevel) return true;
    Log::Info(std::string("StartLevel ignored in ") + GameStateName(_gameState) + ": the menu starts a level");
    return false;
}

void GameManager::StartLevel() {
    if (CanStartLevel()) StartSequence(StartLevelSequence());
}

void GameManager::RestartLevel() {
    if (CanStartLevel()) StartSequence(StartLevelSequence());
}

void GameManager::GoToMenu() {
    if (goingToMenu) return;
    goingToMenu = true;
    StartSequence(GoToMenuSequence());
}

Sequence GameManager::StartLevelSequence() {
    SetGameState(GameState::PreGameplay);
    if (WinPartcleGO) WinPartcleGO->SetActive(false);
    co_await Wait::EndOfFrame();
    SetGameState(GameState::Gameplay);
    if (Progress.globalLevelDoneCount < INT_MAX) Progress.globalLevelDoneCount += 1;
    Analytics::Backend().GameStarted(std::to_string(PlayedLevel()));
}

Sequence GameManager::GoToMenuSequence() {
    co_await Wait::NextFrame();
    SetGameState(GameState::Menu);
    DestroyCurrentLevel();
    co_await Wait::EndOfFrame();  // the destroyed level is gone by then
    LoadLevel();
    goingToMenu = false;
}

void GameManager::LeaveLevel(bool playAgain) {
    if (_gameState != GameState::Gameplay || goingToMenu) {
        Log::Info(std::string("LeaveLevel ignored in ") + GameStateName(_gameState) + ": only a level in play is left");
        return;
    }
    goingToMenu = true;
    StartSequence(LeaveLevelSequence(playAgain));
}

// The go-to-menu sequence after the end of play, with the floors taken back before their towers
// go: the pools hold every clone again, as after a fresh start.
Sequence GameManager::LeaveLevelSequence(bool playAgain) {
    SetGameState(GameState::PostGameplay);
    co_await Wait::NextFrame();
    SetGameState(GameState::Menu);
    PoolManager* pools = PoolManager::cachedInstance();
    if (!pools) pools = Engine::FindObjectOfType<PoolManager>();
    if (pools) pools->OnLevelEnd();
    DestroyCurrentLevel();
    co_await Wait::EndOfFrame();
    LoadLevel();
    goingToMenu = false;
    if (!playAgain) co_return;
    co_await Wait::NextFrame();  // the new level has had its first frame: the castle's soldiers are in
    StartLevel();
}

void GameManager::OnSceneRebuilt() {
    // Before this manager's first frame the new scene simply gets that first frame.
    if (!started) return;
    // What ran for the old scene (a start or a return to the menu) has nothing left to act on.
    StopAllSequences();
    goingToMenu = false;
    switchingLevel = false;
    StartSequence(SceneRebuiltSequence());
}

// The new scene's components are created during the load; at the next frame they have run
// their first frame and listen, and the new scene starts as a fresh start does: the menu, with
// the level the progress names. The broadcast names the state the old scene was left in.
Sequence GameManager::SceneRebuiltSequence() {
    co_await Wait::NextFrame();
    SetGameState(GameState::Menu);
    DestroyCurrentLevel();
    LoadLevel();
}

float GameManager::CastleHpFraction() const {
    LevelManager* level = currentLevelManager.get();
    Castle* castle = level ? level->Castle.get() : nullptr;
    return castle ? castle->GetHPPercentage() : 0.0f;
}

void GameManager::OnLevelWin() {
    if (_gameState != GameState::Gameplay) return;
    if (HapticsManager::instance) HapticsManager::instance->TriggerSuccess();
    SetGameState(GameState::PostGameplay);
    if (WinPartcleGO) WinPartcleGO->SetActive(true);
    // A replay keeps the player's own level; its win takes the menu back there. The last level
    // a record may hold is played again and again rather than left behind.
    if (IsReplay()) chosenLevel.reset();
    else if (Progress.Level < PlayerProgress::kMaxLevel) Progress.Level += 1;
    UpdateProgress();
    const float score = CastleHpFraction();
    // The level after the one won: Progress.Level, which the win of the player's own level has
    // just advanced; a replay reports the level after the one it replayed.
    const std::string next = std::to_string(IsReplay() ? *replayedLevel + 1 : Progress.Level);
    Log::Info("OnGameFinished: true, " + FormatFloat(score) + "  " + next);
    Analytics::Backend().GameFinished(true, score, next);
    SetGameState(GameState::GameOverWin);
}

void GameManager::OnLevelLose() {
    if (_gameState != GameState::Gameplay) return;
    if (HapticsManager::instance) HapticsManager::instance->TriggerFailure();
    SetGameState(GameState::PostGameplay);
    const float score = CastleHpFraction();
    Log::Info("OnGameFinished: false, " + FormatFloat(score) + "  " + std::to_string(PlayedLevel()));
    Analytics::Backend().GameFinished(false, score, std::to_string(PlayedLevel()));
    SetGameState(GameState::GameOverLose);
}

void GameManager::UpdateProgress() { PlayerProgressHelper::SavePlayerProgress(&Progress); }

void GameManager::OnPostGameplay() { SetGameState(GameState::PostGameplay); }

void GameManager::DestroyCurrentLevel() {
    if (GameObject* level = currentLevel.get()) GameObject::Destroy(level);
}

void GameManager::OnQuitTimeSave() { Progress.appQuitTime = MinutesSinceYearOne(std::chrono::system_clock::now()); }

void GameManager::OnApplicationPause(bool paused) {
    if (!paused || !isPrimary) return;
    OnQuitTimeSave();
    UpdateProgress();
}

void GameManager::OnApplicationQuit() {
    if (!isPrimary) return;
    OnQuitTimeSave();
    UpdateProgress();
}

}  // namespace tt
