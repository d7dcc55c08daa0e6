#pragma once
// Analytics in the city: AnalyticsManager writing to the local event log
// ("analytics.jsonl" in the data folder) and FirebaseManager with the crash
// reporter, both surviving reloads. State-dump key "analytics". The second
// service is activated by the app before the first scene (AppMetricaActivator).
#include "game/core/city_extension.h"

namespace sky {
class StateDump;
}

namespace game {

void AddAnalytics(CityOptions& options);

// "analytics": events sent this run, the last one, where they go, the second service.
void RegisterAnalyticsStateDump(sky::StateDump& dump);

}  // namespace game
