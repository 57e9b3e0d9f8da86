#include "platform/engine/random.h"

namespace tt {

void Random::InitState(uint64_t seed) {
    s0_ = SplitMix(seed);
    s1_ = SplitMix(seed);
    if ((s0_ | s1_) == 0) s1_ = 1;
}

// xorshift128+: small, fast, and its state is two words that hash cheaply.
uint32_t Random::NextU32() {
    uint64_t a = s0_;
    const uint64_t b = s1_;
    s0_ = b;
    a ^= a << 23;
    s1_ = a ^ b ^ (a >> 17) ^ (b >> 26);
    return static_cast<uint32_t>((s1_ + b) >> 32);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Multiply-shift keeps the draw unbiased enough for game spans and costs one draw.
    const uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int>(min + static_cast<int64_t>(r));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

uint64_t Random::StateHash() { return s0_ * 31 + s1_; }

}  // namespace tt
