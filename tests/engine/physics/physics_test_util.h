#pragma once
// Small scene builders shared by the physics tests.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"

namespace sky::testing {

// The layers these tests use, numbered as a game would number its own.
namespace TestLayers {
constexpr int Ground = 8, Player = 9, Bot = 10, Obstacle = 11, Trigger = 12;
}  // namespace TestLayers

inline BoxCollider& AddBox(World& w, const Vec3& center, const Vec3& size, int layer = Layers::Default,
                           std::string name = "Box") {
  GameObject& go = w.CreateObject(std::move(name));
  go.SetLayer(layer);
  go.transform().SetPosition(center);
  auto& b = go.AddComponent<BoxCollider>();
  b.size = size;
  return b;
}

// A 100 x 100 floor whose top face is y = 0.
inline BoxCollider& AddFloor(World& w) { return AddBox(w, {0, -0.5f, 0}, {100, 1, 100}, TestLayers::Ground, "Floor"); }

// A capsule mover standing with its feet at `feet`.
inline CharacterController& AddMover(World& w, const Vec3& feet, std::string name = "Mover") {
  GameObject& go = w.CreateObject(std::move(name));
  go.SetLayer(TestLayers::Player);
  go.SetTag("Player");
  go.transform().SetPosition(feet);
  return go.AddComponent<CharacterController>();
}

// Records trigger callbacks as "enter:<other>" / "exit:<other>".
struct TriggerLog : Component {
  std::vector<std::string>* out = nullptr;
  void OnTriggerEnter(GameObject& other) override { out->push_back(name() + " enter " + other.name()); }
  void OnTriggerExit(GameObject& other) override { out->push_back(name() + " exit " + other.name()); }
};

}  // namespace sky::testing
