#include "bot/bot_board.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/game_manager.h"
#include "core/level_manager.h"
#include "platform/camera/camera.h"
#include "platform/camera/screen.h"
#include "platform/engine/engine.h"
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
#include "ui/gui_menu_controller.h"
#include "ui/gui_upgrade_button.h"
#include "units/enemy_unit.h"
#include "units/player_unit.h"

namespace tt {

void BotBoard::ClearPlay() {
    towerCount = 0;
    castleOnBoard = false;
    castleHp = 0;
    castleMaxHp = 0.0f;
    enemies.clear();
}

BotBoard::TowerView& BotBoard::AddTower() {
    if (towerCount == towers.size()) towers.emplace_back();
    TowerView& t = towers[towerCount++];
    t.links.clear();
    return t;
}

void BotBoard::Link(size_t a, size_t b) {
    towers[a].links.push_back(b);
    towers[b].links.push_back(a);
}

std::optional<size_t> BotBoard::IndexOf(const Tower* tower) const {
    for (size_t i = 0; i < towerCount; ++i)
        if (towers[i].tower == tower) return i;
    return std::nullopt;
}

namespace BoardReader {
namespace {

// The scene's one T, without creating a stand-in when there is none.
template <class T>
T* FindSingleton() {
    if (T* t = T::cachedInstance()) return t;
    return Engine::FindObjectOfType<T>();
}

// The screen point over the tower's touch box; nullopt when off screen.
std::optional<glm::vec2> TowerScreenPoint(const Tower* tower) {
    glm::vec3 aim = tower->transform()->position();
    if (const TowerInputColliderSize* touch = tower->towerInputColliderSize.get()) {
        aim = touch->transform()->position();
        if (const BoxCollider* box = touch->TowerInputCollider())
            aim = touch->transform()->TransformPoint(box->center());
    }
    return OnScreen(aim);
}

// Soldiers on their way to `tower`: seen walking its paths towards it.
int IncomingUnits(const Tower* tower) {
    int n = 0;
    Engine::ForEachObjectOfType<PlayerUnit>([&](const PlayerUnit* u) {
        if (u->DestinationTower() == tower) ++n;
    });
    return n;
}

// Ground distance from `p` to the nearest of the level's enemy roads, at most kNoPathDistance.
float DistanceToEnemyPath(const LevelManager* level, glm::vec3 p) {
    float best = BotBoard::kNoPathDistance;
    for (const Ref<BezierPathComponent>& ref : level->allEnemyPaths) {
        const BezierPathComponent* path = ref.get();
        if (!path || !path->path().HasVertexData()) continue;
        best = std::min(best, GroundDistance(p, path->path().GetClosestPointOnPath(p)));
    }
    return best;
}

// Puts `tower` on the board when the screen shows it, with the soldiers on their way to it when
// `countComing`.
void AddTowerInView(BotBoard& board, const LevelManager* level, Tower* tower, bool countComing) {
    const std::optional<glm::vec2> at = TowerScreenPoint(tower);
    if (!at) return;
    BotBoard::TowerView& t = board.AddTower();
    t.tower = tower;
    t.position = tower->transform()->position();
    t.screenPoint = *at;
    t.unitsInside = tower->NumberOfUnitsInside;
    t.unitsComing = countComing ? IncomingUnits(tower) : 0;
    t.enemyPathDistance = DistanceToEnemyPath(level, t.position);
}

void ReadEnemies(BotBoard& board) {
    Engine::ForEachObjectOfType<EnemyUnit>([&](const EnemyUnit* e) {
        const glm::vec3 p = e->transform()->position();
        if (!e->IsDead && OnScreen(p)) board.enemies.push_back(p);
    });
}

// Each drawn path between two towers in view joins them (a path listed twice joins them twice).
void ReadLinks(BotBoard& board, const TowerManager* towers) {
    for (const Ref<TowerPath>& ref : towers->AllTowerPaths) {
        const TowerPath* path = ref.get();
        const std::optional<size_t> a = path ? board.IndexOf(path->TowerFrom.get()) : std::nullopt;
        const std::optional<size_t> b = path ? board.IndexOf(path->TowerTo.get()) : std::nullopt;
        if (a && b && *a != *b) board.Link(*a, *b);
    }
}

// The number a shown text holds at `from` (leading blanks skipped); nullopt when there is none.
std::optional<int> NumberIn(const std::string& text, size_t from = 0) {
    while (from < text.size() && text[from] == ' ') ++from;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data() + from, text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() + from) return std::nullopt;
    return value;
}

// The screen rectangle's centre of a control.
std::optional<glm::vec2> ControlCentre(const Component* control) {
    const auto* rect = control->GetComponent<RectTransform>();
    if (!rect) return std::nullopt;
    return rect->screenRect().center();
}

// The button as the screen shows it; nullopt when it is not on screen, is no button, or its
// texts name no price or level.
std::optional<BotBoard::UpgradeView> ReadUpgradeButton(const GUIUpgradeButton* b) {
    if (!b || !b->gameObject()->activeInHierarchy()) return std::nullopt;
    const Button* control = b->GetComponent<Button>();
    const Text* priceText = b->PriceText.get();
    const Text* levelText = b->LevelText.get();
    if (!control || !priceText || !levelText) return std::nullopt;
    const std::optional<int> price = NumberIn(priceText->text);
    const size_t space = levelText->text.rfind(' ');
    const std::optional<int> level = space == std::string::npos ? std::nullopt : NumberIn(levelText->text, space);
    if (!price || !level) return std::nullopt;
    return BotBoard::UpgradeView{b->UpgradeType, *price, *level, control->IsInteractable(), ControlCentre(b)};
}

}  // namespace

std::optional<glm::vec2> OnScreen(glm::vec3 world) {
    const Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    const glm::vec3 p = cam->WorldToScreenPoint(world);
    if (p.z <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x > static_cast<float>(Screen::width) ||
        p.y > static_cast<float>(Screen::height))
        return std::nullopt;
    return glm::vec2(p.x, p.y);
}

// The castle's tower comes first when in view, then the other towers in the manager's order.
// The soldiers walking to the castle are not looked for: it is never sent any.
bool ReadPlay(BotBoard& board) {
    board.ClearPlay();
    GameManager* gm = FindSingleton<GameManager>();
    const LevelManager* level = gm ? gm->currentLevelManager.get() : nullptr;
    const TowerManager* towers = FindSingleton<TowerManager>();
    if (!level || !towers) return false;
    const Castle* castle = level->Castle.get();
    Tower* home = castle ? castle->CastleTower.get() : nullptr;
    if (castle) {
        board.castleHp = castle->HP;
        board.castleMaxHp = castle->MaxHP;
    }
    if (home) AddTowerInView(board, level, home, false);
    board.castleOnBoard = board.towerCount > 0;
    for (const Ref<Tower>& ref : towers->AllTowers) {
        Tower* t = ref.get();
        if (!t || t == home || t->TowerType == TowerType::TowerCastle) continue;
        AddTowerInView(board, level, t, true);
    }
    ReadLinks(board, towers);
    ReadEnemies(board);
    return true;
}

void ReadUpgrades(BotBoard& board) {
    board.upgrades.clear();
    const GUIMenuController* menu = Engine::FindObjectOfType<GUIMenuController>();
    if (!menu) return;
    for (const Ref<GUIUpgradeButton>& ref : menu->UpgradeButtons)
        if (const std::optional<BotBoard::UpgradeView> shown = ReadUpgradeButton(ref.get()))
            board.upgrades.push_back(*shown);
}

}  // namespace BoardReader
}  // namespace tt
