#include "bot/bot_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "bot/bot_board.h"
#include "bot/greedy_strategy.h"
#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "towers/castle.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_win_controller.h"

namespace tt {
namespace {

// Purchases in one menu visit are bounded, whatever the prices do.
constexpr int kMaxPurchasesPerVisit = 50;

std::function<void(const std::string&)>& ReportSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

// The scene's one T, without creating a stand-in when there is none.
template <class T>
T* FindSingleton() {
    if (T* t = T::cachedInstance()) return t;
    return Engine::FindObjectOfType<T>();
}

// The button of the scene's `Screen`, if the scene has one.
template <class Screen>
Button* ButtonOf() {
    Screen* screen = Engine::FindObjectOfType<Screen>();
    return screen ? screen->ScreenButton().get() : nullptr;
}

// The control that is tapped on the screen of `state`, if the scene has it.
Button* ScreenButton(GameState state) {
    switch (state) {
        case GameState::Menu: return ButtonOf<GUIMenuController>();
        case GameState::GameOverWin: return ButtonOf<GUIWinController>();
        case GameState::GameOverLose: return ButtonOf<GUILoseController>();
        default: return nullptr;
    }
}

// What one decision works with. The bot decides on the main thread only, one decision at a
// time, and every bot shares these lists, so that deciding allocates nothing once they have
// grown to the level's size.
struct Decision {
    BotBoard board;
    GreedyStrategy::MoveScratch scratch;
};

Decision& SharedDecision() {
    static Decision decision;
    return decision;
}

// The greedy move over the screen as it is now, on the shared board.
std::optional<GreedyStrategy::BoardMove> DecideMove() {
    Decision& d = SharedDecision();
    if (!BoardReader::ReadPlay(d.board)) return std::nullopt;
    return GreedyStrategy::ChooseMove(d.board, d.scratch);
}

// The upgrade button the greedy bot buys on the menu as it is now, on the shared board.
const BotBoard::UpgradeView* DecideUpgrade() {
    BotBoard& board = SharedDecision().board;
    BoardReader::ReadUpgrades(board);
    const std::optional<size_t> i = GreedyStrategy::ChooseUpgrade(board);
    return i ? &board.upgrades[*i] : nullptr;
}

}  // namespace

std::optional<BotStrategy> ParseBotStrategy(std::string_view text) {
    if (text == "greedy") return BotStrategy::Greedy;
    if (text == "idle") return BotStrategy::Idle;
    return std::nullopt;
}

std::optional<InputType> ParseInputTypeOption(std::string_view text) {
    if (text == "circle") return InputType::TapAndHold_CircleRange;
    if (text == "all") return InputType::TapAndHold_GetFromAllTowers;
    if (text == "hold") return InputType::DragAndHold_State;
    if (text == "release") return InputType::DragAndRelease;
    return std::nullopt;
}

std::optional<GameType> ParseGameTypeOption(std::string_view text) {
    if (text == "classic") return GameType::Classic;
    if (text == "crossing") return GameType::WithUnitCrossing;
    return std::nullopt;
}

const char* ToString(BotStrategy strategy) { return strategy == BotStrategy::Idle ? "idle" : "greedy"; }

BotPlayer* BotPlayer::Install(BotStrategy strategy, int levelsToPlay) {
    GameObject* go = GameObject::CreateLive("BotPlayer");
    GameObject::DontDestroyOnLoad(go);
    auto* bot = go->AddComponent<BotPlayer>();
    bot->strategy = strategy;
    bot->levelsToPlay = levelsToPlay;
    return bot;
}

void BotPlayer::SetReportSink(std::function<void(const std::string&)> sink) { ReportSink() = std::move(sink); }

std::string BotPlayer::LevelEndLine(int level, bool win, int castleHp, float castleMaxHp, int coins,
                                    double simSeconds) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", simSeconds);
    return "{\"event\":\"level_end\",\"level\":" + std::to_string(level) + ",\"result\":\"" + (win ? "win" : "lose") +
           "\",\"castle_hp\":" + std::to_string(castleHp) + ",\"castle_max_hp\":" + FormatFloat(castleMaxHp) +
           ",\"coins\":" + std::to_string(coins) + ",\"sim_seconds\":" + seconds + "}";
}

void BotPlayer::OnEnable() {
    Messenger<GameState, GameState>::AddListener(Message::PostGameStateChange, this, &BotPlayer::OnGameStatePostChange);
}

void BotPlayer::OnDisable() {
    Messenger<GameState, GameState>::RemoveListener(Message::PostGameStateChange, this,
                                                    &BotPlayer::OnGameStatePostChange);
    script.ReleaseIfPressed();
}

void BotPlayer::OnGameStatePostChange(GameState newState, GameState previousState) {
    framesOnScreen = 0;
    if (previousState == GameState::Gameplay && newState != GameState::Gameplay) script.ReleaseIfPressed();
    if (newState == GameState::Menu) upgradeTapsThisVisit = 0;
    if (newState == GameState::Gameplay) {
        if (GameManager* gm = FindSingleton<GameManager>()) playedLevel = gm->PlayedLevel();
    }
    if (newState == GameState::GameOverWin || newState == GameState::GameOverLose)
        ReportLevelEnd(newState == GameState::GameOverWin);
}

void BotPlayer::ReportLevelEnd(bool win) {
    GameManager* gm = FindSingleton<GameManager>();
    if (!gm) return;
    const LevelManager* level = gm->currentLevelManager.get();
    const Castle* castle = level ? level->Castle.get() : nullptr;
    const int played = playedLevel != kNoLevel ? playedLevel : gm->PlayedLevel();
    const std::string line = LevelEndLine(played, win, castle ? castle->HP : 0, castle ? castle->MaxHP : 0.0f,
                                          gm->Progress.coins, Time::unscaledTimeAsDouble());
    if (ReportSink()) {
        ReportSink()(line);
    } else {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    playedLevel = kNoLevel;
    ++levelsEnded;
    if (levelsToPlay > 0 && levelsEnded >= levelsToPlay && !quitting) {
        quitting = true;
        script.ReleaseIfPressed();
        Application::Quit();
    }
}

void BotPlayer::Update() {
    if (quitting) return;
    GameManager* gm = FindSingleton<GameManager>();
    if (!gm) return;
    if (script.Playing()) {
        script.Run();
        return;
    }
    ++framesOnScreen;
    switch (gm->gameState()) {
        case GameState::Menu: OnMenuFrame(); break;
        case GameState::Gameplay: OnGameplayFrame(); break;
        case GameState::GameOverWin:
        case GameState::GameOverLose: OnResultFrame(gm->gameState()); break;
        default: break;
    }
}

// One purchase per tap, the wait after each: the next choice reads the refreshed buttons.
// The first tap waits until the menu has finished fading in, as a person's would.
void BotPlayer::OnMenuFrame() {
    if (framesOnScreen < kScreenWaitFrames || !MenuFullyShown()) return;
    if (strategy == BotStrategy::Greedy && upgradeTapsThisVisit < kMaxPurchasesPerVisit && PlanUpgradeTap()) return;
    PlanTap(ControlPoint(GameState::Menu));
}

bool BotPlayer::MenuFullyShown() {
    const GUIMenuController* menu = Engine::FindObjectOfType<GUIMenuController>();
    const GameObject* view = menu ? menu->PanelViewGO.get() : nullptr;
    const CanvasGroup* fade = view ? view->GetComponent<CanvasGroup>() : nullptr;
    return !fade || fade->alpha >= 1.0f;
}

bool BotPlayer::PlanUpgradeTap() {
    const BotBoard::UpgradeView* buy = DecideUpgrade();
    if (!buy || !buy->at) return false;
    ++upgradeTapsThisVisit;
    ++upgradeTapsStarted;
    PlanTap(*buy->at);
    return true;
}

// At a faster game speed the bot decides and moves its finger as often in game time as at x1:
// its waits in frames shrink with the speed the screen shows.
void BotPlayer::OnGameplayFrame() {
    const int pace = std::max(1, static_cast<int>(std::lround(Time::timeScale())));
    if (strategy == BotStrategy::Idle || framesOnScreen * pace < kDecisionFrames) return;
    framesOnScreen = 0;
    const std::optional<GreedyStrategy::BoardMove> move = DecideMove();
    if (!move) return;
    const BotBoard& board = SharedDecision().board;
    ++dragsStarted;
    script.pace = pace;
    script.SendGesture(GameplayConfiguration::instance()->InputType, board.towers[move->from].screenPoint,
                       board.towers[move->to].screenPoint);
    script.pace = 1;
}

void BotPlayer::OnResultFrame(GameState state) {
    if (framesOnScreen < 2 * kScreenWaitFrames) return;
    PlanTap(ControlPoint(state));
}

void BotPlayer::PlanTap(glm::vec2 at) {
    framesOnScreen = 0;  // a tap that changes nothing is tried again after the same wait
    ++tapsStarted;
    script.Tap(at);
}

glm::vec2 BotPlayer::ControlPoint(GameState state) {
    if (const Button* b = ScreenButton(state))
        if (b->gameObject()->activeInHierarchy())
            if (const auto* rect = b->GetComponent<RectTransform>()) return rect->screenRect().center();
    return {Screen::width * 0.5f, Screen::height * 0.5f};
}

std::optional<BotPlayer::Move> BotPlayer::ChooseMove() {
    const std::optional<GreedyStrategy::BoardMove> move = DecideMove();
    if (!move) return std::nullopt;
    const BotBoard& board = SharedDecision().board;
    return Move{board.towers[move->from].tower, board.towers[move->to].tower};
}

std::optional<UpgradeType> BotPlayer::CheapestAffordableUpgrade() {
    const BotBoard::UpgradeView* buy = DecideUpgrade();
    if (!buy) return std::nullopt;
    return buy->type;
}

}  // namespace tt
