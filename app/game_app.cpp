#include "app/game_app.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/state_dump.h"
#include "engine/core/world.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"

namespace skyhop {
namespace {

using Json = nlohmann::ordered_json;

void RegisterCoreDump(std::uint64_t seed) {
  sky::StateDump::Register("frame", [](sky::World& w, Json& out) { out["frame"] = w.time().frameCount; });
  sky::StateDump::Register("time", [](sky::World& w, Json& out) { out["time"] = w.time().time; });
  sky::StateDump::Register("seed", [seed](sky::World&, Json& out) { out["seed"] = seed; });
  sky::StateDump::Register("ui", [](sky::World& w, Json& out) {
    // Every label and slider by object path (the first one wins when two share a path).
    Json ui = Json::object();
    for (auto* label : w.FindObjectsOfType<sky::Label>(true)) {
      std::string path = label->gameObject().path();
      if (ui.contains(path)) continue;
      ui[path] = {{"active", label->gameObject().activeInHierarchy()}, {"text", label->text()}};
    }
    for (auto* slider : w.FindObjectsOfType<sky::Slider>(true)) {
      std::string path = slider->gameObject().path();
      if (ui.contains(path)) continue;
      ui[path] = {{"active", slider->gameObject().activeInHierarchy()}, {"value", slider->value()}};
    }
    out["ui"] = ui;
  });
  sky::StateDump::Register("tags", [](sky::World& w, Json& out) {
    std::map<std::string, int> counts;
    for (auto& o : w.objects())
      if (o->activeInHierarchy() && o->tag() != "Untagged") ++counts[o->tag()];
    Json tags = Json::object();
    for (auto& [k, v] : counts) tags[k] = v;
    out["tags"] = tags;
  });
}

bool WriteDump(sky::World& world, const std::string& path) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    sky::Log::Error("Cannot write the state dump to \"" + path + "\"");
    return false;
  }
  f << sky::StateDump::Collect(world).dump(2) << "\n";
  return static_cast<bool>(f);
}

}  // namespace

int RunGame(const Options& o) {
  if (!o.logFile.empty()) {
    if (auto sink = sky::Log::FileSink(o.logFile)) {
      sky::Log::AddSink(sink);
    } else {
      std::fprintf(stderr, "skyhop: cannot open the log file \"%s\"\n", o.logFile.c_str());
      return 2;
    }
  }
  if (!o.dataDir.empty()) {
    // Everything the game writes goes to the chosen folder.
    sky::Files::SetPersistentDataPath(o.dataDir);
    sky::Files::SetConfigPath(o.dataDir);
  }
  std::uint64_t seed = o.seed ? *o.seed
                              : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  sky::Random::Seed(seed);
  RegisterCoreDump(seed);

  auto world = std::make_unique<sky::World>();
  world->MakeCurrent();
  const float dt = o.fixedDt.value_or(1.0f / 60.0f);
  long long frames = o.frames.value_or(o.headless ? 600 : -1);
  for (long long i = 0; frames < 0 || i < frames; ++i) world->Frame(dt);
  int code = 0;
  if (!o.dumpStateFile.empty() && !WriteDump(*world, o.dumpStateFile)) code = 1;
  return code;
}

}  // namespace skyhop
