// The contact step: which pairs of colliders overlap now, and which contacts began and ended.
#include <algorithm>

#include "platform/engine/log.h"
#include "platform/physics/world.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tt::physics {
namespace {

bool BoxesOverlap(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
           b.min.z <= a.max.z;
}

}  // namespace

// --- Step --------------------------------------------------------------------------------------
//
// Only pairs with at least one changed ("dirty") collider are looked at; all other pairs keep
// their state. Each cell holding a changed collider is passed once (every cell, when most
// colliders changed), pairing its layer groups that meet. A pair sharing several cells is tested
// only in the one at the low corner of the overlap of the two cell ranges. Colliders too large
// for the grid are paired with everything directly. The overlapping pairs are then merged into
// the sorted contact list: new ones began, and those of changed colliders not found again ended.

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
        Hot& hot = hot_[slot];
        hot.flags &= uint8_t(~kQueued);
        if ((hot.flags & (kLive | kEnabled | kDirty)) == (kLive | kEnabled | kDirty)) {
            dirty_[kept++] = slot;
            hot.movedStep = step_;
        } else {
            hot.flags &= uint8_t(~kDirty);
        }
    }
    dirty_.resize(kept);
    for (uint32_t slot : dirty_) dirtyBits_[slot >> 6] |= 1ull << (slot & 63);
    RefreshAll();
    contacts_.BeginStep();
    candidateCount_ = 0;
    if (dirty_.size() * 2 >= inBroadphase_) {
        for (uint32_t cell = 0; cell < grid_.CellCount(); ++cell) ScanCell(cell);
    } else {
        markedCells_.clear();
        for (uint32_t slot : dirty_) MarkCells(slot);
        for (uint32_t cell : markedCells_) ScanCell(cell);
    }
    TestCandidates();
    ScanOversize();
    MergeContacts();
    for (uint32_t slot : dirty_) dirtyBits_[slot >> 6] = 0;
    for (uint32_t slot : dirty_) hot_[slot].flags &= uint8_t(~kDirty);
    dirty_.clear();
    SortEvents();
}

// The changed colliders' records are fetched a few ahead: their slots need not be in order.
void World::RefreshAll() {
    constexpr size_t kAhead = 4;
    const size_t count = dirty_.size();
    for (size_t k = 0; k < count; ++k) {
        if (k + kAhead < count) {
            const uint32_t ahead = dirty_[k + kAhead];
            __builtin_prefetch(&cold_[ahead]);
            __builtin_prefetch(&hot_[ahead], 1);
            __builtin_prefetch(reinterpret_cast<const char*>(&hot_[ahead]) + 64, 1);
        }
        Refresh(dirty_[k]);
    }
}

void World::MarkCells(uint32_t slot) {
    if (!(hot_[slot].flags & kInGrid)) return;
    for (const CellEntry& entry : cold_[slot].entries) {
        Cell& cell = grid_.GetCell(entry.cell);
        if (cell.mark == step_) continue;
        cell.mark = step_;
        markedCells_.push_back(entry.cell);
    }
}

// Gathers the cell's colliders group by group into contiguous copies, then pairs the groups.
void World::ScanCell(uint32_t cellIndex) {
    const Cell& cell = grid_.GetCell(cellIndex);
    uint32_t total = 0;
    for (uint32_t groupIndex : cell.groups) total += uint32_t(grid_.Group(groupIndex).slots.size());
    if (total < 2) return;
    if (listed_.size() < total) listed_.resize(total);
    // Room for every pair of the cell, so the pair loop can write without checking.
    const size_t room = candidateCount_ + size_t(total) * (total - 1) / 2 + 1;
    if (candidates_.size() < room) {
        candidates_.resize(std::max(room, candidates_.size() * 2));
        candidateKinds_.resize(candidates_.size());
    }
    listedGroups_.clear();
    uint32_t next = 0;
    for (uint32_t groupIndex : cell.groups) {
        const CellGroup& group = grid_.Group(groupIndex);
        if (group.slots.empty()) continue;
        ListedGroup g{next, 0, layerMatrix_[group.layer], group.layer, false};
        const size_t size = group.slots.size();
        for (size_t k = 0; k < size; ++k) {
            if (k + 4 < size) __builtin_prefetch(&hot_[group.slots[k + 4]].box);
            const uint32_t slot = group.slots[k];
            const Hot& hot = hot_[slot];
            const bool moved = hot.movedStep == step_;
            const uint32_t flags = (moved ? kListedMoved : 0u) | ((hot.flags & kTrigger) ? kListedTrigger : 0u) |
                                   (hot.range.x0 == cell.x ? kListedFirstX : 0u) |
                                   (hot.range.z0 == cell.z ? kListedFirstZ : 0u);
            const Aabb& box = hot.box;
            listed_[next++] = {{box.min.x, box.min.z, box.min.y, 0.0f},
                               {box.max.x, box.max.z, box.max.y, 0.0f},
                               flags,
                               slot,
                               uint32_t(hot.shape.kind),
                               0};
            g.moved |= moved;
        }
        g.end = next;
        listedGroups_.push_back(g);
    }
    const size_t count = listedGroups_.size();
    for (size_t i = 0; i < count; ++i) {
        const ListedGroup& a = listedGroups_[i];
        for (size_t j = i; j < count; ++j) {
            const ListedGroup& b = listedGroups_[j];
            if (((a.meets >> b.layer) & 1u) && (a.moved || b.moved)) ScanPairs(a, b, i == j);
        }
    }
}

namespace {

#if defined(__SSE2__)
struct BoxLanes {
    __m128 min;
    __m128 max;
};

inline BoxLanes LoadBox(const float* min, const float* max) { return {_mm_load_ps(min), _mm_load_ps(max)}; }

// All lanes of p.min <= q.max and q.min <= p.max; the unused lane holds 0 <= 0.
inline bool BoxLanesOverlap(const BoxLanes& p, const float* qMin, const float* qMax) {
    const __m128 le = _mm_and_ps(_mm_cmple_ps(p.min, _mm_load_ps(qMax)), _mm_cmple_ps(_mm_load_ps(qMin), p.max));
    return _mm_movemask_ps(le) == 0xF;
}
#else
struct BoxLanes {
    const float* min;
    const float* max;
};

inline BoxLanes LoadBox(const float* min, const float* max) { return {min, max}; }

inline bool BoxLanesOverlap(const BoxLanes& p, const float* qMin, const float* qMax) {
    return (uint32_t(p.min[0] <= qMax[0]) & uint32_t(qMin[0] <= p.max[0]) & uint32_t(p.min[1] <= qMax[1]) &
            uint32_t(qMin[1] <= p.max[1]) & uint32_t(p.min[2] <= qMax[2]) & uint32_t(qMin[2] <= p.max[2])) != 0;
}
#endif

}  // namespace

// Cells mix moving and still colliders at random and a good share of pairs pass, so there is no
// branch at all: every pair is written to the candidate list and only those that pass advance
// it. The exact tests then run over the list in one go.
void World::ScanPairs(const ListedGroup& a, const ListedGroup& b, bool sameGroup) {
    const Listed* items = listed_.data();
    uint64_t* out = candidates_.data();
    uint8_t* kinds = candidateKinds_.data();
    uint32_t count = candidateCount_;
    for (uint32_t i = a.begin; i < a.end; ++i) {
        const Listed& p = items[i];
        const BoxLanes box = LoadBox(p.min, p.max);
        const uint32_t need = kListedAll & ~p.flags;
        const uint64_t high = uint64_t(p.slot) << 32;
        const uint32_t kind = p.kind * 3;
        for (uint32_t j = sameGroup ? i + 1 : b.begin; j < b.end; ++j) {
            const Listed& q = items[j];
            out[count] = high | q.slot;
            kinds[count] = uint8_t(kind + q.kind);
            count += uint32_t(BoxLanesOverlap(box, q.min, q.max)) & uint32_t((q.flags & need) == need);
        }
    }
    candidateCount_ = count;
}

// The candidates are grouped by their pair of shape kinds, so that each group runs one test in a
// tight loop; the records of the next few pairs are fetched ahead, as they lie anywhere in
// memory. Overlapping pairs are collected without a branch and handed over at once.
void World::TestCandidates() {
    constexpr uint32_t kAhead = 8;
    const uint32_t n = candidateCount_;
    uint32_t starts[10] = {};
    for (uint32_t k = 0; k < n; ++k) ++starts[candidateKinds_[k] + 1];
    for (int b = 1; b < 10; ++b) starts[b] += starts[b - 1];
    if (byKinds_.size() < n) byKinds_.resize(n);
    if (overlapping_.size() < n) overlapping_.resize(n);
    uint32_t fill[9];
    std::copy(starts, starts + 9, fill);
    for (uint32_t k = 0; k < n; ++k) byKinds_[fill[candidateKinds_[k]]++] = candidates_[k];
    uint32_t found = 0;
    for (int b = 0; b < 9; ++b) {
        const OverlapTest test = OverlapFor(ShapeKind(b / 3), ShapeKind(b % 3));
        const uint32_t end = starts[b + 1];
        for (uint32_t k = starts[b]; k < end; ++k) {
            if (k + kAhead < n) {
                const uint64_t ahead = byKinds_[k + kAhead];
                const char* p = reinterpret_cast<const char*>(&hot_[uint32_t(ahead >> 32)]);
                const char* q = reinterpret_cast<const char*>(&hot_[uint32_t(ahead)]);
                __builtin_prefetch(p);
                __builtin_prefetch(p + 64);
                __builtin_prefetch(q);
                __builtin_prefetch(q + 64);
            }
            const auto a = uint32_t(byKinds_[k] >> 32);
            const auto c = uint32_t(byKinds_[k]);
            overlapping_[found] = a < c ? byKinds_[k] : ((uint64_t(c) << 32) | a);
            found += uint32_t(test(hot_[a].shape, hot_[c].shape));
        }
    }
    contacts_.FoundMany(overlapping_.data(), found);
}

// A changed oversize collider is paired with every collider; an unchanged one with every
// changed collider. A pair found twice is folded into one by the merge.
void World::ScanOversize() {
    for (uint32_t big : oversize_) {
        if (hot_[big].flags & kDirty) {
            for (uint32_t other = 0; other < hot_.size(); ++other) {
                if (other != big && InBroadphase(other)) Consider(big, other);
            }
        } else {
            for (uint32_t other : dirty_) {
                if (InBroadphase(other)) Consider(big, other);
            }
        }
    }
}

void World::Consider(uint32_t a, uint32_t b) {
    const Hot& ha = hot_[a];
    const Hot& hb = hot_[b];
    if (!((ha.collideMask >> hb.layer) & 1u)) return;
    if (!((ha.flags | hb.flags) & kTrigger)) return;
    if (!BoxesOverlap(ha.box, hb.box)) return;
    ExactTest(a, b);
}

void World::ExactTest(uint32_t a, uint32_t b) {
    if (!Overlap(hot_[a].shape, hot_[b].shape)) return;
    if (a > b) std::swap(a, b);
    contacts_.Found(a, b);
}

// A contact not found this step has ended if one of its colliders changed (unchanged pairs were
// not looked at). A contact from an earlier epoch of either collider ended silently when that
// collider was disabled or destroyed.
void World::MergeContacts() {
    contacts_.EndStep([this](uint32_t slot) { return epochs_[slot]; },
                      [this](uint32_t slot) { return ((dirtyBits_[slot >> 6] >> (slot & 63)) & 1) != 0; },
                      [this](uint32_t a, uint32_t b) { PushEvent(ContactKind::Enter, a, b); },
                      [this](uint32_t a, uint32_t b) { PushEvent(ContactKind::Exit, a, b); });
}

void World::PushEvent(ContactKind kind, uint32_t a, uint32_t b) {
    if (cold_[a].serial > cold_[b].serial) std::swap(a, b);
    eventKeys_.push_back({cold_[a].serial, cold_[b].serial, uint32_t(events_.size())});
    events_.push_back({kind, IdOf(a), IdOf(b), cold_[a].user, cold_[b].user});
}

void World::SortEvents() {
    std::sort(eventKeys_.begin(), eventKeys_.end(), [](const EventKey& x, const EventKey& y) {
        return x.serialA != y.serialA ? x.serialA < y.serialA : x.serialB < y.serialB;
    });
    eventOrder_.clear();
    for (const EventKey& key : eventKeys_) eventOrder_.push_back(events_[key.index]);
    events_.swap(eventOrder_);
    eventKeys_.clear();
}

}  // namespace tt::physics
