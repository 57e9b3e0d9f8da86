/*
 * Gives each live Object a slot in one shared table and a handle made of slot index and
 * generation. Construction takes a freed slot or appends one; destruction bumps the generation, so
 * that a handle kept from before no longer matches, and puts the slot on the free list.
 */
#include "platform/engine/object.h"

#include <vector>

namespace tt {
namespace detail {

SlotTable gSlots;

}  // namespace detail

namespace {

struct SlotStore {
    // Slot 0 is never given out, so index 0 can mark an empty free list; the first object gets
    // slot 1.
    std::vector<detail::Slot> slots = std::vector<detail::Slot>(1);
    uint32_t freeHead = 0;
    size_t live = 0;

    // The inline view must follow the vector whenever it reallocates.
    void Publish() {
        detail::gSlots.slots = slots.data();
        detail::gSlots.size = static_cast<uint32_t>(slots.size());
    }
};

SlotStore& Store() {
    static SlotStore store;
    return store;
}

}  // namespace

Object::Object() {
    SlotStore& t = Store();
    uint32_t index = t.freeHead;
    if (index != 0) {
        t.freeHead = t.slots[index].nextFree;
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
        t.Publish();
    }
    t.slots[index].ptr = this;
    handle_ = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    SlotStore& t = Store();
    detail::Slot& s = t.slots[handle_.index];
    s.ptr = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;  // never hand out generation 0 again
    s.nextFree = t.freeHead;
    t.freeHead = handle_.index;
    --t.live;
}

namespace detail {

size_t LiveObjectCount() { return Store().live; }

}  // namespace detail
}  // namespace tt
