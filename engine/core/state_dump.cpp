/*
 * Keeps named callbacks in registration order and runs them to build one ordered JSON object.
 */
#include "engine/core/state_dump.h"

#include <algorithm>

namespace sky {

void StateDump::Register(const std::string& key, Provider provider) {
  for (auto& e : entries_) {
    if (e.key == key) {
      // Replacing in place keeps the key's original position in the dump.
      e.fn = std::move(provider);
      return;
    }
  }
  entries_.push_back({key, std::move(provider)});
}

void StateDump::Unregister(const std::string& key) {
  std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
}

StateDump::Json StateDump::Collect() {
  Json out = Json::object();
  auto copy = entries_;  // a provider may register or unregister others
  // A provider unregistered during this pass still runs; one registered during it waits for the
  // next Collect.
  for (auto& e : copy)
    if (e.fn) e.fn(world_, out);
  return out;
}

std::vector<std::string> StateDump::keys() const {
  std::vector<std::string> k;
  for (auto& e : entries_) k.push_back(e.key);
  return k;
}

}  // namespace sky
