/*
 * Logs the calls it receives and stops or restarts game time through the time scale when the host
 * is hidden or shown.
 */
#include "services/social_sdk_manager.h"

#include <string>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "services/service_instance.h"

namespace tt {

void SocialSdkManager::Awake() { ClaimServiceInstance(instance, this); }

void SocialSdkManager::Start() {}

void SocialSdkManager::OnInitComplete() {}

void SocialSdkManager::OnHideHost(bool isHostShown) {
    Log::Info(std::string("SocialSdkManager.OnHideHost: ") + (isHostShown ? "true" : "false"));
    // Showing sets the scale to 1 whatever it was before hiding.
    Time::set_timeScale(isHostShown ? 1.0f : 0.0f);
}

void SocialSdkManager::TutorialDoneEvent() { Log::Info("SocialSdkManager.TutorialDoneEvent"); }

void SocialSdkManager::TutorialDoneEvent(int) { Log::Info("SocialSdkManager.LevelDoneEvent"); }

}  // namespace tt
