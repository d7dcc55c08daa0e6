/*
 * Adds analytics to the city as an extension with two callbacks, one creating the objects during a
 * build and one adding a section to the state dump. The dump looks up the singletons each time it
 * runs and keeps no pointer to them, so it also gives an answer while they do not exist.
 */
#include "game/analytics/analytics_setup.h"

#include "engine/core/files.h"
#include "engine/core/state_dump.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/app_metrica_activator.h"
#include "game/analytics/event_log.h"
#include "game/analytics/firebase_manager.h"

namespace game {

void AddAnalytics(CityOptions& options) {
  options.extensions.push_back({
      .name = "analytics",
      .build =
          [](CityBuild& b) {
            // Both survive reloads: the first build of the city makes them.
            if (!AnalyticsManager::Instance()) {
              auto& manager = b.world.CreateObject("AnalyticsManager").AddComponent<AnalyticsManager>();
              // Set right after the component is added: an event sent before this would be counted
              // but reach no log.
              manager.SetService(std::make_shared<EventLog>(sky::Files::PersistentDataPath(), NewRunId()));
            }
            if (!FirebaseManager::Instance()) b.world.CreateObject("FirebaseManager").AddComponent<FirebaseManager>();
          },
      .dump = RegisterAnalyticsStateDump,
  });
}

void RegisterAnalyticsStateDump(sky::StateDump& dump) {
  dump.Register("analytics", [](sky::World&, sky::StateDump::Json& out) {
    sky::StateDump::Json a = sky::StateDump::Json::object();
    AnalyticsManager* m = AnalyticsManager::Instance();
    a["eventsSent"] = m ? m->eventsSent() : 0;
    // Null, not an empty string, until the first event is sent.
    a["lastEvent"] = m && !m->lastEvent().empty() ? sky::StateDump::Json(m->lastEvent()) : sky::StateDump::Json(nullptr);
    // The manager holds the service by its interface, so the cast finds out whether it is the file
    // log. Any other service, or none, is dumped as null.
    auto* log = m ? dynamic_cast<EventLog*>(m->service()) : nullptr;
    a["eventLog"] = log ? sky::StateDump::Json{{"written", log->written()}, {"dropped", log->dropped()}}
                        : sky::StateDump::Json(nullptr);
    a["crashReporting"] = FirebaseManager::Instance() && FirebaseManager::Instance()->initialized;
    const AppMetricaConfig& c = AppMetricaActivator::config();
    a["secondService"] = {{"activated", AppMetricaActivator::activated()},
                          {"firstActivationAsUpdate", c.firstActivationAsUpdate},
                          {"sessionTimeout", c.sessionTimeoutSeconds}};
    out["analytics"] = a;
  });
}

}  // namespace game
