/*
 * Keeps a material's named colours and numbers in two maps and stamps the material with a version
 * number that tells a cache when to refresh. The constructors seed defaults, the setters here
 * insert or overwrite a value and then take a fresh version, and the getters fall back to zero for
 * an unknown name. The stamps come from one process-wide counter.
 */
#include "engine/render/material.h"

#include <atomic>

namespace sky {
namespace {
std::atomic<std::uint64_t> gVersion{1};
}  // namespace

// An atomic increment, so two threads never draw the same number; the first one handed out is 2.
std::uint64_t Material::NextVersion() { return ++gVersion; }

Material::Material(ShaderKind kind) : kind_(kind), version_(NextVersion()) {
  colors_["_Color"] = Color::White();
  colors_["_EmissionColor"] = Color(0, 0, 0, 1);
  switch (kind) {
    case ShaderKind::Sky:
      colors_["_TopColor"] = Color(0.24f, 0.52f, 0.94f, 1);
      colors_["_HorizonColor"] = Color(0.72f, 0.88f, 1.0f, 1);
      colors_["_BottomColor"] = Color(0.80f, 0.86f, 0.92f, 1);
      floats_["_Exposure"] = 1.0f;
      break;
    default: break;
  }
}

std::shared_ptr<Material> Material::Create(ShaderKind kind) { return std::make_shared<Material>(kind); }

// The delegated constructor has already stored the lit defaults, so a variant's "_Color" replaces
// the white one. A null variant leaves a plain lit material.
Material::Material(std::shared_ptr<const SurfaceVariant> variant) : Material(ShaderKind::Lit) {
  variant_ = std::move(variant);
  if (!variant_) return;
  for (const auto& [name, c] : variant_->colors) colors_[name] = c;
  for (const auto& [name, v] : variant_->floats) floats_[name] = v;
}

std::shared_ptr<Material> Material::Create(std::shared_ptr<const SurfaceVariant> variant) {
  return std::make_shared<Material>(std::move(variant));
}

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(*this);
  // The copy brought the source's version along; two materials that can now diverge must not share
  // one.
  m->version_ = NextVersion();
  return m;
}

void Material::SetColor(std::string_view name, const Color& c) {
  auto it = colors_.find(name);
  if (it == colors_.end())
    colors_.emplace(std::string(name), c);
  else
    it->second = c;
  version_ = NextVersion();
}

Color Material::GetColor(std::string_view name) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? Color(0, 0, 0, 0) : it->second;
}

void Material::SetFloat(std::string_view name, float v) {
  auto it = floats_.find(name);
  if (it == floats_.end())
    floats_.emplace(std::string(name), v);
  else
    it->second = v;
  version_ = NextVersion();
}

float Material::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

bool Material::HasProperty(std::string_view name) const {
  return colors_.find(name) != colors_.end() || floats_.find(name) != floats_.end();
}

}  // namespace sky
