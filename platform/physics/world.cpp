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

bool BoxesOverlap(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
           b.min.y <= a.max.y && a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool ValidCapsuleDirection(const Shape& shape) {
    const auto* capsule = std::get_if<Capsule>(&shape);
    return capsule == nullptr || (capsule->direction >= 0 && capsule->direction <= 2);
}

void WarnCapsuleDirection(const Shape& shape) {
    if (ValidCapsuleDirection(shape)) return;
    Log::Warning("Physics: capsule direction " + std::to_string(std::get<Capsule>(shape).direction) +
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
    if (slot >= hot_.size()) {
        hot_.emplace_back();
        shapes_.emplace_back();
        cold_.emplace_back();
        rayStamps_.push_back(0);
    }
    WarnCapsuleDirection(desc.shape);
    const int layer = ValidLayer(desc.layer) ? desc.layer : 0;
    Hot& hot = hot_[slot];
    hot.layer = uint8_t(layer);
    hot.collideMask = layerMatrix_[layer];
    hot.flags = uint8_t((hot.flags & kQueued) | kLive | (desc.enabled ? kEnabled : 0) |
                        (desc.isTrigger ? kTrigger : 0));
    Cold& cold = cold_[slot];
    cold.shape = desc.shape;
    cold.position = desc.position;
    cold.rotation = desc.rotation;
    cold.scale = desc.scale;
    cold.user = desc.user;
    cold.serial = nextSerial_++;
    if (desc.enabled) MarkDirty(slot);
    return IdOf(slot);
}

void World::DestroyCollider(ColliderId id) {
    if (!Valid(id)) return;
    const uint32_t slot = id.index;
    Detach(slot);
    DropContacts(slot);
    hot_[slot].flags &= kQueued;
    colliderSlots_.Free(slot);
}

bool World::IsValid(ColliderId id) const { return Valid(id); }

bool World::IsLive(ColliderId id) const {
    return Valid(id) && (hot_[id.index].flags & kEnabled) != 0;
}

void World::SetPose(ColliderId id, glm::vec3 position, glm::quat rotation,
                    glm::vec3 lossyScale) {
    if (!Valid(id)) return;
    Cold& cold = cold_[id.index];
    if (cold.position == position && cold.rotation == rotation && cold.scale == lossyScale) return;
    cold.position = position;
    cold.rotation = rotation;
    cold.scale = lossyScale;
    Changed(id.index);
}

void World::SetShape(ColliderId id, const Shape& shape) {
    if (!Valid(id)) return;
    WarnCapsuleDirection(shape);
    cold_[id.index].shape = shape;
    Changed(id.index);
}

void World::SetTrigger(ColliderId id, bool isTrigger) {
    if (!Valid(id)) return;
    uint8_t& flags = hot_[id.index].flags;
    if (((flags & kTrigger) != 0) == isTrigger) return;
    flags ^= kTrigger;
    if (flags & kEnabled) MarkDirty(id.index);
}

void World::SetLayer(ColliderId id, int layer) {
    if (!Valid(id) || !ValidLayer(layer)) return;
    Hot& hot = hot_[id.index];
    if (hot.layer == layer) return;
    hot.layer = uint8_t(layer);
    hot.collideMask = layerMatrix_[layer];
    if (hot.flags & kEnabled) MarkDirty(id.index);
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
    flags &= uint8_t(~kEnabled);
    Detach(slot);
    DropContacts(slot);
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
    return MakeWorldShape(cold.shape, cold.position, cold.rotation, cold.scale);
}

bool World::IsTrigger(ColliderId id) const {
    return Valid(id) && (hot_[id.index].flags & kTrigger) != 0;
}

int World::GetLayer(ColliderId id) const { return Valid(id) ? hot_[id.index].layer : -1; }

bool World::IsEnabled(ColliderId id) const { return IsLive(id); }

uint64_t World::GetUser(ColliderId id) const { return Valid(id) ? cold_[id.index].user : 0; }

// --- Layers ------------------------------------------------------------------------------------

void World::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
    if (GetLayerCollision(layerA, layerB) == collide) return;
    const uint32_t bitA = 1u << layerA;
    const uint32_t bitB = 1u << layerB;
    layerMatrix_[layerA] = collide ? (layerMatrix_[layerA] | bitB) : (layerMatrix_[layerA] & ~bitB);
    layerMatrix_[layerB] = collide ? (layerMatrix_[layerB] | bitA) : (layerMatrix_[layerB] & ~bitA);
    for (uint32_t slot = 0; slot < hot_.size(); ++slot) {
        Hot& hot = hot_[slot];
        if (!(hot.flags & kLive)) continue;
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
    if (hot_[slot].flags & kEnabled) MarkDirty(slot);
}

void World::MarkDirty(uint32_t slot) {
    uint8_t& flags = hot_[slot].flags;
    flags |= kDirty;
    if (flags & kQueued) return;
    flags |= kQueued;
    dirty_.push_back(slot);
}

// Rebuilds the placed shape if needed and moves the collider between grid cells when its bounds
// cover other cells than before. Unchanged cells cost no grid work.
void World::Refresh(uint32_t slot) {
    Hot& hot = hot_[slot];
    if (!(hot.flags & kFresh)) {
        const Cold& cold = cold_[slot];
        shapes_[slot] = MakeWorldShape(cold.shape, cold.position, cold.rotation, cold.scale);
        hot.box = BoundsOf(shapes_[slot]);
        hot.flags |= kFresh;
    }
    if (!IsFinite(hot.box)) {
        Detach(slot);
        return;
    }
    const CellRange range = grid_.RangeOf(hot.box);
    if ((hot.flags & kInGrid) && range == hot.range) return;
    const bool oversize = range.Count() > settings_.maxCellsPerCollider;
    if ((hot.flags & kOversize) && oversize) {
        hot.range = range;
        return;
    }
    Detach(slot);
    hot.range = range;
    Attach(slot);
}

void World::Attach(uint32_t slot) {
    Hot& hot = hot_[slot];
    Cold& cold = cold_[slot];
    if (hot.range.Count() > settings_.maxCellsPerCollider) {
        cold.oversizeIndex = uint32_t(oversize_.size());
        oversize_.push_back(slot);
        hot.flags |= kOversize;
        return;
    }
    for (int32_t z = hot.range.z0; z <= hot.range.z1; ++z) {
        for (int32_t x = hot.range.x0; x <= hot.range.x1; ++x) {
            const uint32_t cell = grid_.Acquire(x, z);
            grid_.Insert(cell, slot);
            cold.cells.push_back(cell);
        }
    }
    hot.flags |= kInGrid;
}

void World::Detach(uint32_t slot) {
    Hot& hot = hot_[slot];
    Cold& cold = cold_[slot];
    if (hot.flags & kInGrid) {
        for (uint32_t cell : cold.cells) grid_.Remove(cell, slot);
        cold.cells.clear();
    }
    if (hot.flags & kOversize) {
        const uint32_t moved = oversize_.back();
        oversize_[cold.oversizeIndex] = moved;
        cold_[moved].oversizeIndex = cold.oversizeIndex;
        oversize_.pop_back();
    }
    hot.flags &= uint8_t(~(kInGrid | kOversize));
}

void World::DropContacts(uint32_t slot) {
    std::vector<Contact>& contacts = cold_[slot].contacts;
    for (const Contact& contact : contacts) RemoveContact(contact.other, slot);
    contacts.clear();
}

void World::RemoveContact(uint32_t slot, uint32_t other) {
    std::vector<Contact>& contacts = cold_[slot].contacts;
    for (size_t i = 0; i < contacts.size(); ++i) {
        if (contacts[i].other != other) continue;
        contacts[i] = contacts.back();
        contacts.pop_back();
        return;
    }
}

void World::SyncPending() {
    for (uint32_t slot : dirty_) {
        const uint8_t flags = hot_[slot].flags;
        if ((flags & (kLive | kEnabled | kDirty)) == (kLive | kEnabled | kDirty)) Refresh(slot);
    }
}

// --- Step --------------------------------------------------------------------------------------
//
// Only pairs with at least one changed ("dirty") collider are looked at; the others keep their
// state. A pair of two dirty colliders belongs to the one in the lower slot, which alone finds
// it, stamps it and closes it, so each pair is handled once per step. Grid pairs are found in one
// cell only: the cell at the low corner of the overlap of the two cell ranges.

void World::Step() {
    if (draining_) {
        Log::Error("Physics: Step called while contact events are being delivered; ignored");
        return;
    }
    events_.clear();
    if (dirty_.empty()) return;
    ++step_;
    size_t kept = 0;
    for (uint32_t slot : dirty_) {
        uint8_t& flags = hot_[slot].flags;
        flags &= uint8_t(~kQueued);
        if ((flags & (kLive | kEnabled | kDirty)) == (kLive | kEnabled | kDirty)) {
            dirty_[kept++] = slot;
        } else {
            flags &= uint8_t(~kDirty);
        }
    }
    dirty_.resize(kept);
    for (uint32_t slot : dirty_) Refresh(slot);
    for (uint32_t slot : dirty_) {
        if (InBroadphase(slot)) Query(slot);
        CloseStaleContacts(slot);
    }
    for (uint32_t slot : dirty_) hot_[slot].flags &= uint8_t(~kDirty);
    dirty_.clear();
    SortEvents();
}

void World::Query(uint32_t slot) {
    const Hot& hot = hot_[slot];
    if (hot.flags & kOversize) {
        for (uint32_t other = 0; other < hot_.size(); ++other) {
            if (other != slot && InBroadphase(other)) Consider(slot, other);
        }
        return;
    }
    const std::vector<uint32_t>& cells = cold_[slot].cells;
    const int32_t width = hot.range.x1 - hot.range.x0 + 1;
    for (size_t k = 0; k < cells.size(); ++k) {
        const int32_t cx = hot.range.x0 + int32_t(k) % width;
        const int32_t cz = hot.range.z0 + int32_t(k) / width;
        QueryCell(slot, cells[k], cx, cz);
    }
    for (uint32_t other : oversize_) Consider(slot, other);
}

void World::QueryCell(uint32_t slot, uint32_t cell, int32_t cx, int32_t cz) {
    const Hot& hot = hot_[slot];
    for (uint32_t other : grid_.Items(cell)) {
        const Hot& otherHot = hot_[other];
        if (!((hot.collideMask >> otherHot.layer) & 1u)) continue;
        if (std::max(hot.range.x0, otherHot.range.x0) != cx ||
            std::max(hot.range.z0, otherHot.range.z0) != cz) {
            continue;
        }
        if (other != slot) Consider(slot, other);
    }
}

void World::Consider(uint32_t a, uint32_t b) {
    const Hot& ha = hot_[a];
    const Hot& hb = hot_[b];
    if (!((ha.collideMask >> hb.layer) & 1u)) return;
    if (!((ha.flags | hb.flags) & kTrigger)) return;
    if ((hb.flags & kDirty) && b < a) return;
    if (!BoxesOverlap(ha.box, hb.box)) return;
    if (!Overlap(shapes_[a], shapes_[b])) return;
    Touch(a, b);
}

void World::Touch(uint32_t a, uint32_t b) {
    std::vector<Contact>& contacts = cold_[a].contacts;
    for (Contact& contact : contacts) {
        if (contact.other != b) continue;
        contact.stamp = step_;
        return;
    }
    contacts.push_back({b, step_});
    cold_[b].contacts.push_back({a, step_});
    PushEvent(ContactKind::Enter, a, b);
}

// Contacts of `slot` that it owns this step and did not find again have ended.
void World::CloseStaleContacts(uint32_t slot) {
    std::vector<Contact>& contacts = cold_[slot].contacts;
    for (size_t i = 0; i < contacts.size();) {
        const Contact contact = contacts[i];
        const bool ownedByOther = (hot_[contact.other].flags & kDirty) && contact.other < slot;
        if (ownedByOther || contact.stamp == step_) {
            ++i;
            continue;
        }
        RemoveContact(contact.other, slot);
        contacts[i] = contacts.back();
        contacts.pop_back();
        PushEvent(ContactKind::Exit, slot, contact.other);
    }
}

void World::PushEvent(ContactKind kind, uint32_t a, uint32_t b) {
    if (cold_[a].serial > cold_[b].serial) std::swap(a, b);
    events_.push_back({kind, IdOf(a), IdOf(b), cold_[a].user, cold_[b].user});
}

void World::SortEvents() {
    std::sort(events_.begin(), events_.end(), [this](const ContactEvent& x, const ContactEvent& y) {
        const uint64_t xa = cold_[x.a.index].serial;
        const uint64_t ya = cold_[y.a.index].serial;
        if (xa != ya) return xa < ya;
        return cold_[x.b.index].serial < cold_[y.b.index].serial;
    });
}

}  // namespace tt::physics
