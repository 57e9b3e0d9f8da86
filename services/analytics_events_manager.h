#pragma once
// AnalyticsEventsManager: the hook component of the analytics service. Its event operations are
// the places where level and stage events would be reported; in this game they report nothing
// and no game code calls them. The two reports the game does make (game started, game finished)
// go straight to Analytics::Backend() from the game manager.
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace tt {

class AnalyticsEventsManager : public Component {
public:
    // The scene's hook: set by the first one at its creation; a later one removes itself (the
    // component only, its scene object stays).
    static inline Ref<AnalyticsEventsManager> instance;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    void GameStartEvent();
    void GameEndEvent();
    void LevelStartEvent(int level);
    void LevelCompleteEvent(int level, int stars);
    void LevelFailedEvent(int level);
    void StageStartEvent(int level, const std::string& stage, const std::string& tower);
    void StageCompleteEvent(int level, const std::string& stage, const std::string& tower, bool perfect);
    void StageFailedEvent(int level, const std::string& stage, const std::string& tower);
};

}  // namespace tt
