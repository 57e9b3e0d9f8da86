#include "services/analytics_events_manager.h"

#include "services/service_instance.h"

namespace tt {

void AnalyticsEventsManager::Awake() { ClaimServiceInstance(instance, this); }

// The service needs nothing at the first frame or on pause; the hooks stay so that it has a
// place to start from.
void AnalyticsEventsManager::Start() {}
void AnalyticsEventsManager::OnApplicationPause(bool) {}

void AnalyticsEventsManager::GameStartEvent() {}
void AnalyticsEventsManager::GameEndEvent() {}
void AnalyticsEventsManager::LevelStartEvent(int) {}
void AnalyticsEventsManager::LevelCompleteEvent(int, int) {}
void AnalyticsEventsManager::LevelFailedEvent(int) {}
void AnalyticsEventsManager::StageStartEvent(int, const std::string&, const std::string&) {}
void AnalyticsEventsManager::StageCompleteEvent(int, const std::string&, const std::string&, bool) {}
void AnalyticsEventsManager::StageFailedEvent(int, const std::string&, const std::string&) {}

}  // namespace tt
