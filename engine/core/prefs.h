#pragma once
// The preference store: a few small values kept in prefs.json in the config
// folder (Files::ConfigPath()). Loaded on first use; written by Save() only.
// A missing file is an empty store; an unreadable or damaged one is reported
// with a warning and treated as empty (the next Save replaces it).
#include <string>
#include <string_view>

#include "engine/core/files.h"

namespace sky {

class Prefs {
 public:
  static bool HasKey(std::string_view key);
  // The stored value, or `defaultValue` when the key is missing or not a number.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes the store atomically if anything changed since the last load or save.
  static FileResult Save();

  // prefs.json in the config folder, unless moved (tests, a command-line flag).
  // Moving the store drops what is loaded without saving it.
  static std::string path();
  static void SetPath(std::string file);
};

using PlayerPrefs = Prefs;

}  // namespace sky
