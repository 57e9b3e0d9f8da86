#pragma once
// The master limiter: whatever the voices add up to, no output sample exceeds the ceiling.
// It looks one millisecond ahead (the output is delayed by that much), so the gain is already
// down when a peak arrives instead of clipping it, and it recovers slowly so loud moments do
// not pump. Fixed-size state: Process never allocates.
#include <array>
#include <cstdint>

namespace tt {

class Limiter {
public:
    // Samples of look-ahead (1 ms at 48 kHz) and so of delay.
    static constexpr int kLookahead = 48;
    // The highest output level, -0.5 dBFS: room for the converter's own overshoot.
    static constexpr float kCeiling = 0.944f;

    Limiter();

    // Limits `frames` interleaved stereo frames in place.
    void Process(float* interleaved, int frames);
    // The gain applied to the last frame processed (1 when nothing was limited).
    float gain() const { return lastGain_; }

private:
    float Push(float required);

    // A queue of the gains the last kLookahead + 1 frames need to stay under the ceiling, kept
    // increasing from head to tail (a sliding minimum); one slot more than it can hold, so that
    // full and empty differ.
    static constexpr int kMinSlots = kLookahead + 2;

    // The input, delayed by kLookahead frames.
    std::array<float, 2 * kLookahead> delay_{};
    std::array<float, kMinSlots> minValue_{};
    std::array<int64_t, kMinSlots> minIndex_{};
    int minHead_ = 0, minTail_ = 0;  // the queue's used slots, modulo its size
    // The last kLookahead values of the held minimum; their mean is the gain applied.
    std::array<float, kLookahead> held_{};
    double heldSum_ = kLookahead;  // sum of held_
    float hold_ = 1.0f;            // the minimum after the slow release
    float releasePerFrame_;        // how far hold_ climbs back towards 1 per frame
    int64_t frame_ = 0;            // frames processed so far
    float lastGain_ = 1.0f;
};

}  // namespace tt
