// Heap allocations per frame of the whole game, headless, in steady state: the
// player walks in circles and jumps through the input system, the HUD counts
// and the bots climb. The global operator new of this binary counts every
// allocation of the main thread; the figure is the count over 1,000 frames,
// per frame (target 0).
//
// Steady state means the city is full: the warm-up runs until the spawner has
// all its bots out (one every 10-60 s of game time) and then 30 s more, so the
// last bot is under way and the boards are filled. Filling the city is its
// start: each new bot is a copy of the template (a few thousand allocations).
//
// SKYHOP_ALLOC_FRAMES=N measures N frames instead (a longer window finds
// rarer events; the figure is still per frame).
// SKYHOP_ALLOC_TRACE=N also records where the measured allocations come from
// and prints the N most frequent call stacks after the run (1: 25 of them) (function names from
// the binary's symbols; resolve the addresses to lines with addr2line).
#include <benchmark/benchmark.h>
#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "app/game_setup.h"
#include "engine/audio/audio.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_system.h"
#include "game/ads/platform/ad_network.h"
#include "game/bots/bot_spawn_manager.h"
#include "game/city/city_scene.h"

namespace {

// The counter ------------------------------------------------------------------

std::atomic<long long> gAllocations{0};
thread_local bool tCounting = false;  // only the thread that runs the frames
thread_local bool tInHook = false;

constexpr int kDepth = 14;
constexpr int kMaxStacks = 1 << 16;
struct Stack {
  void* frames[kDepth];
  int depth;
};
Stack* gStacks = nullptr;  // allocated before the run, outside the count
int gStackCount = 0;
bool gTracing = false;

void Counted() {
  if (!tCounting || tInHook) return;
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gTracing && gStackCount < kMaxStacks) {
    tInHook = true;
    Stack& s = gStacks[gStackCount++];
    s.depth = backtrace(s.frames, kDepth);
    tInHook = false;
  }
}

void* Allocate(std::size_t n, std::size_t align) {
  Counted();
  if (n == 0) n = 1;
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                              : std::malloc(n);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n, 0); }
void* operator new[](std::size_t n) { return Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

std::string Symbol(void* address) {
  char** names = backtrace_symbols(&address, 1);
  std::string text = names ? names[0] : "?";
  std::free(names);
  // "binary(_ZN3sky...+0x1f) [0x...]": demangle the name part.
  const auto open = text.find('('), plus = text.find('+', open == std::string::npos ? 0 : open);
  if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
    const std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status == 0 && plain) {
      std::string name = plain;
      if (name.size() > 150) name = name.substr(0, 150) + "...";
      text = name + text.substr(plus);
    }
    std::free(plain);
  }
  return text;
}

// The call stacks seen most often, without the allocator's own frame.
void PrintStacks(long long frames, std::size_t shown) {
  std::vector<int> order(static_cast<std::size_t>(gStackCount));
  for (int i = 0; i < gStackCount; ++i) order[static_cast<std::size_t>(i)] = i;
  auto key = [](const Stack& s) { return std::string(reinterpret_cast<const char*>(s.frames), sizeof(void*) * static_cast<std::size_t>(s.depth)); };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return key(gStacks[a]) < key(gStacks[b]); });
  struct Group {
    int first, count;
  };
  std::vector<Group> groups;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && key(gStacks[order[i]]) == key(gStacks[order[i - 1]]))
      ++groups.back().count;
    else
      groups.push_back({order[i], 1});
  }
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.count > b.count; });
  std::fprintf(stderr, "\n%d allocations recorded over %lld frames, %zu distinct stacks\n", gStackCount, frames,
               groups.size());
  for (std::size_t g = 0; g < groups.size() && g < shown; ++g) {
    const Stack& s = gStacks[groups[g].first];
    std::fprintf(stderr, "\n#%zu: %d (%.2f per frame)\n", g + 1, groups[g].count,
                 static_cast<double>(groups[g].count) / static_cast<double>(frames));
    for (int f = 1; f < s.depth; ++f) std::fprintf(stderr, "    %p %s\n", s.frames[f], Symbol(s.frames[f]).c_str());
  }
}

// The game -------------------------------------------------------------------

constexpr float kStep = 1.0f / 60;

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<sky::World> world;

  Game() {
    sky::Log::ClearSinks();
    dir = std::filesystem::temp_directory_path() / ("skyhop_allocs_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    sky::Files::SetPersistentDataPath(dir.string());
    sky::Files::SetConfigPath(dir.string());
    sky::Random::Seed(3);
    sky::Audio::Options audio;
    audio.silent = true;
    sky::Audio::Open(audio);
    world = std::make_unique<sky::World>();
    world->MakeCurrent();
    game::AdNetwork::Of(*world).SetMode(game::AdNetworkMode::Instant);
    world->System<sky::InputSystem>().SetWindowSize(1280, 720, 1);
    world->System<sky::UiSystem>().SetScreenSize(1280, 720);
    game::RegisterCityScenes(*world, skyhop::GameCityOptions());
    world->LoadScene("City");
  }
  ~Game() {
    world.reset();
    sky::Audio::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Walking in a circle of about 4 units round the spawn (the axes turn every
// frame; clear of the shops' and offers' zones) and a jump every 1.5 s.
struct Walker {
  sky::ScriptEvent h = sky::ScriptEvent::Axis(0, "Horizontal", 0);
  sky::ScriptEvent v = sky::ScriptEvent::Axis(0, "Vertical", 0);
  sky::ScriptEvent jump = sky::ScriptEvent::Press(0, "Jump");
  long long frame = 0;

  void Frame(sky::World& world) {
    sky::InputSystem& input = world.System<sky::InputSystem>();
    const float a = static_cast<float>(frame) * 0.02f;
    h.value = std::sin(a);
    v.value = std::cos(a);
    input.Apply(h);
    input.Apply(v);
    if (frame % 90 == 0) input.Apply(jump);
    world.Frame(kStep);
    ++frame;
  }
};

// Runs until the spawner has all its bots out (15 min of game time at most),
// then 30 s more. Returns the bots out.
int WarmUp(Game& game, Walker& walker) {
  constexpr long long kMostFrames = 60LL * 60 * 15;
  game::BotSpawnManager* spawner = nullptr;
  for (long long i = 0; i < kMostFrames; ++i) {
    if (!spawner) spawner = game.world->FindObjectOfType<game::BotSpawnManager>();
    if (spawner && spawner->currentBots >= spawner->maxBots) break;
    walker.Frame(*game.world);
  }
  for (int i = 0; i < 60 * 30; ++i) walker.Frame(*game.world);
  return spawner ? spawner->currentBots : 0;
}

void BM_AllocationsPerFrame(benchmark::State& state) {
  const char* framesAsked = std::getenv("SKYHOP_ALLOC_FRAMES");
  const int frames = framesAsked && std::atoi(framesAsked) > 0 ? std::atoi(framesAsked) : 1000;
  double perFrame = 0;
  int bots = 0;
  int framesAllocating = 0;  // frames that allocated at all: events (a bot or bonus made) rather than every frame
  for (auto _ : state) {
    state.PauseTiming();
    Game game;
    Walker walker;
    bots = WarmUp(game, walker);
    gTracing = std::getenv("SKYHOP_ALLOC_TRACE") != nullptr;
    if (gTracing && !gStacks) {
      gStacks = static_cast<Stack*>(std::calloc(kMaxStacks, sizeof(Stack)));
      void* warm[2];
      backtrace(warm, 2);  // loads what backtrace needs, outside the count
    }
    gStackCount = 0;
    state.ResumeTiming();
    const long long before = gAllocations.load();
    framesAllocating = 0;
    tCounting = true;
    for (int i = 0; i < frames; ++i) {
      const long long start = gAllocations.load();
      walker.Frame(*game.world);
      if (gAllocations.load() != start) ++framesAllocating;
    }
    tCounting = false;
    perFrame = static_cast<double>(gAllocations.load() - before) / frames;
    // A bot lost and made again during the run is an event, not steady play: say so.
    if (auto* spawner = game.world->FindObjectOfType<game::BotSpawnManager>(); spawner && spawner->currentBots != bots)
      std::fprintf(stderr, "bots changed during the run: %d -> %d\n", bots, spawner->currentBots);
    state.PauseTiming();
    if (gTracing) {
      const long long asked = std::atoll(std::getenv("SKYHOP_ALLOC_TRACE"));
      PrintStacks(frames, asked > 1 ? static_cast<std::size_t>(asked) : 25);
    }
    gTracing = false;
    state.ResumeTiming();
  }
  state.counters["allocs_per_frame"] = perFrame;
  state.counters["target"] = 0;
  state.counters["frames_allocating"] = framesAllocating;
  state.counters["bots"] = bots;
  state.SetLabel("target: 0 per frame");
}
BENCHMARK(BM_AllocationsPerFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
