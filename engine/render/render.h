#pragma once
// STAND-IN (gamecore branch only)
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include "engine/core/bounds_source.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
namespace sky {
enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };
class Mesh { public: static std::shared_ptr<Mesh> Primitive(PrimitiveType t) { auto m = std::make_shared<Mesh>(); m->type = t; return m; } PrimitiveType type{}; };
enum class ShaderKind { Lit, Unlit, Facade, Sky, Transparent, Particle };
class Material {
 public:
  static std::shared_ptr<Material> Create(ShaderKind k = ShaderKind::Lit) { auto m = std::make_shared<Material>(); m->kind = k; return m; }
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
  void SetColor(std::string_view n, const Color& c) { colors[std::string(n)] = c; }
  Color GetColor(std::string_view n) const { auto i = colors.find(std::string(n)); return i == colors.end() ? Color() : i->second; }
  void SetFloat(std::string_view n, float v) { floats[std::string(n)] = v; }
  float GetFloat(std::string_view n) const { auto i = floats.find(std::string(n)); return i == floats.end() ? 0.f : i->second; }
  bool HasProperty(std::string_view n) const { return colors.count(std::string(n)) || floats.count(std::string(n)); }
  ShaderKind kind{};
  std::map<std::string, Color> colors; std::map<std::string, float> floats;
};
class MeshRenderer : public Component, public BoundsSource {
 public:
  std::shared_ptr<Mesh> mesh; std::shared_ptr<Material> sharedMaterial; bool castShadows = true;
  Material& material() { if (!own_) { own_ = sharedMaterial ? sharedMaterial->Clone() : Material::Create(); sharedMaterial = own_; } return *own_; }
  bool WorldBounds(Bounds& b) const override { b.center = transform().position(); b.extents = transform().lossyScale() * 0.5f; return true; }
 private: std::shared_ptr<Material> own_;
};
class Camera : public Component {
 public:
  float fieldOfView = 60, nearClipPlane = 0.1f, farClipPlane = 2000; bool orthographic = false; float orthographicSize = 5;
  Color backgroundColor; enum class Clear { Skybox, SolidColor } clearFlags = Clear::Skybox; int targetTexture = 0;
  static Camera* main() { auto* w = World::Current(); if (!w) return nullptr;
    for (auto* c : w->FindObjectsOfType<Camera>()) if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c; return nullptr; }
  Vec3 WorldToScreenPoint(const Vec3&) const { return Vec3(0); }
};
class Light : public Component { public: Color color; float intensity = 1; bool shadows = true; };
class RenderSettings { public: static std::shared_ptr<Material>& skybox() { static std::shared_ptr<Material> s; return s; } };
}  // namespace sky
