#include "platform/physics/pairs.h"

namespace tt::physics {

void ContactSet::FoundMany(const uint64_t* keys, size_t count) {
    found_.insert(found_.end(), keys, keys + count);
    for (size_t k = 0; k < count; ++k) {
        const auto low = uint32_t(keys[k] >> 32);
        highestLow_ = low > highestLow_ ? low : highestLow_;
    }
}

// Counting sort by the lower slot, then insertion sort by the higher slot within each lower
// slot: a collider is in few pairs, so the buckets are tiny. Linear in the pairs and slots.
void ContactSet::SortFound() {
    const size_t n = found_.size();
    if (n < 2) return;
    const size_t buckets = size_t(highestLow_) + 1;
    counts_.assign(buckets + 1, 0u);
    for (uint64_t key : found_) ++counts_[size_t(key >> 32) + 1];
    for (size_t b = 1; b <= buckets; ++b) counts_[b] += counts_[b - 1];
    sorted_.resize(n);
    for (uint64_t key : found_) sorted_[counts_[size_t(key >> 32)]++] = key;
    for (size_t k = 1; k < n; ++k) {
        const uint64_t key = sorted_[k];
        size_t j = k;
        for (; j > 0 && sorted_[j - 1] > key; --j) sorted_[j] = sorted_[j - 1];
        sorted_[j] = key;
    }
    found_.swap(sorted_);
}

}  // namespace tt::physics
