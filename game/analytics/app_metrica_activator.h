#pragma once
// The second analytics service, activated once per application start before
// the first scene loads. Its API key is a deployment setting, never built into
// the game: the environment variable SKYHOP_APPMETRICA_API_KEY, or else the
// preference "AppMetrica_ApiKey" (the game only reads it). A key that is not
// in UUID form (8-4-4-4-12 hexadecimal digits) leaves the service off. The key
// is never written to a log, the state dump or the event log.
//
// The first launch stores 1 under "AppMetrica_FirstLaunch" (saved at once) and
// activates with "first activation as update" off; every later launch with it on.
// Session timeout 10 s, crash reporting on, location tracking off.
#include <string>
#include <string_view>

namespace game {

struct AppMetricaConfig {
  bool apiKeySet = false;             // a valid key was found (the key itself is not kept here)
  bool firstActivationAsUpdate = false;
  int sessionTimeoutSeconds = 0;
  bool crashReporting = false;
  bool locationTracking = false;
};

class AppMetricaActivator {
 public:
  static constexpr const char* kFirstLaunchKey = "AppMetrica_FirstLaunch";
  static constexpr const char* kApiKeyEnv = "SKYHOP_APPMETRICA_API_KEY";
  static constexpr const char* kApiKeyPref = "AppMetrica_ApiKey";

  // Once per application start; a second call does nothing.
  static void Activate();
  // True exactly once per installation (it stores the first-launch key).
  static bool IsFirstLaunch();
  static bool IsValidApiKey(std::string_view key);

  // What the service was activated with (for the state dump and tests).
  static bool activated();
  static const AppMetricaConfig& config();
  // Tests: forget this process's activation.
  static void ResetForTests();
};

}  // namespace game
