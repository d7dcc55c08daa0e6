// Collision and navigation costs against a city of about 500 static boxes:
// one ground slab, 100 buildings and 400 ledges and platforms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

namespace sky {
namespace {

constexpr float kHalf = 100;  // the city spans -100..100 on x and z

// The layers of this city, named as the game names them.
namespace TestLayers {
constexpr int Ground = 8, Obstacle = 11;
}  // namespace TestLayers

void Box(World& w, const Vec3& c, const Vec3& size, int layer) {
  GameObject& go = w.CreateObject("Box");
  go.SetLayer(layer);
  go.transform().SetPosition(c);
  go.AddComponent<BoxCollider>().size = size;
}

struct City {
  World world;
  std::mt19937 rng{7};
  City() {
    Log::ClearSinks();
    world.MakeCurrent();
    Layers::SetName(TestLayers::Ground, "Ground");
    Layers::SetName(TestLayers::Obstacle, "Obstacle");
    std::uniform_real_distribution<float> u(0, 1);
    Box(world, {0, -0.5f, 0}, {2 * kHalf, 1, 2 * kHalf}, TestLayers::Ground);
    // 10 x 10 blocks of 20 units, one building per block, four ledges on each.
    for (int i = 0; i < 10; ++i) {
      for (int j = 0; j < 10; ++j) {
        Vec3 c(-kHalf + 10 + 20 * i, 0, -kHalf + 10 + 20 * j);
        float w = 6 + 4 * u(rng), h = 10 + 40 * u(rng);
        Box(world, c + Vec3(0, h / 2, 0), {w, h, w}, TestLayers::Obstacle);
        for (int k = 0; k < 4; ++k) {
          float y = 1 + (h - 2) * u(rng);
          Vec3 side = k == 0 ? Vec3(1, 0, 0) : k == 1 ? Vec3(-1, 0, 0) : k == 2 ? Vec3(0, 0, 1) : Vec3(0, 0, -1);
          Box(world, c + side * (w / 2 + 1) + Vec3(0, y, 0), {2, 0.3f, 2}, TestLayers::Ground);
        }
      }
    }
    Physics::SyncTransforms();
  }
  Vec3 Street() {
    // A point in the streets between blocks (the block edges are 10 from the centres).
    std::uniform_int_distribution<int> lane(0, 9);
    std::uniform_real_distribution<float> along(-kHalf + 2, kHalf - 2);
    float x = -kHalf + 20 * lane(rng) + 0.5f;
    return std::uniform_int_distribution<int>(0, 1)(rng) ? Vec3(x, 0, along(rng)) : Vec3(along(rng), 0, x);
  }
};

City& TheCity() {
  static City city;
  return city;
}

void BM_Move(benchmark::State& state) {
  City& city = TheCity();
  GameObject& go = city.world.CreateObject("Player");
  go.transform().SetPosition({0.5f, 0, -60});
  auto& cc = go.AddComponent<CharacterController>();
  const float dt = 1.0f / 60;
  Vec3 dir = glm::normalize(Vec3(0.3f, 0, 1));  // drifts into the buildings and slides along them
  float vy = 0;
  int n = 0;
  for (auto _ : state) {
    vy = cc.isGrounded() ? -1.0f : vy - 9.81f * dt;
    cc.Move(dir * (6 * dt) + Vec3(0, vy * dt, 0));
    if (++n % 600 == 0) dir = -dir;  // and back
  }
  Vec3 end = cc.transform().position();
  state.counters["endY"] = end.y;  // stays 0: on the ground, never through it
  state.SetLabel("target: median <= 1.5 us");
  city.world.Destroy(&go);
  city.world.Frame(dt);
}
BENCHMARK(BM_Move)->Repetitions(5)->ReportAggregatesOnly(true);

// A crowd of 100 movers in one street, four abreast, walking up and down it
// and bumping into each other, the ledges and the buildings: one iteration is
// a frame of the crowd (100 Moves).
void BM_Move100(benchmark::State& state) {
  City& city = TheCity();
  constexpr int kCount = 100;
  std::vector<GameObject*> crowd;
  std::vector<CharacterController*> movers;
  std::vector<float> vy(kCount, 0);
  for (int i = 0; i < kCount; ++i) {
    GameObject& go = city.world.CreateObject("Walker");
    go.transform().SetPosition({-81.65f + 1.1f * static_cast<float>(i % 4), 0, -15 + 1.2f * static_cast<float>(i / 4)});
    movers.push_back(&go.AddComponent<CharacterController>());
    crowd.push_back(&go);
  }
  const float dt = 1.0f / 60;
  int n = 0;
  for (auto _ : state) {
    const float way = (n / 120) % 2 ? -1.0f : 1.0f;  // turn about every 2 s
    for (int i = 0; i < kCount; ++i) {
      CharacterController& cc = *movers[static_cast<std::size_t>(i)];
      float& v = vy[static_cast<std::size_t>(i)];
      v = cc.isGrounded() ? -1.0f : v - 9.81f * dt;
      // Odd rows walk against the even ones, drifting across the street and back.
      const float along = i / 4 % 2 ? -way : way, across = (i % 2 ? 0.3f : -0.3f) * way;
      cc.Move(glm::normalize(Vec3(across, 0, along)) * (5 * dt) + Vec3(0, v * dt, 0));
    }
    ++n;
  }
  float lowest = 0;
  for (CharacterController* cc : movers) lowest = std::min(lowest, cc->transform().position().y);
  state.counters["lowestY"] = lowest;  // stays 0: nobody is pushed through the ground
  state.counters["s/Move"] = benchmark::Counter(static_cast<double>(kCount) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (GameObject* go : crowd) city.world.Destroy(go);
  city.world.Frame(dt);
}
BENCHMARK(BM_Move100)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Raycast(benchmark::State& state) {
  City& city = TheCity();
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<std::pair<Vec3, Vec3>> rays;
  for (int i = 0; i < 1024; ++i) {
    Vec3 o = city.Street() + Vec3(0, 1 + 20 * (u(city.rng) + 1), 0);
    Vec3 d = glm::normalize(Vec3(u(city.rng), 0.3f * u(city.rng), u(city.rng)) + Vec3(1e-3f));
    rays.emplace_back(o, d);
  }
  std::size_t i = 0, hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    auto& r = rays[i++ & 1023];
    hits += Physics::Raycast(r.first, r.second, hit, 50, GetMask({"Obstacle", "Ground"}));
  }
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(1, i));
  state.SetLabel("target: <= 2 us");
}
BENCHMARK(BM_Raycast)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CheckCapsule(benchmark::State& state) {
  City& city = TheCity();
  std::vector<Vec3> pts;
  for (int i = 0; i < 1024; ++i) pts.push_back(city.Street() + Vec3(0, 0.25f, 0));
  std::size_t i = 0;
  for (auto _ : state) {
    const Vec3& p = pts[i++ & 1023];
    benchmark::DoNotOptimize(Physics::CheckCapsule(p, p + Vec3(0, 0.1f, 0), 0.3f, MaskOf(TestLayers::Ground)));
  }
}
BENCHMARK(BM_CheckCapsule)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SamplePosition(benchmark::State& state) {
  City& city = TheCity();
  if (!NavMesh::available()) NavMesh::Build(city.world);
  std::uniform_real_distribution<float> u(-3, 3);
  std::vector<Vec3> pts;
  for (int i = 0; i < 1024; ++i) pts.push_back(city.Street() + Vec3(u(city.rng), 0.5f, u(city.rng)));
  std::size_t i = 0, found = 0;
  NavMeshHit hit;
  for (auto _ : state) found += NavMesh::SamplePosition(pts[i++ & 1023], hit, 3);
  state.counters["found%"] = 100.0 * static_cast<double>(found) / static_cast<double>(std::max<std::size_t>(1, i));
  state.counters["polygons"] = NavMesh::polygonCount();
  state.SetLabel("target: <= 5 us");
}
BENCHMARK(BM_SamplePosition)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_NavMeshBuild(benchmark::State& state) {
  City& city = TheCity();
  for (auto _ : state) benchmark::DoNotOptimize(NavMesh::Build(city.world));
  state.counters["polygons"] = NavMesh::polygonCount();
  state.SetLabel("target: <= 300 ms");
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sky
