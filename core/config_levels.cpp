/*
 * Loads the level lists, checks them and builds the replayed tail. Loading does not build the
 * tail: GameManager::TemplateFor calls CreateLoopLevels once play passes the end of AllLevels and
 * LoopLevels holds fewer than two names.
 */
#include "core/config_levels.h"

namespace tt {

void LevelsConfiguration::CreateLoopLevels() {
    std::vector<std::string> loop;
    for (std::size_t i = 0; i < AllLevels.size(); ++i) {
        // The cast keeps the comparison signed: against an unsigned index a negative start would
        // become a huge number and select nothing. With 12 levels and LoopStartIndex 5, indices 5
        // to 11 are kept, seven names.
        if (static_cast<int64_t>(i) >= LoopStartIndex) loop.push_back(AllLevels[i]);
    }
    LoopLevels = std::move(loop);
}

void LevelsConfiguration::ReadFields(JsonFields& in) {
    in.Read("TutorialLevel", TutorialLevel);
    in.Read("LoopStartIndex", LoopStartIndex);
    in.Read("AllLevels", AllLevels, /*allowEmptyEntries=*/false);
    in.Read("LoopLevels", LoopLevels, /*allowEmptyEntries=*/false);
}

void LevelsConfiguration::CheckValues(const FieldChecks& check) const {
    check.NotEmpty("TutorialLevel", TutorialLevel);
    check.NotEmpty("AllLevels", AllLevels);
    // Each name is a file in levels/: it must name one there, not a path elsewhere.
    check.PlainName("TutorialLevel", TutorialLevel);
    for (std::size_t i = 0; i < AllLevels.size(); ++i) check.PlainName(JsonIndexPath("AllLevels", i), AllLevels[i]);
    // An empty LoopLevels passes, because it can be rebuilt from AllLevels.
    for (std::size_t i = 0; i < LoopLevels.size(); ++i) check.PlainName(JsonIndexPath("LoopLevels", i), LoopLevels[i]);
    // Tested before the cast to std::size_t below, which would turn -1 into a huge number.
    check.AtLeast("LoopStartIndex", LoopStartIndex, 0);
    // The replayed tail must hold at least one level.
    if (static_cast<std::size_t>(LoopStartIndex) >= AllLevels.size())
        check.Fail("LoopStartIndex", "must be below the number of AllLevels (" + std::to_string(AllLevels.size()) +
                                         "), got " + std::to_string(LoopStartIndex));
}

void LevelsConfiguration::CheckReferences(const ReferenceChecks& check) const {
    check.Template("TutorialLevel", TutorialLevel);
    check.TemplateList("AllLevels", AllLevels);
    check.TemplateList("LoopLevels", LoopLevels);
}

}  // namespace tt
