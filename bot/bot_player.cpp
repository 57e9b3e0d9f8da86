#include "bot/bot_player.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "core/configuration.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/message.h"
#include "core/messenger.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/input/recording.h"
#include "platform/path/path_component.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "towers/castle.h"
#include "towers/tower.h"
#include "towers/tower_input_collider_size.h"
#include "towers/tower_manager.h"
#include "towers/tower_path.h"
#include "ui/gui_lose_controller.h"
#include "ui/gui_menu_controller.h"
#include "ui/gui_upgrade_button.h"
#include "ui/gui_win_controller.h"
#include "units/enemy_unit.h"
#include "units/player_unit.h"

namespace tt {
namespace {

// Distances (metres) at which a tower's interest in an enemy path or an enemy halves.
constexpr float kPathHalfDistance = 3.0f;
constexpr float kEnemyHalfDistance = 4.0f;
// Weight of the enemies in view against the nearness of the paths.
constexpr float kEnemyWeight = 0.5f;
// A tower the screen shows without enemy paths counts as this far from them.
constexpr float kNoPathDistance = 10.0f;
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

float GroundDistance(glm::vec3 a, glm::vec3 b) {
    const glm::vec2 d(a.x - b.x, a.z - b.z);
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// The number a shown text holds at `from` (leading blanks skipped); nullopt when there is none.
std::optional<int> NumberIn(const std::string& text, size_t from = 0) {
    while (from < text.size() && text[from] == ' ') ++from;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data() + from, text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() + from) return std::nullopt;
    return value;
}

// What an upgrade button shows a player: enabled or not, its price and its level.
struct ShownUpgrade {
    GUIUpgradeButton* button = nullptr;
    int price = 0;
    int level = 0;
};

// The button as the screen shows it; nullopt when it is not on screen, not enabled, or its texts
// name no price or level.
std::optional<ShownUpgrade> ReadUpgradeButton(GUIUpgradeButton* b) {
    if (!b || !b->gameObject()->activeInHierarchy()) return std::nullopt;
    const Button* control = b->GetComponent<Button>();
    if (!control || !control->IsInteractable()) return std::nullopt;
    const Text* priceText = b->PriceText.get();
    const Text* levelText = b->LevelText.get();
    if (!priceText || !levelText) return std::nullopt;
    const std::optional<int> price = NumberIn(priceText->text);
    const size_t space = levelText->text.rfind(' ');
    const std::optional<int> level = space == std::string::npos ? std::nullopt : NumberIn(levelText->text, space);
    if (!price || !level) return std::nullopt;
    return ShownUpgrade{b, *price, *level};
}

// Cheaper first; at equal prices the lower level, then the order of UpgradeType.
bool BetterBuy(const ShownUpgrade& a, const ShownUpgrade& b) {
    if (a.price != b.price) return a.price < b.price;
    if (a.level != b.level) return a.level < b.level;
    return static_cast<int>(a.button->UpgradeType) < static_cast<int>(b.button->UpgradeType);
}

// The screen rectangle's centre of a control that is on screen.
std::optional<glm::vec2> ControlCentre(const Component* control) {
    if (!control || !control->gameObject()->activeInHierarchy()) return std::nullopt;
    const auto* rect = control->GetComponent<RectTransform>();
    if (!rect) return std::nullopt;
    return rect->screenRect().center();
}

// The control that is tapped on the screen of `state`, if the scene has it.
Button* ScreenButton(GameState state) {
    switch (state) {
        case GameState::Menu:
            if (auto* c = Engine::FindObjectOfType<GUIMenuController>()) return c->TapToStartButton.get();
            return nullptr;
        case GameState::GameOverWin:
            if (auto* c = Engine::FindObjectOfType<GUIWinController>()) return c->GreatButton.get();
            return nullptr;
        case GameState::GameOverLose:
            if (auto* c = Engine::FindObjectOfType<GUILoseController>()) return c->RestartButton.get();
            return nullptr;
        default: return nullptr;
    }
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
    ReleaseIfPressed();
}

void BotPlayer::OnGameStatePostChange(GameState newState, GameState previousState) {
    framesOnScreen = 0;
    if (previousState == GameState::Gameplay && newState != GameState::Gameplay) ReleaseIfPressed();
    if (newState == GameState::Menu) upgradeTapsThisVisit = 0;
    if (newState == GameState::Gameplay) {
        if (GameManager* gm = FindSingleton<GameManager>()) playedLevel = gm->Progress.Level;
    }
    if (newState == GameState::GameOverWin || newState == GameState::GameOverLose)
        ReportLevelEnd(newState == GameState::GameOverWin);
}

void BotPlayer::ReportLevelEnd(bool win) {
    GameManager* gm = FindSingleton<GameManager>();
    if (!gm) return;
    const LevelManager* level = gm->currentLevelManager.get();
    const Castle* castle = level ? level->Castle.get() : nullptr;
    // After a win the progress already names the next level.
    const int played = playedLevel != kNoLevel ? playedLevel : gm->Progress.Level - (win ? 1 : 0);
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
        ReleaseIfPressed();
        Application::Quit();
    }
}

void BotPlayer::Update() {
    if (quitting) return;
    GameManager* gm = FindSingleton<GameManager>();
    if (!gm) return;
    if (!script.empty()) {
        RunScript();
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
    const std::optional<glm::vec2> at = ControlCentre(CheapestAffordableUpgradeButton());
    if (!at) return false;
    ++upgradeTapsThisVisit;
    ++upgradeTapsStarted;
    PlanTap(*at);
    return true;
}

void BotPlayer::OnGameplayFrame() {
    if (strategy == BotStrategy::Idle || framesOnScreen < kDecisionFrames) return;
    framesOnScreen = 0;
    const std::optional<Move> move = ChooseMove();
    if (!move) return;
    const std::optional<glm::vec2> from = TowerScreenPoint(move->from.get());
    const std::optional<glm::vec2> to = TowerScreenPoint(move->to.get());
    if (from && to) PlanMove(*from, *to);
}

void BotPlayer::PlanMove(glm::vec2 from, glm::vec2 to) {
    switch (GameplayConfiguration::instance()->InputType) {
        case InputType::DragAndRelease: PlanDrag(from, to); break;
        case InputType::DragAndHold_State: PlanDrag(from, to, kDragAndHoldRestFrames); break;
        case InputType::TapAndHold_GetFromAllTowers: PlanHold(to, kGetFromAllHoldFrames); break;
        case InputType::TapAndHold_CircleRange: PlanHold(to, kRangeHoldFrames); break;
    }
}

void BotPlayer::OnResultFrame(GameState state) {
    if (framesOnScreen < 2 * kScreenWaitFrames) return;
    PlanTap(ControlPoint(state));
}

// ---- gestures --------------------------------------------------------------------------------

void BotPlayer::PlanTap(glm::vec2 at) {
    framesOnScreen = 0;  // a tap that changes nothing is tried again after the same wait
    ++tapsStarted;
    script.push_back({0, InputEvent::Down(at)});
    script.push_back({kTapHoldFrames, InputEvent::Up(at)});
    RunScript();
}

void BotPlayer::PlanDrag(glm::vec2 from, glm::vec2 to, int restFrames) {
    ++dragsStarted;
    script.push_back({0, InputEvent::Down(from)});
    for (int i = 1; i <= kDragMoveFrames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kDragMoveFrames);
        script.push_back({1, InputEvent::Move(from + (to - from) * t)});
    }
    // The finger rests on the target so the gesture sees it there before the release.
    script.push_back({restFrames, InputEvent::Up(to)});
    RunScript();
}

void BotPlayer::PlanHold(glm::vec2 at, int holdFrames) {
    ++dragsStarted;
    script.push_back({0, InputEvent::Down(at)});
    script.push_back({holdFrames, InputEvent::Up(at)});
    RunScript();
}

// Each step waits its frames after the one before it; the frame that injects a step counts as
// the first frame of the next step's wait.
void BotPlayer::RunScript() {
    while (!script.empty()) {
        Step& step = script.front();
        if (step.waitFrames > 0) {
            --step.waitFrames;
            return;
        }
        const InputEvent e = step.event;
        script.pop_front();
        Inject(e);
    }
}

void BotPlayer::Inject(const InputEvent& e) {
    if (e.type == InputEventType::PointerDown) pointerDown = true;
    if (e.type == InputEventType::PointerUp) pointerDown = false;
    pointer = e.position;
    InputRecorder::Inject(e);
}

void BotPlayer::ReleaseIfPressed() {
    script.clear();
    if (pointerDown) Inject(InputEvent::Up(pointer));
}

glm::vec2 BotPlayer::ControlPoint(GameState state) {
    if (const Button* b = ScreenButton(state))
        if (b->gameObject()->activeInHierarchy())
            if (const auto* rect = b->GetComponent<RectTransform>()) return rect->screenRect().center();
    return {Screen::width * 0.5f, Screen::height * 0.5f};
}

// ---- what the screen shows -------------------------------------------------------------------

std::optional<glm::vec2> BotPlayer::OnScreen(glm::vec3 world) {
    const Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    const glm::vec3 p = cam->WorldToScreenPoint(world);
    if (p.z <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x > static_cast<float>(Screen::width) ||
        p.y > static_cast<float>(Screen::height))
        return std::nullopt;
    return glm::vec2(p.x, p.y);
}

std::optional<glm::vec2> BotPlayer::TowerScreenPoint(const Tower* tower) {
    if (!tower) return std::nullopt;
    glm::vec3 aim = tower->transform()->position();
    if (const TowerInputColliderSize* touch = tower->towerInputColliderSize.get()) {
        aim = touch->transform()->position();
        if (const BoxCollider* box = touch->TowerInputCollider())
            aim = touch->transform()->TransformPoint(box->center());
    }
    return OnScreen(aim);
}

void BotPlayer::VisibleEnemies(std::vector<glm::vec3>& out) {
    out.clear();
    Engine::ForEachObjectOfType<EnemyUnit>([&](const EnemyUnit* e) {
        const glm::vec3 p = e->transform()->position();
        if (!e->IsDead && OnScreen(p)) out.push_back(p);
    });
}

float BotPlayer::DistanceToEnemyPath(const LevelManager* level, glm::vec3 p) {
    float best = kNoPathDistance;
    if (!level) return best;
    for (const Ref<BezierPathComponent>& ref : level->allEnemyPaths) {
        const BezierPathComponent* path = ref.get();
        if (!path || !path->path().HasVertexData()) continue;
        best = std::min(best, GroundDistance(p, path->path().GetClosestPointOnPath(p)));
    }
    return best;
}

float BotPlayer::TowerScore(const LevelManager* level, const Tower* tower, int units,
                            const std::vector<glm::vec3>& enemies) {
    const glm::vec3 p = tower->transform()->position();
    const float nearPath = 1.0f / (1.0f + DistanceToEnemyPath(level, p) / kPathHalfDistance);
    float threat = 0.0f;
    for (const glm::vec3& e : enemies) threat += 1.0f / (1.0f + GroundDistance(p, e) / kEnemyHalfDistance);
    // Every batch already there makes the next one matter much less.
    const float batches = 1.0f + static_cast<float>(std::max(units, 0)) / kBatchGuess;
    return (nearPath + kEnemyWeight * threat) / (batches * batches);
}

int BotPlayer::IncomingUnits(const Tower* tower) {
    int n = 0;
    Engine::ForEachObjectOfType<PlayerUnit>([&](const PlayerUnit* u) {
        if (u->DestinationTower() == tower) ++n;
    });
    return n;
}

// ---- the greedy choice -----------------------------------------------------------------------

namespace {

// The towers as the screen shows them: soldiers on each roof and on the way, and the paths
// drawn between them. Kept from one decision to the next and refilled, so that deciding
// allocates nothing once the lists have grown to the level's size.
struct Board {
    struct Node {
        Tower* tower = nullptr;
        int units = 0;              // on the roof and walking towards it
        std::vector<size_t> links;  // towers joined to this one by a path
    };
    std::vector<Node> nodes;  // the first `count` are this decision's; index 0 is the castle tower when on screen
    size_t count = 0;

    void Clear() { count = 0; }
    void Add(Tower* tower, int units) {
        if (count == nodes.size()) nodes.emplace_back();
        Node& n = nodes[count++];
        n.tower = tower;
        n.units = units;
        n.links.clear();
    }
    std::optional<size_t> IndexOf(const Tower* t) const {
        for (size_t i = 0; i < count; ++i)
            if (nodes[i].tower == t) return i;
        return std::nullopt;
    }
};

// What one decision works with; the bot decides on the main thread only, one decision at a time.
struct DecisionScratch {
    Board board;
    std::vector<glm::vec3> enemies;
    std::vector<int> hops;     // relays from the sender to each tower; -1 not reached yet
    std::vector<size_t> open;  // towers still to visit, in the order they were reached
};

DecisionScratch& Scratch() {
    static DecisionScratch scratch;
    return scratch;
}

}  // namespace

std::optional<BotPlayer::Move> BotPlayer::ChooseMove() {
    GameManager* gm = FindSingleton<GameManager>();
    const LevelManager* level = gm ? gm->currentLevelManager.get() : nullptr;
    const TowerManager* towers = FindSingleton<TowerManager>();
    if (!level || !towers) return std::nullopt;
    const Castle* castle = level->Castle.get();
    Tower* home = castle ? castle->CastleTower.get() : nullptr;
    DecisionScratch& scratch = Scratch();
    const std::vector<glm::vec3>& enemies = scratch.enemies;
    VisibleEnemies(scratch.enemies);

    Board& board = scratch.board;
    board.Clear();
    if (home && TowerScreenPoint(home)) board.Add(home, home->NumberOfUnitsInside);
    for (const Ref<Tower>& ref : towers->AllTowers) {
        Tower* t = ref.get();
        if (!t || t == home || t->TowerType == TowerType::TowerCastle || !TowerScreenPoint(t)) continue;
        board.Add(t, t->NumberOfUnitsInside + IncomingUnits(t));
    }
    for (const Ref<TowerPath>& ref : towers->AllTowerPaths) {
        const TowerPath* path = ref.get();
        const std::optional<size_t> a = path ? board.IndexOf(path->TowerFrom.get()) : std::nullopt;
        const std::optional<size_t> b = path ? board.IndexOf(path->TowerTo.get()) : std::nullopt;
        if (!a || !b || *a == *b) continue;
        board.nodes[*a].links.push_back(*b);
        board.nodes[*b].links.push_back(*a);
    }
    const bool haveHome = board.count > 0 && board.nodes[0].tower == home;
    auto score = [&](size_t i, int extra) {
        return TowerScore(level, board.nodes[i].tower, board.nodes[i].units + extra, enemies);
    };
    // What a batch sent from `from` to its neighbour `next` is worth: the most any tower wants
    // it that can be reached from `next` without going back, less for every further relay.
    auto routeValue = [&](size_t from, size_t next) {
        std::vector<int>& hops = scratch.hops;
        hops.assign(board.count, -1);
        hops[from] = 0;
        if (haveHome) hops[0] = 0;  // soldiers are never sent home
        if (hops[next] == 0) return 0.0f;
        std::vector<size_t>& open = scratch.open;
        open.assign(1, next);
        hops[next] = 1;
        float best = 0.0f;
        for (size_t head = 0; head < open.size(); ++head) {
            const size_t i = open[head];
            best = std::max(best, score(i, kBatchGuess) * std::pow(kRelayDecay, static_cast<float>(hops[i] - 1)));
            for (size_t j : board.nodes[i].links)
                if (hops[j] < 0) {
                    hops[j] = hops[i] + 1;
                    open.push_back(j);
                }
        }
        return best;
    };
    // The neighbour of `from` through which a batch is worth most, if worth more than `atLeast`.
    auto bestNext = [&](size_t from, float atLeast) -> std::optional<std::pair<size_t, float>> {
        std::optional<std::pair<size_t, float>> best;
        for (size_t next : board.nodes[from].links) {
            const float v = routeValue(from, next);
            if (v > atLeast && (!best || v > best->second)) best = std::make_pair(next, v);
        }
        return best;
    };

    // The castle feeds the towers, keeping a reserve at home while its hit points are low.
    if (haveHome) {
        const float hpShare = castle->MaxHP > 0.0f ? static_cast<float>(castle->HP) / castle->MaxHP : 1.0f;
        const int reserve = hpShare < kLowHpShare ? kReserveUnits : 0;
        if (home->NumberOfUnitsInside - reserve >= kMinimumSend)
            if (const auto next = bestNext(0, 0.0f)) return Move{home, board.nodes[next->first].tower};
    }
    // Otherwise a well-filled tower passes a batch on towards a tower that wants it much more.
    std::optional<Move> best;
    float bestGain = 0.0f;
    for (size_t i = haveHome ? 1 : 0; i < board.count; ++i) {
        if (board.nodes[i].tower->NumberOfUnitsInside < kBatchGuess + kMinimumSend) continue;
        const float left = score(i, -kBatchGuess);
        const auto next = bestNext(i, left * kRebalanceGain);
        if (next && next->second - left > bestGain) {
            bestGain = next->second - left;
            best = Move{board.nodes[i].tower, board.nodes[next->first].tower};
        }
    }
    return best;
}

// ---- upgrades --------------------------------------------------------------------------------

GUIUpgradeButton* BotPlayer::CheapestAffordableUpgradeButton() {
    const GUIMenuController* menu = Engine::FindObjectOfType<GUIMenuController>();
    if (!menu) return nullptr;
    std::optional<ShownUpgrade> best;
    for (const Ref<GUIUpgradeButton>& ref : menu->UpgradeButtons) {
        const std::optional<ShownUpgrade> shown = ReadUpgradeButton(ref.get());
        if (shown && (!best || BetterBuy(*shown, *best))) best = shown;
    }
    return best ? best->button : nullptr;
}

std::optional<UpgradeType> BotPlayer::CheapestAffordableUpgrade() {
    const GUIUpgradeButton* b = CheapestAffordableUpgradeButton();
    if (!b) return std::nullopt;
    return b->UpgradeType;
}

}  // namespace tt
