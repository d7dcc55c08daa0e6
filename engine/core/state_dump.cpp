#include "engine/core/state_dump.h"

#include <algorithm>

namespace sky {
namespace {
struct Entry {
  std::string key;
  StateDump::Provider fn;
};
std::vector<Entry>& Providers() {
  static std::vector<Entry> v;
  return v;
}
}  // namespace

void StateDump::Register(const std::string& key, Provider provider) {
  auto& v = Providers();
  for (auto& e : v) {
    if (e.key == key) {
      e.fn = std::move(provider);
      return;
    }
  }
  v.push_back({key, std::move(provider)});
}

void StateDump::Unregister(const std::string& key) {
  std::erase_if(Providers(), [&](const Entry& e) { return e.key == key; });
}

void StateDump::Clear() { Providers().clear(); }

StateDump::Json StateDump::Collect(World& world) {
  Json out = Json::object();
  auto copy = Providers();
  for (auto& e : copy)
    if (e.fn) e.fn(world, out);
  return out;
}

std::vector<std::string> StateDump::keys() {
  std::vector<std::string> k;
  for (auto& e : Providers()) k.push_back(e.key);
  return k;
}

}  // namespace sky
