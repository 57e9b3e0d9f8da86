#pragma once
// Which level templates are played: the tutorial, the ordered list, and the replayed tail.
#include <cstdint>
#include <string>
#include <vector>

#include "core/config_base.h"

namespace tt {

class LevelsConfiguration : public ConfigurationAsset<LevelsConfiguration> {
public:
    static constexpr const char* kTypeName = "LevelsConfiguration";

    // Template of the level played while the progress level is -1; must be set.
    std::string TutorialLevel;
    // First index of AllLevels replayed after the list ends; 0 <= LoopStartIndex < count(AllLevels),
    // or the replayed list would be empty.
    int32_t LoopStartIndex = 5;
    // The level templates in order; not empty.
    std::vector<std::string> AllLevels;
    // The replayed level templates; rebuilt by CreateLoopLevels when it holds fewer than two.
    std::vector<std::string> LoopLevels;

    // Replaces LoopLevels by the templates of AllLevels at index >= LoopStartIndex, in order.
    void CreateLoopLevels();

    void ReadFields(JsonFields& in) override;
    void CheckValues(const FieldChecks& check) const override;
    void CheckReferences(const ReferenceChecks& check) const override;
};

}  // namespace tt
