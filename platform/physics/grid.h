#pragma once
// The broadphase: a uniform grid of square cells over the ground plane (world x and z). The game
// world is a flat island, so columns are not split by height; the exact tests sort out y.
// Each cell lists its colliders in one group per layer, so a pass over a cell visits only the
// layers that meet. Cells are created on first use and never freed: once a level has been walked
// over, moving colliders between cells allocates nothing.
#include <cstddef>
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

struct CellGroup {
    uint8_t layer = 0;            // every collider of the group is on this layer
    std::vector<uint32_t> slots;  // the colliders, unordered
};

struct Cell {
    int32_t x = 0;  // cell coordinates
    int32_t z = 0;
    uint32_t mark = 0;             // last step that queued this cell for a pass
    std::vector<uint32_t> groups;  // indices of its groups, one per layer seen here
};

// Where a collider is listed in one cell.
struct CellEntry {
    uint32_t cell = 0;
    uint32_t group = 0;     // index of the group in the grid
    uint32_t position = 0;  // index in the group's slot list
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

    CellEntry Insert(uint32_t cell, uint8_t layer, uint32_t slot);
    // Removes the entry by moving the last slot of its group into its place; returns that slot,
    // or kNoSlot when none moved.
    uint32_t Remove(const CellEntry& entry);
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

    Cell& GetCell(uint32_t cell) { return cells_[cell]; }
    const Cell& GetCell(uint32_t cell) const { return cells_[cell]; }
    uint32_t CellCount() const { return uint32_t(cells_.size()); }
    const CellGroup& Group(uint32_t group) const { return groups_[group]; }

    // Smallest range holding every cell ever created; empty when there is none.
    const CellRange& Occupied() const { return occupied_; }

private:
    static uint64_t Key(int32_t x, int32_t z);
    size_t Slot(uint64_t key) const;
    void Grow();

    float cellSize_;                 // edge of a cell in world units, > 0
    float inverseCellSize_;          // 1 / cellSize_
    std::vector<Cell> cells_;        // every cell ever created
    std::vector<CellGroup> groups_;  // every group of every cell
    std::vector<uint64_t> keys_;     // open-addressing table of cell keys
    std::vector<uint32_t> values_;   // cell index for each used entry of keys_, or kNoCell
    uint32_t shift_ = 0;             // 64 - log2(keys_.size())
    CellRange occupied_;             // bounds of all cells ever created
};

}  // namespace tt::physics
