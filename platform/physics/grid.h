#pragma once
// The broadphase: a uniform grid of square cells over the ground plane (world x and z). The game
// world is a flat island, so columns are not split by height; the exact tests sort out y.
// Cells are created on first use and never freed, so once a level has been walked over, moving
// colliders between cells allocates nothing.
#include <cstdint>
#include <vector>

#include "platform/physics/geometry.h"

namespace tt::physics {

// Inclusive cell coordinates covered by a bounding box.
struct CellRange {
    int32_t x0 = 0;
    int32_t z0 = 0;
    int32_t x1 = -1;
    int32_t z1 = -1;

    int64_t Count() const { return int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1); }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

class Grid {
public:
    explicit Grid(float cellSize);

    float CellSize() const { return cellSize_; }
    // Coordinate of the cell that holds world coordinate `v`, clamped to a safe integer range.
    int32_t CellCoord(float v) const;
    CellRange RangeOf(const Aabb& box) const;

    // Index of the cell at (x, z), created empty if it does not exist yet.
    uint32_t Acquire(int32_t x, int32_t z);
    // Index of the cell at (x, z), or kNoCell.
    uint32_t Find(int32_t x, int32_t z) const;
    static constexpr uint32_t kNoCell = 0xFFFFFFFFu;

    void Insert(uint32_t cell, uint32_t item) { cells_[cell].push_back(item); }
    void Remove(uint32_t cell, uint32_t item);
    const std::vector<uint32_t>& Items(uint32_t cell) const { return cells_[cell]; }

    // Smallest range holding every cell ever created; empty when there is none.
    const CellRange& Occupied() const { return occupied_; }

private:
    static uint64_t Key(int32_t x, int32_t z);
    size_t Slot(uint64_t key) const;
    void Grow();

    float cellSize_;                           // edge of a cell in world units, > 0
    float inverseCellSize_;                    // 1 / cellSize_
    std::vector<std::vector<uint32_t>> cells_;  // items of each cell, in insertion order
    std::vector<uint64_t> keys_;               // open-addressing table of cell keys
    std::vector<uint32_t> values_;             // cell index for each used entry of keys_
    uint32_t shift_ = 0;                       // 64 - log2(keys_.size())
    CellRange occupied_;                       // bounds of all cells ever created
};

}  // namespace tt::physics
