#pragma once
// The set of collider pairs in contact, kept from step to step as a list sorted by the two slots.
// A step appends the overlapping pairs it finds, sorts them, and merges them into the list, which
// tells which contacts began and which ended. Each contact remembers the epochs its colliders had
// when it began: a slot's epoch moves on when its collider is disabled or destroyed, which ends
// all its contacts without visiting them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tt::physics {

struct Contact {
    uint64_t key = 0;     // lower slot << 32 | higher slot
    uint16_t epochA = 0;  // low 16 bits of the lower slot's epoch when the contact began (a slot
    uint16_t epochB = 0;  // is not disabled 65536 times between two steps); same for the higher
    uint32_t unused = 0;

    uint32_t A() const { return uint32_t(key >> 32); }
    uint32_t B() const { return uint32_t(key); }
};

class ContactSet {
public:
    void BeginStep() {
        found_.clear();
        highestLow_ = 0;
    }
    // Slots a < b overlap this step; the same pair may be reported more than once.
    void Found(uint32_t a, uint32_t b) {
        found_.push_back((uint64_t(a) << 32) | b);
        highestLow_ = a > highestLow_ ? a : highestLow_;
    }
    // The same for `count` keys (lower slot << 32 | higher slot).
    void FoundMany(const uint64_t* keys, size_t count);

    // Merges this step's pairs into the contact list. For each slot the callbacks answer
    // epoch(slot) -> uint16_t (its current epoch) and changed(slot) -> bool (it was looked at this
    // step); began(a, b) and ended(a, b) are called for each contact that began or ended, in
    // order of slots. A contact not found again stays when neither collider was looked at, and
    // is dropped without a call when one of its colliders has a new epoch.
    template <class Epoch, class Changed, class Began, class Ended>
    void EndStep(Epoch&& epoch, Changed&& changed, Began&& began, Ended&& ended);

    uint32_t Size() const { return count_; }

private:
    void SortFound();

    // The list and the next list while merging; both only grow, so once warm a step allocates
    // nothing. `count_` entries of lists_[current_] are in use, sorted by key, without repeats.
    std::vector<Contact> lists_[2];
    int current_ = 0;
    uint32_t count_ = 0;
    std::vector<uint64_t> found_;   // pairs found this step, in any order, maybe repeated
    uint32_t highestLow_ = 0;       // largest lower slot in found_
    std::vector<uint64_t> sorted_;  // sort buffer
    std::vector<uint32_t> counts_;  // sort histogram, one bucket per lower slot
};

template <class Epoch, class Changed, class Began, class Ended>
void ContactSet::EndStep(Epoch&& epoch, Changed&& changed, Began&& began, Ended&& ended) {
    SortFound();
    const Contact* contacts = lists_[current_].data();
    std::vector<Contact>& next = lists_[1 - current_];
    const size_t old = count_;
    const size_t found = found_.size();
    if (next.size() < old + found) next.resize(old + found);
    Contact* out = next.data();
    size_t kept = 0;
    size_t i = 0;
    size_t j = 0;
    while (i < old || j < found) {
        if (j == found || (i < old && contacts[i].key < found_[j])) {
            const Contact& c = contacts[i++];
            if (epoch(c.A()) != c.epochA || epoch(c.B()) != c.epochB) continue;
            if (changed(c.A()) || changed(c.B())) {
                ended(c.A(), c.B());
                continue;
            }
            out[kept++] = c;
            continue;
        }
        const uint64_t key = found_[j];
        while (j < found && found_[j] == key) ++j;
        const Contact now{key, epoch(uint32_t(key >> 32)), epoch(uint32_t(key)), 0};
        const bool known = i < old && contacts[i].key == key;
        const bool same = known && contacts[i].epochA == now.epochA && contacts[i].epochB == now.epochB;
        if (known) ++i;
        if (!same) began(now.A(), now.B());
        out[kept++] = now;
    }
    current_ = 1 - current_;
    count_ = uint32_t(kept);
}

}  // namespace tt::physics
