#pragma once
// FirebaseManager starts the event service and its crash reporter when the
// game starts, without holding up the frame: the service checks what it
// depends on (a data folder it can write its log to), and when that is
// available switches crash-report collection on, reports a crash the last run
// left behind, and logs "Firebase initialized successfully!". Any other answer
// logs "Firebase initialization failed: {0}"; a failure that throws logs
// "Firebase initialization error: " with its message and goes to LogError.
// The game goes on without analytics either way.
//
// It survives scene reloads (a reloaded scene's copy destroys itself).
#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"

namespace game {

enum class DependencyStatus { Available, UnavailableMissing, UnavailableInvalid, UnavailableOther };
const char* DependencyStatusName(DependencyStatus status);

class FirebaseManager : public sky::Component, public sky::Singleton<FirebaseManager> {
 public:
  // The data folder the reports go to (empty: the app's persistent data folder).
  std::string dataFolder;
  bool initialized = false;

  // A handled error for the crash reporter: sent as the "non_fatal_error"
  // event with its "message" (when analytics is there).
  void LogError(const std::exception& e);

  void Awake() override;

 private:
  sky::Routine InitializeFirebase();
  DependencyStatus CheckAndFixDependencies() const;
  std::string folder() const;
};

}  // namespace game
