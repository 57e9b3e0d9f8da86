#include "platform/engine/object.h"

#include <vector>

namespace tt {
namespace {

struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};

struct SlotTable {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is the null handle
    uint32_t freeHead = 0;
    size_t live = 0;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

Object::Object() {
    SlotTable& t = Table();
    uint32_t index = t.freeHead;
    if (index != 0) {
        t.freeHead = t.slots[index].nextFree;
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].ptr = this;
    handle_ = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    SlotTable& t = Table();
    Slot& s = t.slots[handle_.index];
    s.ptr = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;  // never hand out generation 0 again
    s.nextFree = t.freeHead;
    t.freeHead = handle_.index;
    --t.live;
}

namespace detail {

Object* Resolve(Handle h) {
    if (h.index == 0) return nullptr;
    const SlotTable& t = Table();
    if (h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.ptr : nullptr;
}

size_t LiveObjectCount() { return Table().live; }

}  // namespace detail
}  // namespace tt
