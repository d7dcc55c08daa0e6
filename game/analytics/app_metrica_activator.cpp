/*
 * Settles once per process whether the second service is on and with which settings, and keeps the
 * outcome in two file-level variables that the accessors read.
 */
#include "game/analytics/app_metrica_activator.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace game {
namespace {
bool g_activated = false;
AppMetricaConfig g_config;
}  // namespace

bool AppMetricaActivator::IsValidApiKey(std::string_view key) {
  if (key.size() != 36) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23, 36 characters in all.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? key[i] != '-' : !std::isxdigit(static_cast<unsigned char>(key[i]))) return false;
  }
  return true;
}

bool AppMetricaActivator::IsFirstLaunch() {
  // Only the key's presence counts, not its value. It is set right away, so a second call in the
  // same run already returns false.
  if (sky::Prefs::HasKey(kFirstLaunchKey)) return false;
  sky::Prefs::SetInt(kFirstLaunchKey, 1);
  if (auto r = sky::Prefs::Save(); !r) sky::Log::Warning("AppMetricaActivator: " + r.message());
  return true;
}

void AppMetricaActivator::Activate() {
  if (g_activated) return;
  // Set before the key is known, so a start without a valid key is not retried. That is why
  // activated() also tests apiKeySet.
  g_activated = true;
  std::string key;
  if (const char* env = std::getenv(kApiKeyEnv)) key = env;
  // A variable that is set but empty also falls back to the preference.
  if (key.empty()) key = sky::Prefs::GetString(kApiKeyPref);
  AppMetricaConfig c;
  c.apiKeySet = IsValidApiKey(key);
  key.assign(key.size(), '\0');  // not kept past the configuration
  c.firstActivationAsUpdate = !IsFirstLaunch();
  c.sessionTimeoutSeconds = 10;
  c.crashReporting = true;
  c.locationTracking = false;
  g_config = c;
  if (!c.apiKeySet)
    sky::Log::Warning(std::string("AppMetricaActivator: no API key in UUID form is set (") + kApiKeyEnv +
                      "); the second analytics service stays off.");
}

bool AppMetricaActivator::activated() { return g_activated && g_config.apiKeySet; }
const AppMetricaConfig& AppMetricaActivator::config() { return g_config; }
void AppMetricaActivator::ResetForTests() {
  g_activated = false;
  g_config = {};
}

}  // namespace game
