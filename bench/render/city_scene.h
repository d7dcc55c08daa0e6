/*
 * Fills a world with a fixed scene for the render benchmarks to draw. Sizes come from a generator
 * with a constant seed, so every call builds the same city and figures from different runs can be
 * compared. BuildCity only adds objects; the benchmarks run World::Frame themselves before
 * rendering.
 */
#pragma once
// A city of 500 buildings with their own colours, a ground, a ledge, the
// character, the sun and a third-person camera: what the game draws each frame.
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "game/city/facade_shader.h"

namespace sky::bench {

inline void BuildCity(World& world, int buildings = 500) {
  auto box = Mesh::Primitive(PrimitiveType::Box);
  auto facade = game::NewFacadeMaterial();
  const Color palette[] = {Color::Hex(0xF2C49B), Color::Hex(0xA8C8F0), Color::Hex(0xF4A6B8), Color::Hex(0xB8E0C8),
                           Color::Hex(0xFFE08A), Color::Hex(0xC9B8F0), Color::Hex(0xF0F0F0)};
  std::uint32_t seed = 12345;
  // The unsigned product wraps modulo 2^32 by definition. The top 24 bits divided by 2^24 give a
  // float in [0, 1), exactly, as 24 bits fit its mantissa.
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  const int perRow = 25;
  for (int i = 0; i < buildings; ++i) {
    int gx = i % perRow, gz = i / perRow;
    // Widths and depths stay below 14, leaving gaps in the 20-unit grid. Multiplying two random
    // numbers favours low buildings: heights span 12 to 102 but average about 34.
    float w = 8 + rnd() * 6, d = 8 + rnd() * 6, h = 12 + rnd() * rnd() * 90;
    GameObject& b = world.CreateObject("Building");
    b.SetTag("Skyscraper");
    // Building 37 has gx = 12 and gz = 1, so it stands at x = 0, z = 40. Half the height as y puts
    // its base on the ground's top face at y = 0.
    b.transform().SetPosition({(gx - perRow / 2) * 20.0f, h * 0.5f, 20 + gz * 20.0f});
    b.transform().SetLocalScale({w, h, d});
    auto& r = b.AddComponent<MeshRenderer>(box, facade);
    r.material().SetColor("_Color", palette[i % 7]);
  }
  auto ground = Material::Create();
  ground->SetColor("_Color", Color::Hex(0x8CD17D));
  GameObject& g = world.CreateObject("Ground");
  g.transform().SetPosition({0, -0.5f, 200});
  g.transform().SetLocalScale({1200, 1, 1200});
  g.AddComponent<MeshRenderer>(box, ground);
  GameObject& ledge = world.CreateObject("Ledge");
  ledge.transform().SetPosition({0, 1, 5});
  ledge.transform().SetLocalScale({4, 2, 4});
  ledge.AddComponent<MeshRenderer>(box, Material::Create()).material().SetColor("_Color", Color::Hex(0xEDE6DA));
  GameObject& ch = world.CreateObject("Character");
  ch.transform().SetPosition({0, 3.6f, 5});
  ch.transform().SetLocalScale(Vec3(0.9f));
  ch.AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Capsule), Material::Create())
      .material()
      .SetColor("_Color", Color::Hex(0xFF7A45));
  GameObject& sun = world.CreateObject("Sun");
  sun.transform().SetRotation(Euler(50, -30, 0));
  sun.AddComponent<Light>();
  GameObject& cam = world.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 7, -5});
  // Must follow SetPosition, since the direction depends on where the camera stands: here (0, -3,
  // 15), slightly down and towards the buildings.
  cam.transform().LookAt(Vec3(0, 4, 10));
  cam.AddComponent<Camera>();
}

}  // namespace sky::bench
