#include "platform/audio/limiter.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_format.h"

namespace tt {
namespace {

constexpr float kReleaseSeconds = 0.25f;  // time constant of the recovery after a peak

}  // namespace

Limiter::Limiter() : releasePerFrame_(1.0f - std::exp(-1.0f / (kReleaseSeconds * kAudioSampleRate))) {
    held_.fill(1.0f);
}

// Takes the gain frame t needs and returns the gain for frame t - kLookahead, which leaves the
// delay now. The result is the mean of the held minima of the frames t - kLookahead + 1 .. t,
// each taken over a window of kLookahead + 1 frames that reaches back to the leaving frame, so
// it is never above that frame's own need: the output cannot exceed the ceiling.
float Limiter::Push(float required) {
    constexpr int kSlots = kMinSlots;
    while (minHead_ != minTail_ && minValue_[static_cast<size_t>((minTail_ + kSlots - 1) % kSlots)] >= required)
        minTail_ = (minTail_ + kSlots - 1) % kSlots;
    minValue_[static_cast<size_t>(minTail_)] = required;
    minIndex_[static_cast<size_t>(minTail_)] = frame_;
    minTail_ = (minTail_ + 1) % kSlots;
    while (minIndex_[static_cast<size_t>(minHead_)] < frame_ - kLookahead) minHead_ = (minHead_ + 1) % kSlots;
    const float windowMin = minValue_[static_cast<size_t>(minHead_)];

    hold_ = std::min(windowMin, hold_ + (1.0f - hold_) * releasePerFrame_);
    const size_t slot = static_cast<size_t>(frame_ % kLookahead);
    heldSum_ += static_cast<double>(hold_) - held_[slot];
    held_[slot] = hold_;
    ++frame_;
    return std::min(1.0f, static_cast<float>(heldSum_ / kLookahead));
}

void Limiter::Process(float* io, int frames) {
    for (int i = 0; i < frames; ++i) {
        const float l = io[2 * i], r = io[2 * i + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        const float required = peak > kCeiling ? kCeiling / peak : 1.0f;
        const size_t slot = static_cast<size_t>(frame_ % kLookahead);
        const float gain = Push(required);
        // The slot holds the frame written kLookahead frames ago; the newest takes its place.
        const float dl = delay_[2 * slot], dr = delay_[2 * slot + 1];
        delay_[2 * slot] = l;
        delay_[2 * slot + 1] = r;
        // Rounding in the running mean must never let a sample through above full scale.
        io[2 * i] = std::clamp(dl * gain, -kCeiling, kCeiling);
        io[2 * i + 1] = std::clamp(dr * gain, -kCeiling, kCeiling);
        lastGain_ = gain;
    }
}

}  // namespace tt
