#pragma once
// A fixed-size queue from exactly one producer thread (the game) to exactly one consumer
// thread (the audio callback). Neither side ever blocks, locks or allocates: a push into a
// full queue fails and the caller drops the command, which costs one sound, never a frame.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tt {

template <class T, size_t Capacity>
class SpscQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");
    // A counter that took a lock would make the audio thread wait on the game thread.
    static_assert(std::atomic<uint64_t>::is_always_lock_free);

public:
    // Producer side. False when the queue is full; nothing is written then.
    bool Push(const T& item) {
        const uint64_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= Capacity) return false;
        items_[tail & (Capacity - 1)] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the queue is empty.
    bool Pop(T& out) {
        const uint64_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        out = items_[head & (Capacity - 1)];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    static constexpr size_t capacity() { return Capacity; }

private:
    std::array<T, Capacity> items_{};
    // Counters only grow; their difference is the fill. Each sits on its own cache line so the
    // two threads do not fight over one.
    alignas(64) std::atomic<uint64_t> head_{0};  // next item to read; written by the consumer only
    alignas(64) std::atomic<uint64_t> tail_{0};  // next slot to write; written by the producer only
};

}  // namespace tt
