/*
 * Files collider slots under the ground cells they cover, by layer. RangeOf turns bounds into
 * cells, Acquire finds or creates each one, and Insert returns the entry that Remove later needs.
 * Cells and groups are not erased, so their indices stay valid, but positions within a group shift
 * on removal and the caller must keep its entries up to date.
 */
#include "platform/physics/grid.h"

#include <algorithm>
#include <cmath>

namespace tt::physics {
namespace {

// Far beyond any level, and small enough that range arithmetic never overflows.
constexpr float kCoordLimit = 1 << 28;
// Must be a power of two, as probing wraps with a mask.
constexpr size_t kInitialTable = 256;

}  // namespace

Grid::Grid(float cellSize) : cellSize_(cellSize > 0.0f ? cellSize : 1.0f), inverseCellSize_(1.0f / cellSize_) {
    keys_.assign(kInitialTable, 0);
    values_.assign(kInitialTable, kNoCell);
    shift_ = 64 - 8;
}

int32_t Grid::CellCoord(float v) const {
    // Rounds down, not towards zero: with cells of 4, -1 belongs to cell -1.
    const float c = std::floor(v * inverseCellSize_);
    // The negated comparison also catches NaN, which must not reach the integer cast.
    if (!(c > -kCoordLimit)) return int32_t(-kCoordLimit);
    if (!(c < kCoordLimit)) return int32_t(kCoordLimit);
    return int32_t(c);
}

CellRange Grid::RangeOf(const Aabb& box) const {
    return {CellCoord(box.min.x), CellCoord(box.min.z), CellCoord(box.max.x), CellCoord(box.max.z)};
}

uint64_t Grid::Key(int32_t x, int32_t z) { return (uint64_t(uint32_t(x)) << 32) | uint64_t(uint32_t(z)); }

size_t Grid::Slot(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> shift_); }

uint32_t Grid::Find(int32_t x, int32_t z) const {
    const uint64_t key = Key(x, z);
    const size_t mask = keys_.size() - 1;
    for (size_t i = Slot(key);; i = (i + 1) & mask) {
        // Checked before the key, because unused entries hold key 0, which is also the key of cell
        // (0, 0).
        if (values_[i] == kNoCell) return kNoCell;
        if (keys_[i] == key) return values_[i];
    }
}

uint32_t Grid::Acquire(int32_t x, int32_t z) {
    const uint64_t key = Key(x, z);
    const size_t mask = keys_.size() - 1;
    size_t i = Slot(key);
    for (; values_[i] != kNoCell; i = (i + 1) & mask) {
        if (keys_[i] == key) return values_[i];
    }
    const auto cell = uint32_t(cells_.size());
    cells_.emplace_back();
    cells_.back().x = x;
    cells_.back().z = z;
    keys_[i] = key;
    values_[i] = cell;
    if (occupied_.Count() <= 0) {
        occupied_ = {x, z, x, z};
    } else {
        occupied_ = {std::min(occupied_.x0, x), std::min(occupied_.z0, z), std::max(occupied_.x1, x),
                     std::max(occupied_.z1, z)};
    }
    // Staying at most half full guarantees the free entry that ends each probe; the 129th cell
    // doubles a table of 256.
    if (cells_.size() * 2 > keys_.size()) Grow();
    return cell;
}

CellEntry Grid::Insert(uint32_t cell, uint8_t layer, uint32_t slot) {
    std::vector<uint32_t>& groups = cells_[cell].groups;
    auto it = std::find_if(groups.begin(), groups.end(), [&](uint32_t g) { return groups_[g].layer == layer; });
    if (it == groups.end()) {
        groups.push_back(uint32_t(groups_.size()));
        groups_.emplace_back();
        groups_.back().layer = layer;
        it = groups.end() - 1;
    }
    // Taken only after a new group may have been added, since that can move the groups in memory.
    std::vector<uint32_t>& slots = groups_[*it].slots;
    slots.push_back(slot);
    return {cell, *it, uint32_t(slots.size() - 1)};
}

uint32_t Grid::Remove(const CellEntry& entry) {
    std::vector<uint32_t>& slots = groups_[entry.group].slots;
    slots[entry.position] = slots.back();
    slots.pop_back();
    // The returned slot now sits at entry.position, and its own entry must be changed to say so.
    return entry.position < slots.size() ? slots[entry.position] : kNoSlot;
}

void Grid::Grow() {
    std::vector<uint64_t> oldKeys = std::move(keys_);
    std::vector<uint32_t> oldValues = std::move(values_);
    keys_.assign(oldKeys.size() * 2, 0);
    values_.assign(oldKeys.size() * 2, kNoCell);
    // One more hash bit for the doubled table, set before Slot is used to place the old keys
    // again.
    shift_ -= 1;
    const size_t mask = keys_.size() - 1;
    for (size_t k = 0; k < oldKeys.size(); ++k) {
        if (oldValues[k] == kNoCell) continue;
        size_t i = Slot(oldKeys[k]);
        while (values_[i] != kNoCell) i = (i + 1) & mask;
        keys_[i] = oldKeys[k];
        values_[i] = oldValues[k];
    }
}

}  // namespace tt::physics
