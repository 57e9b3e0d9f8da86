#pragma once
// The mixer's sound as a device that wants planar blocks at its own rate takes it: each Fill
// writes one block of a fixed length into a left and a right buffer of its own. At the mixer's
// rate (48 kHz) the frames pass through unchanged; at any other rate they are resampled by
// linear interpolation, which keeps the mixer at its one rate. The buffers are made here, once:
// Fill neither allocates nor locks, so it may run wherever the device asks for sound.
#include <vector>

#include "platform/audio/mixer.h"

namespace tt {

class DeviceBlockSource {
public:
    // `mixer` must outlive the source; `deviceRate` (frames per second, > 0) is the rate the
    // blocks play at; `blockFrames` (> 0) the frames of every block.
    DeviceBlockSource(Mixer& mixer, int deviceRate, int blockFrames);

    // Renders the next block into left() and right(); returns its peak, the largest magnitude
    // of a sample in either channel.
    float Fill();

    const float* left() const { return left_.data(); }
    const float* right() const { return right_.data(); }
    int blockFrames() const { return static_cast<int>(left_.size()); }
    int deviceRate() const { return deviceRate_; }

private:
    // The mixer's next frame, from the chunk rendered ahead (a fresh chunk when it runs out).
    void Pull(float& l, float& r);

    Mixer& mixer_;
    int deviceRate_;
    double step_;                      // mixer frames per device frame: 1 at the mixer's rate
    double frac_ = 0.0;                // where the next device frame falls between a_ and b_, in [0, 1)
    float aL_ = 0, aR_ = 0;            // the mixer frame at or just before the next device frame
    float bL_ = 0, bR_ = 0;            // the mixer frame after a_
    bool primed_ = false;              // a_ and b_ hold the first two frames
    std::vector<float> chunk_;         // interleaved mixer frames rendered ahead, one mixer block long
    int chunkPos_ = 0;                 // next unread frame of chunk_
    int chunkFrames_ = 0;              // frames chunk_ holds
    std::vector<float> left_, right_;  // the block, blockFrames long each
};

}  // namespace tt
