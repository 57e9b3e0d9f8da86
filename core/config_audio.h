#pragma once
// Audio clip lists, twenty numbered slots of clip names. Nothing in the game plays them yet.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/config_base.h"

namespace tt {

enum class Sound : int32_t { Null = 0, Jump = 1, Run = 2 };
inline constexpr std::array<std::string_view, 3> kSoundNames{"Null", "Jump", "Run"};

enum class PitchType : int32_t {
    Normal = 0,
    Low = 1,
    High = 2,
    RandomLow = 3,
    RandomNormal = 4,
    RandomHigh = 5,
};
inline constexpr std::array<std::string_view, 6> kPitchTypeNames{"Normal",    "Low",          "High",
                                                                 "RandomLow", "RandomNormal", "RandomHigh"};

class AudioConfiguration : public ConfigurationAsset<AudioConfiguration> {
public:
    static constexpr const char* kTypeName = "AudioConfiguration";
    static constexpr int kSoundArrayCount = 20;

    // Slot N holds the clip names of sound index N.
    std::vector<std::string> _clipsArray_0;
    std::vector<std::string> _clipsArray_1;
    std::vector<std::string> _clipsArray_2;
    std::vector<std::string> _clipsArray_3;
    std::vector<std::string> _clipsArray_4;
    std::vector<std::string> _clipsArray_5;
    std::vector<std::string> _clipsArray_6;
    std::vector<std::string> _clipsArray_7;
    std::vector<std::string> _clipsArray_8;
    std::vector<std::string> _clipsArray_9;
    std::vector<std::string> _clipsArray_10;
    std::vector<std::string> _clipsArray_11;
    std::vector<std::string> _clipsArray_12;
    std::vector<std::string> _clipsArray_13;
    std::vector<std::string> _clipsArray_14;
    std::vector<std::string> _clipsArray_15;
    std::vector<std::string> _clipsArray_16;
    std::vector<std::string> _clipsArray_17;
    std::vector<std::string> _clipsArray_18;
    std::vector<std::string> _clipsArray_19;

    // The slot of that number for 0..19; nullptr for any other value.
    const std::vector<std::string>* GetSoundArray(int soundIndex) const;

    void ReadFields(JsonFields& in) override;
};

}  // namespace tt
