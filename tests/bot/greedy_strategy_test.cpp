// The greedy bot's choices over boards laid out by hand: which drag it makes in play, and which
// upgrade it buys in the menu. Every board is small enough to work out on paper; the comment
// on a case says why the choice is the one a player would make.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "bot/bot_board.h"
#include "bot/greedy_strategy.h"

namespace tt {
namespace GreedyStrategy {

void PrintTo(const BoardMove& m, std::ostream* os) { *os << "tower " << m.from << " to tower " << m.to; }

}  // namespace GreedyStrategy

namespace {

using GreedyStrategy::BoardMove;

// One tower of a hand-made board. Towers stand 20 m apart on a line, so that an enemy placed
// at one tower is far from the others.
struct TowerRow {
    int inside = 0;              // soldiers on its roof
    int coming = 0;              // soldiers on their way to it
    float roadDistance = 10.0f;  // metres to the nearest enemy road (10: none in sight)
};

struct Layout {
    bool castle = true;  // tower 0 is the castle's tower
    int castleHp = 100;
    float castleMaxHp = 100.0f;
    std::vector<TowerRow> towers = {};
    std::vector<std::pair<size_t, size_t>> paths = {};
    std::vector<size_t> enemiesAt = {};  // an enemy standing at each of these towers
};

glm::vec3 TowerPosition(size_t i) { return {20.0f * static_cast<float>(i), 0.0f, 0.0f}; }

void Fill(BotBoard& board, const Layout& l) {
    board.ClearPlay();
    board.castleOnBoard = l.castle;
    board.castleHp = l.castleHp;
    board.castleMaxHp = l.castleMaxHp;
    for (size_t i = 0; i < l.towers.size(); ++i) {
        BotBoard::TowerView& t = board.AddTower();
        t.position = TowerPosition(i);
        t.unitsInside = l.towers[i].inside;
        t.unitsComing = l.towers[i].coming;
        t.enemyPathDistance = l.towers[i].roadDistance;
    }
    for (const auto& [a, b] : l.paths) board.Link(a, b);
    for (size_t i : l.enemiesAt) board.enemies.push_back(TowerPosition(i));
}

struct MoveCase {
    const char* name;
    Layout layout;
    std::optional<BoardMove> move;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class GreedyMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(GreedyMoveTest, ChoosesTheDragAPlayerWould) {
    const MoveCase& c = GetParam();
    BotBoard board;
    Fill(board, c.layout);
    GreedyStrategy::MoveScratch fresh;
    EXPECT_EQ(GreedyStrategy::ChooseMove(board, fresh), c.move);

    // The bot keeps its board and lists from one decision to the next: what an earlier, larger
    // decision left in them must not change this one.
    static BotBoard reused;
    static GreedyStrategy::MoveScratch used;
    Layout larger = c.layout;
    larger.towers.resize(c.layout.towers.size() + 3, TowerRow{40, 0, 1.0f});
    for (size_t i = 0; i + 1 < larger.towers.size(); ++i) larger.paths.emplace_back(i, i + 1);
    Fill(reused, larger);
    GreedyStrategy::ChooseMove(reused, used);
    Fill(reused, c.layout);
    EXPECT_EQ(GreedyStrategy::ChooseMove(reused, used), c.move) << "after a larger decision";
}

// Tower 0 is the castle's tower unless the layout says otherwise; {a, b} in `paths` is a path
// between towers a and b.
INSTANTIATE_TEST_SUITE_P(
    Boards, GreedyMoveTest,
    ::testing::Values(
        // Two empty towers: the one beside the enemy road gets the castle's batch.
        MoveCase{"castle_reinforces_the_tower_by_the_road",
                 {.towers = {{20}, {0, 0, 8.0f}, {0, 0, 1.0f}}, .paths = {{0, 1}, {0, 2}}},
                 BoardMove{0, 2}},
        // Soldiers already walking there count: the road tower is well fed, the other is not.
        MoveCase{"soldiers_on_the_way_count_as_there",
                 {.towers = {{20}, {0, 0, 8.0f}, {0, 40, 1.0f}}, .paths = {{0, 1}, {0, 2}}},
                 BoardMove{0, 1}},
        // At equal distance from the roads, the tower with an enemy at its foot wants more.
        MoveCase{"castle_reinforces_the_tower_nearest_the_enemies",
                 {.towers = {{20}, {0, 0, 5.0f}, {0, 0, 5.0f}}, .paths = {{0, 1}, {0, 2}}, .enemiesAt = {2}},
                 BoardMove{0, 2}},
        // Tower 3, by the road, is reached only through the crowded tower 1: the batch goes that
        // way rather than to the empty dead end 2.
        MoveCase{"castle_relays_through_a_chain",
                 {.towers = {{20}, {40, 0, 5.0f}, {0, 0, 5.0f}, {0, 0, 1.0f}}, .paths = {{0, 1}, {0, 2}, {1, 3}}},
                 BoardMove{0, 1}},
        // Without the tower at the end of the chain, the dead end is the better send.
        MoveCase{"without_the_chain_the_crowded_tower_is_skipped",
                 {.towers = {{20}, {40, 0, 5.0f}, {0, 0, 5.0f}}, .paths = {{0, 1}, {0, 2}}},
                 BoardMove{0, 2}},
        MoveCase{"too_few_in_the_castle_to_send", {.towers = {{4}, {0, 0, 1.0f}}, .paths = {{0, 1}}}, std::nullopt},
        // Below half its hit points the castle keeps ten at home: 12 leave only 2 to send.
        MoveCase{"low_hp_keeps_a_reserve",
                 {.castleHp = 20, .towers = {{12}, {0, 0, 1.0f}}, .paths = {{0, 1}}},
                 std::nullopt},
        MoveCase{"low_hp_sends_beyond_the_reserve",
                 {.castleHp = 20, .towers = {{16}, {0, 0, 1.0f}}, .paths = {{0, 1}}},
                 BoardMove{0, 1}},
        MoveCase{"half_hp_keeps_no_reserve",
                 {.castleHp = 50, .towers = {{12}, {0, 0, 1.0f}}, .paths = {{0, 1}}},
                 BoardMove{0, 1}},
        // A castle whose bar shows no maximum is taken as unhurt.
        MoveCase{"unknown_maximum_keeps_no_reserve",
                 {.castleHp = 0, .castleMaxHp = 0.0f, .towers = {{12}, {0, 0, 1.0f}}, .paths = {{0, 1}}},
                 BoardMove{0, 1}},
        // The castle has nothing to send: a full tower passes a batch on to the road.
        MoveCase{"empty_castle_full_tower_passes_on",
                 {.towers = {{0}, {30, 0, 5.0f}, {0, 0, 1.0f}}, .paths = {{0, 1}, {1, 2}}},
                 BoardMove{1, 2}},
        // Both towers hold about what they want: no batch swings between them.
        MoveCase{"empty_castle_balanced_towers_rest",
                 {.towers = {{0}, {20, 0, 5.0f}, {20, 0, 5.0f}}, .paths = {{0, 1}, {0, 2}, {1, 2}}},
                 std::nullopt},
        MoveCase{"empty_castle_towers_below_a_batch_and_a_send_rest",
                 {.towers = {{0}, {14, 0, 5.0f}, {0, 0, 1.0f}}, .paths = {{0, 1}, {1, 2}}},
                 std::nullopt},
        // The castle is the only tower a full tower reaches, and soldiers are never sent home.
        MoveCase{"nothing_is_sent_to_the_castle", {.towers = {{0}, {40, 0, 10.0f}}, .paths = {{0, 1}}}, std::nullopt},
        MoveCase{"nothing_on_screen", {.castle = false, .towers = {}}, std::nullopt},
        // With the castle out of view the first tower on the board is an ordinary sender.
        MoveCase{"castle_out_of_view_first_tower_passes_on",
                 {.castle = false, .towers = {{30, 0, 5.0f}, {0, 0, 1.0f}}, .paths = {{0, 1}}},
                 BoardMove{0, 1}}),
    [](const ::testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

TEST(BotBoard, ARefilledBoardForgetsTheLastDecisionsPaths) {
    BotBoard board;
    Fill(board, {.towers = {{20}, {}, {}}, .paths = {{0, 1}, {1, 2}}});
    Fill(board, {.towers = {{20}, {}, {}}, .paths = {{0, 2}}});
    ASSERT_EQ(board.towerCount, 3u);
    EXPECT_EQ(board.towers[0].links, std::vector<size_t>{2});
    EXPECT_TRUE(board.towers[1].links.empty());
    EXPECT_EQ(board.towers[2].links, std::vector<size_t>{0});
}

struct UpgradeCase {
    const char* name;
    std::vector<BotBoard::UpgradeView> buttons;
    std::optional<size_t> bought;  // index of the button tapped
};

void PrintTo(const UpgradeCase& c, std::ostream* os) { *os << c.name; }

class GreedyUpgradeTest : public ::testing::TestWithParam<UpgradeCase> {};

TEST_P(GreedyUpgradeTest, BuysTheCheapestAffordable) {
    const UpgradeCase& c = GetParam();
    BotBoard board;
    board.upgrades = c.buttons;
    EXPECT_EQ(GreedyStrategy::ChooseUpgrade(board), c.bought);
}

constexpr UpgradeType kHp = UpgradeType::CastleHP;
constexpr UpgradeType kSpeed = UpgradeType::UnitSpeed;
constexpr UpgradeType kDamage = UpgradeType::ArrowDamage;
constexpr UpgradeType kMoney = UpgradeType::MoneyEarnings;

// Buttons: {type, price, level, enabled}.
INSTANTIATE_TEST_SUITE_P(
    Menus, GreedyUpgradeTest,
    ::testing::Values(
        UpgradeCase{"cheapest_enabled", {{kHp, 105, 5, true}, {kSpeed, 101, 1, true}, {kDamage, 103, 3, true}}, 1},
        // A grey button is not tapped, however cheap it shows.
        UpgradeCase{"grey_button_skipped", {{kHp, 105, 5, true}, {kSpeed, 100, 0, false}}, 0},
        UpgradeCase{"nothing_affordable", {{kHp, 105, 5, false}, {kSpeed, 100, 0, false}}, std::nullopt},
        UpgradeCase{"no_buttons_on_screen", {}, std::nullopt},
        UpgradeCase{"equal_prices_lower_level", {{kHp, 102, 3, true}, {kSpeed, 102, 2, true}}, 1},
        // Equal price and level: the order of the upgrade types decides, not the menu's order.
        UpgradeCase{"equal_prices_and_levels_type_order", {{kMoney, 100, 0, true}, {kHp, 100, 0, true}}, 1}),
    [](const ::testing::TestParamInfo<UpgradeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt
