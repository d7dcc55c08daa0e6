#pragma once
// Materials: a shader kind and named colour and real properties.
//
// Properties every kind understands:
//   "_Color"          base colour (alpha is opacity for Transparent/Particle)
//   "_EmissionColor"  added light, not shadowed (black by default)
// A surface variant (engine/render/surface_variant.h) adds its own properties.
// Sky:         "_TopColor", "_HorizonColor", "_BottomColor", "_Exposure" (1 = as set)
// Text:        "_FaceColor" (kept for the UI's world labels)
// Unknown names are stored and read back like any other.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/render/render_texture.h"
#include "engine/render/surface_variant.h"

namespace sky {

enum class ShaderKind { Lit, Unlit, Sky, Transparent, Particle };

class Material {
 public:
  explicit Material(ShaderKind kind = ShaderKind::Lit);
  static std::shared_ptr<Material> Create(ShaderKind kind = ShaderKind::Lit);
  // A lit material drawn with `variant`, starting with the variant's properties.
  explicit Material(std::shared_ptr<const SurfaceVariant> variant);
  static std::shared_ptr<Material> Create(std::shared_ptr<const SurfaceVariant> variant);
  // An independent copy (same kind and properties).
  std::shared_ptr<Material> Clone() const;

  ShaderKind kind() const { return kind_; }
  // The surface variant of a lit material, or null.
  const std::shared_ptr<const SurfaceVariant>& variant() const { return variant_; }
  void SetKind(ShaderKind kind) {
    kind_ = kind;
    version_ = NextVersion();
  }

  void SetColor(std::string_view name, const Color& c);
  // (0, 0, 0, 0) when absent; every material starts with "_Color" white.
  Color GetColor(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;  // 0 when absent
  bool HasProperty(std::string_view name) const;

  // Shorthands for "_Color".
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }

  // A render texture or none (a default handle); Unlit and Transparent multiply it in.
  RenderTextureHandle mainTexture;

  // Changes on every change; unique across all materials (renderers cache by it).
  std::uint64_t version() const { return version_; }
  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

 private:
  static std::uint64_t NextVersion();
  ShaderKind kind_;
  std::shared_ptr<const SurfaceVariant> variant_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::uint64_t version_;
};

}  // namespace sky
