#pragma once
// The one random generator of the game. Seedable, so a seed plus the input log replays a run.
#include <cstdint>

namespace tt {

// One step of the splitmix64 sequence: advances `state` and returns a well-mixed word. It spreads
// a seed over the generator's state below, and drives each particle effect's own stream, which
// never draws from the game's generator (so what is drawn on screen cannot change a run).
inline uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

class Random {
public:
    static void InitState(uint64_t seed);
    // An integer in [min, max): the top is excluded; max <= min gives min.
    static int Range(int min, int max);
    // A float in [min, max]: both ends included.
    static float Range(float min, float max);
    // A float in [0, 1], both ends included.
    static float value();
    static uint32_t NextU32();
    static uint64_t StateHash();

private:
    static inline uint64_t s0_ = 0x9E3779B97F4A7C15ull;
    static inline uint64_t s1_ = 0xBF58476D1CE4E5B9ull;
};

}  // namespace tt
