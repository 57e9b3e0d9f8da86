/*
 * Keeps the collider tables and files each enabled collider in the grid, or in a separate list
 * when it covers too many cells. Setters write the requested pose, shape or flags at once but
 * leave the derived data alone: they queue the slot in dirty_, and Refresh later rebuilds the
 * placed shape and bounds and updates the cells. That happens in the contact step, or earlier
 * through SyncPending when a ray needs current cells. Disabling or destroying takes effect
 * immediately, by leaving the broadphase and moving the slot's epoch on.
 */
#include "platform/physics/world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/log.h"

namespace tt::physics {
namespace {

bool IsFinite(const Aabb& box) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i])) return false;
    }
    return true;
}

// Only warns: the shape is stored with the direction as given, and GetShape returns it unchanged.
void WarnCapsuleDirection(const Shape& shape) {
    const auto* capsule = std::get_if<Capsule>(&shape);
    if (capsule == nullptr || (capsule->direction >= 0 && capsule->direction <= 2)) return;
    Log::Warning("Physics: capsule direction " + std::to_string(capsule->direction) +
                 " is not 0, 1 or 2; it is clamped");
}

}  // namespace

World::World(const WorldSettings& settings) : settings_(settings), grid_(settings.cellSize) {
    std::fill(std::begin(layerMatrix_), std::end(layerMatrix_), kAllLayers);
}

bool World::ValidLayer(int layer) {
    if (layer >= 0 && layer < kLayerCount) return true;
    Log::Warning("Physics: layer " + std::to_string(layer) + " is outside 0..31; ignored");
    return false;
}

// --- Colliders ---------------------------------------------------------------------------------

ColliderId World::CreateCollider(const ColliderDesc& desc) {
    const uint32_t slot = colliderSlots_.Allocate();
    // The allocator hands out new slots in sequence, so a new one is exactly one past the end and
    // a single append to each table keeps them all indexed by slot.
    if (slot >= hot_.size()) {
        hot_.emplace_back();
        cold_.emplace_back();
        rayStamps_.push_back(0);
        epochs_.push_back(0);
        // One word holds 64 slots, so the 65th collider adds the second word.
        if (dirtyBits_.size() * 64 < hot_.size()) dirtyBits_.push_back(0);
    }
    WarnCapsuleDirection(desc.shape);
    const int layer = ValidLayer(desc.layer) ? desc.layer : 0;
    Hot& hot = hot_[slot];
    hot.layer = uint8_t(layer);
    hot.collideMask = layerMatrix_[layer];
    // A reused slot may still be in dirty_ from its former collider; keeping kQueued stops it from
    // being queued twice. kFresh is left clear, which together with turned forces a full rebuild
    // instead of using the former collider's offset and extent.
    hot.flags =
        uint8_t((hot.flags & kQueued) | kLive | (desc.enabled ? kEnabled : 0) | (desc.isTrigger ? kTrigger : 0));
    Cold& cold = cold_[slot];
    cold.shape = desc.shape;
    cold.position = desc.position;
    cold.rotation = desc.rotation;
    cold.scale = desc.scale;
    cold.user = desc.user;
    cold.turned = true;
    // Slots are reused, so only the serial tells which collider is older; contact events are
    // ordered by it.
    cold.serial = nextSerial_++;
    if (desc.enabled) MarkDirty(slot);
    return IdOf(slot);
}

void World::DestroyCollider(ColliderId id) {
    if (!Valid(id)) return;
    const uint32_t slot = id.index;
    // Must run before the flags are cleared: Detach reads them to know where the collider is
    // filed.
    EndContacts(slot);
    hot_[slot].flags &= kQueued;
    colliderSlots_.Free(slot);
}

bool World::IsValid(ColliderId id) const { return Valid(id); }

bool World::IsLive(ColliderId id) const { return Valid(id) && (hot_[id.index].flags & kEnabled) != 0; }

void World::SetPose(ColliderId id, glm::vec3 position, glm::quat rotation, glm::vec3 lossyScale) {
    if (!Valid(id)) return;
    Cold& cold = cold_[id.index];
    // Only a changed rotation or scale alters the extent and the turned centre offset; a plain
    // move lets Refresh take its short path.
    const bool turned = cold.rotation != rotation || cold.scale != lossyScale;
    if (!turned && cold.position == position) return;
    // Or-ed in, since an earlier turn may still await its refresh when a plain move follows.
    cold.turned |= turned;
    cold.position = position;
    cold.rotation = rotation;
    cold.scale = lossyScale;
    Changed(id.index);
}

void World::SetShape(ColliderId id, const Shape& shape) {
    if (!Valid(id)) return;
    WarnCapsuleDirection(shape);
    cold_[id.index].shape = shape;
    cold_[id.index].turned = true;
    Changed(id.index);
}

void World::SetTrigger(ColliderId id, bool isTrigger) {
    if (!Valid(id)) return;
    const uint32_t slot = id.index;
    uint8_t& flags = hot_[slot].flags;
    if (((flags & kTrigger) != 0) == isTrigger) return;
    // The bounds stay valid, so kFresh is kept; the slot is queued only to have its pairs tested
    // again.
    flags ^= kTrigger;
    if (flags & kEnabled) MarkDirty(slot);
}

// Cells list colliders by layer, so a new layer means new entries; the next refresh makes them.
void World::SetLayer(ColliderId id, int layer) {
    if (!Valid(id) || !ValidLayer(layer)) return;
    const uint32_t slot = id.index;
    Hot& hot = hot_[slot];
    if (hot.layer == layer) return;
    // The epoch is not moved on here, so contacts that no longer meet end in the next step with an
    // Exit event, unlike those of a disabled collider.
    Detach(slot);
    hot.layer = uint8_t(layer);
    hot.collideMask = layerMatrix_[layer];
    if (hot.flags & kEnabled) MarkDirty(slot);
}

void World::SetEnabled(ColliderId id, bool enabled) {
    if (!Valid(id)) return;
    const uint32_t slot = id.index;
    uint8_t& flags = hot_[slot].flags;
    if (((flags & kEnabled) != 0) == enabled) return;
    if (enabled) {
        flags |= kEnabled;
        MarkDirty(slot);
        return;
    }
    // The slot may remain in dirty_; the readers of that list skip slots that are not enabled.
    flags &= uint8_t(~kEnabled);
    EndContacts(slot);
}

void World::SetUser(ColliderId id, uint64_t user) {
    if (Valid(id)) cold_[id.index].user = user;
}

std::optional<Shape> World::GetShape(ColliderId id) const {
    if (!Valid(id)) return std::nullopt;
    return cold_[id.index].shape;
}

std::optional<WorldShape> World::GetWorldShape(ColliderId id) const {
    if (!Valid(id)) return std::nullopt;
    const Cold& cold = cold_[id.index];
    // Built from the stored pose rather than taken from hot_, whose shape may be out of date until
    // the next refresh.
    return MakeWorldShape(cold.shape, cold.position, cold.rotation, cold.scale);
}

bool World::IsTrigger(ColliderId id) const { return Valid(id) && (hot_[id.index].flags & kTrigger) != 0; }

int World::GetLayer(ColliderId id) const { return Valid(id) ? hot_[id.index].layer : -1; }

bool World::IsEnabled(ColliderId id) const { return IsLive(id); }

uint64_t World::GetUser(ColliderId id) const { return Valid(id) ? cold_[id.index].user : 0; }

// --- Layers ------------------------------------------------------------------------------------

void World::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
    if (GetLayerCollision(layerA, layerB) == collide) return;
    const uint32_t bitA = 1u << layerA;
    const uint32_t bitB = 1u << layerB;
    // Both rows are written to keep the matrix symmetric: for layers 3 and 5, row 3 changes bit 5
    // and row 5 changes bit 3.
    layerMatrix_[layerA] = collide ? (layerMatrix_[layerA] | bitB) : (layerMatrix_[layerA] & ~bitB);
    layerMatrix_[layerB] = collide ? (layerMatrix_[layerB] | bitA) : (layerMatrix_[layerB] & ~bitA);
    for (uint32_t slot = 0; slot < hot_.size(); ++slot) {
        Hot& hot = hot_[slot];
        if (!(hot.flags & kLive)) continue;
        // Disabled colliders get the new mask too, as enabling them later does not copy it again.
        hot.collideMask = layerMatrix_[hot.layer];
        if ((hot.layer == layerA || hot.layer == layerB) && (hot.flags & kEnabled)) {
            MarkDirty(slot);
        }
    }
}

bool World::GetLayerCollision(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
    return (layerMatrix_[layerA] >> layerB) & 1u;
}

// --- Broadphase bookkeeping --------------------------------------------------------------------

// The pose or shape changed: the placed shape must be rebuilt before its next use.
void World::Changed(uint32_t slot) {
    hot_[slot].flags &= uint8_t(~kFresh);
    // A disabled collider just loses kFresh; SetEnabled queues it later, and the rebuild happens
    // then.
    if (hot_[slot].flags & kEnabled) MarkDirty(slot);
}

// kQueued means the slot is in dirty_, kDirty that it needs looking at. They are separate because
// destroying a collider clears kDirty while its slot stays in the list.
void World::MarkDirty(uint32_t slot) {
    uint8_t& flags = hot_[slot].flags;
    flags |= kDirty;
    if (flags & kQueued) return;
    flags |= kQueued;
    dirty_.push_back(slot);
}

// Leaves the broadphase and ends every contact at once: the new epoch no longer matches the one
// stored with the collider's contacts, which the next merge then drops without an event.
void World::EndContacts(uint32_t slot) {
    Detach(slot);
    ++epochs_[slot];
}

// Rebuilds the placed shape if needed and moves the collider between grid cells when its bounds
// cover other cells than before. A collider that only moved keeps its turned offset and extent,
// which give the same centre and bounds as a full rebuild.
void World::Refresh(uint32_t slot) {
    Hot& hot = hot_[slot];
    if (!(hot.flags & kFresh)) {
        Cold& cold = cold_[slot];
        if (cold.turned) {
            hot.shape = MakeWorldShape(cold.shape, cold.position, cold.rotation, cold.scale, &cold.centerOffset);
            cold.extent = ExtentOf(hot.shape);
            cold.turned = false;
        } else {
            hot.shape.center = cold.position + cold.centerOffset;
        }
        hot.box = {hot.shape.center - cold.extent, hot.shape.center + cold.extent};
        hot.flags |= kFresh;
    }
    // NaN or infinite bounds cannot be mapped to cells, so the collider stays out of the
    // broadphase until a later change gives it finite ones.
    if (!IsFinite(hot.box)) {
        Detach(slot);
        return;
    }
    const CellRange range = grid_.RangeOf(hot.box);
    if ((hot.flags & kInGrid) && range == hot.range) return;
    const bool oversize = range.Count() > settings_.maxCellsPerCollider;
    // An oversize collider has no cell entries to move, so the new range is enough. Crossing
    // between grid and oversize list, or entering for the first time, goes through Detach and
    // Attach below.
    if ((hot.flags & kOversize) && oversize) {
        hot.range = range;
        return;
    }
    if ((hot.flags & kInGrid) && !oversize) {
        MoveCells(slot, range);
        return;
    }
    Detach(slot);
    hot.range = range;
    Attach(slot);
}

// Expects hot.range to be set and the slot to be filed nowhere, with no entries left.
void World::Attach(uint32_t slot) {
    Hot& hot = hot_[slot];
    Cold& cold = cold_[slot];
    ++inBroadphase_;
    if (hot.range.Count() > settings_.maxCellsPerCollider) {
        cold.oversizeIndex = uint32_t(oversize_.size());
        oversize_.push_back(slot);
        hot.flags |= kOversize;
        return;
    }
    for (int32_t z = hot.range.z0; z <= hot.range.z1; ++z) {
        for (int32_t x = hot.range.x0; x <= hot.range.x1; ++x) {
            cold.entries.push_back(grid_.Insert(grid_.Acquire(x, z), hot.layer, slot));
        }
    }
    hot.flags |= kInGrid;
}

// A walker usually crosses one cell border at a time: only the cells it leaves and the cells it
// enters change.
void World::MoveCells(uint32_t slot, const CellRange& to) {
    Hot& hot = hot_[slot];
    std::vector<CellEntry>& entries = cold_[slot].entries;
    const CellRange from = hot.range;
    auto inside = [](const CellRange& r, int32_t x, int32_t z) {
        return x >= r.x0 && x <= r.x1 && z >= r.z0 && z <= r.z1;
    };
    // k stays put after a removal, because the last entry has just been moved into its place.
    for (size_t k = 0; k < entries.size();) {
        const Cell& cell = grid_.GetCell(entries[k].cell);
        if (inside(to, cell.x, cell.z)) {
            ++k;
            continue;
        }
        const CellEntry gone = entries[k];
        entries[k] = entries.back();
        entries.pop_back();
        const uint32_t moved = grid_.Remove(gone);
        if (moved != Grid::kNoSlot) FixEntry(moved, gone);
    }
    for (int32_t z = to.z0; z <= to.z1; ++z) {
        for (int32_t x = to.x0; x <= to.x1; ++x) {
            // Going from x 2..3 to 3..4 in one row removes cell 2 above, keeps 3 and inserts 4
            // here.
            if (!inside(from, x, z)) entries.push_back(grid_.Insert(grid_.Acquire(x, z), hot.layer, slot));
        }
    }
    hot.range = to;
}

// Does nothing for a collider that is filed nowhere, so callers need not check.
void World::Detach(uint32_t slot) {
    Hot& hot = hot_[slot];
    Cold& cold = cold_[slot];
    if (hot.flags & (kInGrid | kOversize)) --inBroadphase_;
    if (hot.flags & kInGrid) {
        for (const CellEntry& entry : cold.entries) {
            const uint32_t moved = grid_.Remove(entry);
            if (moved != Grid::kNoSlot) FixEntry(moved, entry);
        }
        cold.entries.clear();
    }
    if (hot.flags & kOversize) {
        // The last element fills the gap and learns its new index. If the slot is itself last, it
        // overwrites itself and is then popped.
        const uint32_t moved = oversize_.back();
        oversize_[cold.oversizeIndex] = moved;
        cold_[moved].oversizeIndex = cold.oversizeIndex;
        oversize_.pop_back();
    }
    hot.flags &= uint8_t(~(kInGrid | kOversize));
}

// `slot` was moved into the place of a removed entry; point its own entry there.
void World::FixEntry(uint32_t slot, const CellEntry& entry) {
    for (CellEntry& own : cold_[slot].entries) {
        // A collider has at most one entry per group, so the group alone identifies it.
        if (own.group != entry.group) continue;
        own.position = entry.position;
        return;
    }
}

void World::SyncPending() {
    for (uint32_t slot : dirty_) {
        const uint8_t flags = hot_[slot].flags;
        // kDirty and the queue are left as they are, so the next step still checks these colliders
        // for contacts.
        if ((flags & (kLive | kEnabled | kDirty)) == (kLive | kEnabled | kDirty)) Refresh(slot);
    }
}

}  // namespace tt::physics
