#pragma once
// The state dump: a JSON snapshot of the running game for tests and replays.
// Each subsystem contributes the keys it owns through a provider registered
// with the world it runs in; the app writes the snapshot at exit and at
// `dump` lines of an input script. The registry belongs to its world, so a
// world that is torn down takes its providers with it.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace sky {

class StateDump : public WorldSystem {
 public:
  using Json = nlohmann::ordered_json;
  // A provider fills `out[key]`.
  using Provider = std::function<void(World& world, Json& out)>;

  explicit StateDump(World& world) : world_(world) {}
  static StateDump& Of(World& world) { return world.System<StateDump>(); }
  // A position or direction as the dump writes it: [x, y, z].
  static Json Vec(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }

  // A provider registered under a key already present replaces it (so a scene
  // reload registering again is harmless); new keys go after the others.
  void Register(const std::string& key, Provider provider);
  void Unregister(const std::string& key);
  std::vector<std::string> keys() const;
  // Calls every provider in registration order.
  Json Collect();
  static Json Collect(World& world) { return Of(world).Collect(); }

 private:
  struct Entry {
    std::string key;
    Provider fn;
  };
  World& world_;
  std::vector<Entry> entries_;
};

}  // namespace sky
