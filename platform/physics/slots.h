#pragma once
// Slot allocation behind generation-checked handles: a freed slot bumps its generation, so every
// handle to the old object goes stale before the slot is handed out again.
#include <cstdint>
#include <vector>

namespace tt::physics {

class SlotAllocator {
public:
    // A free slot (reused last-freed first, which keeps allocation deterministic).
    uint32_t Allocate() {
        if (!free_.empty()) {
            const uint32_t slot = free_.back();
            free_.pop_back();
            live_[slot] = true;
            return slot;
        }
        generation_.push_back(1);
        live_.push_back(true);
        return uint32_t(generation_.size() - 1);
    }

    void Free(uint32_t slot) {
        live_[slot] = false;
        if (++generation_[slot] == 0) generation_[slot] = 1;  // 0 stays reserved for null
        free_.push_back(slot);
    }

    bool IsCurrent(uint32_t slot, uint32_t generation) const {
        return slot < generation_.size() && live_[slot] && generation_[slot] == generation;
    }

    uint32_t Generation(uint32_t slot) const { return generation_[slot]; }
    uint32_t Capacity() const { return uint32_t(generation_.size()); }
    uint32_t LiveCount() const { return uint32_t(generation_.size() - free_.size()); }
    bool IsLive(uint32_t slot) const { return live_[slot]; }

private:
    std::vector<uint32_t> generation_;  // current generation of each slot, never 0
    std::vector<bool> live_;            // the slot holds an object
    std::vector<uint32_t> free_;        // freed slots, reused from the back
};

}  // namespace tt::physics
