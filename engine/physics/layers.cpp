/*
 * Keeps one process-wide table of 32 layer names and answers lookups in both directions. SetName
 * checks a new name through NameToLayer, and GetMask turns names into bits by the same lookup.
 */
#include "engine/physics/layers.h"

#include <array>
#include <string>

namespace sky {
namespace {
std::array<std::string, Layers::kCount>& Names() {
  // Built on first use, so names can be set during static initialisation too.
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> n;
    n[Layers::Default] = "Default";
    n[Layers::TransparentFX] = "TransparentFX";
    n[Layers::IgnoreRaycast] = "Ignore Raycast";
    n[Layers::Water] = "Water";
    n[Layers::UI] = "UI";
    return n;
  }();
  return names;
}

bool EngineLayer(int layer) {
  return layer == Layers::Default || layer == Layers::TransparentFX || layer == Layers::IgnoreRaycast ||
         layer == Layers::Water || layer == Layers::UI;
}
}  // namespace

bool Layers::SetName(int layer, std::string_view name) {
  if (layer < 0 || layer >= kCount || EngineLayer(layer) || name.empty()) return false;
  // If layer 8 is "Player", naming layer 9 "Player" fails, while repeating it for layer 8
  // succeeds.
  int owner = NameToLayer(name);
  if (owner >= 0 && owner != layer) return false;
  Names()[static_cast<std::size_t>(layer)] = std::string(name);
  return true;
}

int Layers::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < kCount; ++i)
    if (names[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string_view Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return {};
  // The view points into the table, so renaming this layer can invalidate it.
  return Names()[static_cast<std::size_t>(layer)];
}

LayerMask GetMask(std::initializer_list<std::string_view> names) {
  LayerMask m = 0;
  // An unknown name yields -1, which MaskOf turns into no bits.
  for (std::string_view n : names) m |= MaskOf(Layers::NameToLayer(n));
  return m;
}

}  // namespace sky
