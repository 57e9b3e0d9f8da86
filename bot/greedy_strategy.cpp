#include "bot/greedy_strategy.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tt::GreedyStrategy {
namespace {

// Distances (metres) at which a tower's interest in an enemy road or an enemy halves.
constexpr float kPathHalfDistance = 3.0f;
constexpr float kEnemyHalfDistance = 4.0f;
// Weight of the enemies in view against the nearness of the roads.
constexpr float kEnemyWeight = 0.5f;

// A tower passes a batch on only when a tower it reaches, with the batch, still wants soldiers
// this many times more than the sender without it (so batches do not swing back).
constexpr float kRebalanceGain = 2.0f;
// A batch that must be relayed through towers is worth this much less per relay.
constexpr float kRelayDecay = 0.7f;

// One decision over one board: the searches share its lists.
class MoveSearch {
public:
    MoveSearch(const BotBoard& board, MoveScratch& scratch) : board_(board), scratch_(scratch) {}

    // The castle's send, then the best pass-on between towers.
    std::optional<BoardMove> Choose() {
        if (const std::optional<BoardMove> send = CastleSend()) return send;
        return BestPassOn();
    }

private:
    using Next = std::pair<size_t, float>;  // a neighbour and what a batch sent through it is worth

    // How much tower `i` wants soldiers with `extra` more than it has.
    float Score(size_t i, int extra) const {
        const BotBoard::TowerView& t = board_.towers[i];
        return TowerScore(board_, i, t.unitsInside + t.unitsComing + extra);
    }

    // What a batch sent from `from` to its neighbour `next` is worth: the most any tower wants
    // it that can be reached from `next` without going back, less for every further relay.
    float RouteValue(size_t from, size_t next) {
        std::vector<int>& hops = scratch_.hops;
        hops.assign(board_.towerCount, -1);
        hops[from] = 0;
        if (board_.castleOnBoard) hops[0] = 0;  // soldiers are never sent home
        if (hops[next] == 0) return 0.0f;
        std::vector<size_t>& open = scratch_.open;
        open.assign(1, next);
        hops[next] = 1;
        float best = 0.0f;
        for (size_t head = 0; head < open.size(); ++head) {
            const size_t i = open[head];
            best = std::max(best, Score(i, kBatchGuess) * std::pow(kRelayDecay, static_cast<float>(hops[i] - 1)));
            for (size_t j : board_.towers[i].links)
                if (hops[j] < 0) {
                    hops[j] = hops[i] + 1;
                    open.push_back(j);
                }
        }
        return best;
    }

    // The neighbour of `from` through which a batch is worth most, if worth more than `atLeast`.
    std::optional<Next> BestNext(size_t from, float atLeast) {
        std::optional<Next> best;
        for (size_t next : board_.towers[from].links) {
            const float v = RouteValue(from, next);
            if (v > atLeast && (!best || v > best->second)) best = std::make_pair(next, v);
        }
        return best;
    }

    // The castle feeds the towers, keeping a reserve at home while its hit points are low.
    std::optional<BoardMove> CastleSend() {
        if (!board_.castleOnBoard) return std::nullopt;
        const float hpShare =
            board_.castleMaxHp > 0.0f ? static_cast<float>(board_.castleHp) / board_.castleMaxHp : 1.0f;
        const int reserve = hpShare < kLowHpShare ? kReserveUnits : 0;
        if (board_.towers[0].unitsInside - reserve < kMinimumSend) return std::nullopt;
        const std::optional<Next> next = BestNext(0, 0.0f);
        if (!next) return std::nullopt;
        return BoardMove{0, next->first};
    }

    // A well-filled tower passes a batch on towards a tower that wants it much more; the pass
    // that gains most wins.
    std::optional<BoardMove> BestPassOn() {
        std::optional<BoardMove> best;
        float bestGain = 0.0f;
        for (size_t i = board_.castleOnBoard ? 1 : 0; i < board_.towerCount; ++i) {
            if (board_.towers[i].unitsInside < kBatchGuess + kMinimumSend) continue;
            const float left = Score(i, -kBatchGuess);
            const std::optional<Next> next = BestNext(i, left * kRebalanceGain);
            if (next && next->second - left > bestGain) {
                bestGain = next->second - left;
                best = BoardMove{i, next->first};
            }
        }
        return best;
    }

    const BotBoard& board_;
    MoveScratch& scratch_;
};

// Cheaper first; at equal prices the lower level, then the order of UpgradeType.
bool BetterBuy(const BotBoard::UpgradeView& a, const BotBoard::UpgradeView& b) {
    if (a.price != b.price) return a.price < b.price;
    if (a.level != b.level) return a.level < b.level;
    return static_cast<int>(a.type) < static_cast<int>(b.type);
}

}  // namespace

float TowerScore(const BotBoard& board, size_t i, int units) {
    const BotBoard::TowerView& t = board.towers[i];
    const float nearPath = 1.0f / (1.0f + t.enemyPathDistance / kPathHalfDistance);
    float threat = 0.0f;
    for (const glm::vec3& e : board.enemies)
        threat += 1.0f / (1.0f + GroundDistance(t.position, e) / kEnemyHalfDistance);
    // Every batch already there makes the next one matter much less.
    const float batches = 1.0f + static_cast<float>(std::max(units, 0)) / kBatchGuess;
    return (nearPath + kEnemyWeight * threat) / (batches * batches);
}

std::optional<BoardMove> ChooseMove(const BotBoard& board, MoveScratch& scratch) {
    return MoveSearch(board, scratch).Choose();
}

std::optional<size_t> ChooseUpgrade(const BotBoard& board) {
    std::optional<size_t> best;
    for (size_t i = 0; i < board.upgrades.size(); ++i)
        if (board.upgrades[i].enabled && (!best || BetterBuy(board.upgrades[i], board.upgrades[*best]))) best = i;
    return best;
}

}  // namespace tt::GreedyStrategy
