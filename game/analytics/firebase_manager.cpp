/*
 * Runs the analytics start-up as a coroutine: Awake claims the single instance and starts it, and
 * a frame later it checks the folder, turns on crash collection and passes on a report left by an
 * earlier run. Events go out through AnalyticsManager when an instance exists; otherwise only the
 * log has them. The initialized flag turns true only after all these steps end without an
 * exception.
 */
#include "game/analytics/firebase_manager.h"

#include <stdexcept>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/version.h"
#include "engine/core/world.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/crash_reporter.h"

namespace game {

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

void FirebaseManager::Awake() {
  // A copy that loses the claim must stop here, or start-up would run twice.
  if (!ClaimInstance(*this)) return;
  world().DontDestroyOnLoad(gameObject());
  StartCoroutine(InitializeFirebase());
}

std::string FirebaseManager::folder() const {
  return dataFolder.empty() ? sky::Files::PersistentDataPath() : dataFolder;
}

DependencyStatus FirebaseManager::CheckAndFixDependencies() const {
  const std::string f = folder();
  // With no path there is nothing to create, so this is told apart from a folder that cannot be
  // made.
  if (f.empty()) return DependencyStatus::UnavailableMissing;
  if (!sky::Files::CreateDirectories(f)) return DependencyStatus::UnavailableOther;
  return DependencyStatus::Available;
}

sky::Routine FirebaseManager::InitializeFirebase() {
  co_await sky::NextFrame{};  // the check answers asynchronously
  try {
    DependencyStatus status = CheckAndFixDependencies();
    if (status != DependencyStatus::Available) {
      sky::Log::Error(std::string("Firebase initialization failed: ") + DependencyStatusName(status));
      co_return;
    }
    CrashReporter::Enable(folder(), std::string(sky::VersionText()));
    // Taking the report also sets it aside, so it is logged and sent in this one pass; a later
    // launch does not find it again.
    if (auto report = CrashReporter::TakePending(folder())) {
      sky::Log::Warning("FirebaseManager: the last run crashed: " + report->what);
      if (auto* a = AnalyticsManager::Instance())
        a->LogCustomEvent("crash_report", std::vector<std::pair<std::string, CustomValue>>{
                                              {"what", report->what}, {"version", std::string(sky::VersionText())}});
    }
    initialized = true;
    sky::Log::Info("Firebase initialized successfully!");
  } catch (const std::exception& e) {
    sky::Log::Error(std::string("Firebase initialization error: ") + e.what());
    // LogError writes its own log line too, so an exception here appears twice in the log.
    if (Instance()) Instance()->LogError(e);
  }
}

void FirebaseManager::LogError(const std::exception& e) {
  sky::Log::Error(std::string("FirebaseManager: ") + e.what());
  if (auto* a = AnalyticsManager::Instance())
    a->LogCustomEvent("non_fatal_error", std::vector<std::pair<std::string, CustomValue>>{{"message", std::string(e.what())}});
}

}  // namespace game
