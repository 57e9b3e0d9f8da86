#pragma once
// SocialSdkManager: the hook component of the social-network SDK. The SDK calls OnHideHost when
// the game is hidden or shown again; game time stops while the game is hidden. Nothing in the
// game calls these operations and the game does not initialise the SDK.
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace tt {

class SocialSdkManager : public Component {
public:
    // The scene's hook: set by the first one at its creation; a later one removes itself (the
    // component only, its scene object stays).
    static inline Ref<SocialSdkManager> instance;

    void Awake() override;
    void Start() override;

    // The SDK finished its set-up. Nothing to do.
    void OnInitComplete();
    // Logs "SocialSdkManager.OnHideHost: <true|false>", then sets the time scale to 1 when the
    // game is shown and to 0 when it is hidden.
    void OnHideHost(bool isHostShown);
    // Logs "SocialSdkManager.TutorialDoneEvent".
    void TutorialDoneEvent();
    // Logs "SocialSdkManager.LevelDoneEvent"; the level is not reported.
    void TutorialDoneEvent(int lvl);
};

}  // namespace tt
