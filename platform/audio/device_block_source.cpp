/*
 * Turns the mixer's interleaved frames into planar blocks by sliding a pair of neighbouring frames
 * along the sound and interpolating between them. The pair and the position carry over from one
 * Fill to the next, so blocks join without a gap.
 */
#include "platform/audio/device_block_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_format.h"

namespace tt {

// Members initialise in declaration order: step_ divides by the already clamped deviceRate_, never
// by zero.
DeviceBlockSource::DeviceBlockSource(Mixer& mixer, int deviceRate, int blockFrames)
    : mixer_(mixer),
      deviceRate_(std::max(1, deviceRate)),
      step_(static_cast<double>(kAudioSampleRate) / deviceRate_),
      // One mixer block rendered ahead at most: a command waits no longer than 2.7 ms for it.
      chunk_(static_cast<size_t>(kAudioChannels * Mixer::kBlockFrames)),
      left_(static_cast<size_t>(std::max(1, blockFrames))),
      right_(left_.size()) {}

void DeviceBlockSource::Pull(float& l, float& r) {
    // Both start at 0, so the first call renders.
    if (chunkPos_ == chunkFrames_) {
        chunkFrames_ = Mixer::kBlockFrames;
        mixer_.Render(chunk_.data(), chunkFrames_);
        chunkPos_ = 0;
    }
    l = chunk_[static_cast<size_t>(2 * chunkPos_)];
    r = chunk_[static_cast<size_t>(2 * chunkPos_ + 1)];
    ++chunkPos_;
}

float DeviceBlockSource::Fill() {
    if (!primed_) {
        Pull(aL_, aR_);
        Pull(bL_, bR_);
        primed_ = true;
    }
    float peak = 0.0f;
    for (size_t i = 0; i < left_.size(); ++i) {
        // At the mixer's rate frac_ stays 0 and a_ passes through exactly.
        const auto t = static_cast<float>(frac_);
        const float l = aL_ + (bL_ - aL_) * t;
        const float r = aR_ + (bR_ - aR_) * t;
        left_[i] = l;
        right_[i] = r;
        peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
        frac_ += step_;
        // At 24000 Hz step_ is 2 and each device frame pulls twice; at 96000 Hz it is 0.5 and
        // every second one pulls.
        while (frac_ >= 1.0) {
            frac_ -= 1.0;
            aL_ = bL_;
            aR_ = bR_;
            Pull(bL_, bR_);
        }
    }
    return peak;
}

}  // namespace tt
