#pragma once
// The state dump: a JSON snapshot of the running game for tests and replays.
// Each subsystem contributes the keys it owns through a provider; the app
// writes the snapshot at exit and at `dump` lines of an input script.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sky {

class World;

class StateDump {
 public:
  using Json = nlohmann::ordered_json;
  // A provider fills `out[key]`. Providers registered under a key already
  // present replace it (so a scene reload registering again is harmless).
  using Provider = std::function<void(World& world, Json& out)>;

  static void Register(const std::string& key, Provider provider);
  static void Unregister(const std::string& key);
  static void Clear();
  // Calls every provider in registration order.
  static Json Collect(World& world);
  static std::vector<std::string> keys();
};

}  // namespace sky
