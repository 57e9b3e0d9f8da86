#pragma once
// The one sample format of the game's sound: 48 kHz, two channels interleaved (left, right),
// 32-bit float with full scale at +-1. Sounds are rendered, mixed and written in it.
#include <cmath>

namespace tt {

inline constexpr int kAudioSampleRate = 48000;
inline constexpr int kAudioChannels = 2;

// Decibels to a linear gain: -6 dB is about 0.5.
inline float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }
// Semitones to a frequency ratio: 12 is 2.
inline float SemitonesToRatio(float semitones) { return std::exp2(semitones / 12.0f); }

}  // namespace tt
