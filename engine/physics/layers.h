#pragma once
// Named layers and layer masks. An object's layer is GameObject::layer();
// a mask has bit i set for layer i.
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace sky {

namespace Layers {
// Prop: thin scenery (lamp posts, benches, tree trunks): solid to movers, and
// left out of the casts that should look past it (the orbit camera's).
constexpr int Default = 0, TransparentFX = 1, IgnoreRaycast = 2, Water = 4, UI = 5, Ground = 8, Player = 9,
              Bot = 10, Obstacle = 11, Trigger = 12, Prop = 13;
constexpr int kCount = 32;
// "Default", "TransparentFX", "Ignore Raycast", "Water", "UI", "Ground", "Player",
// "Bot", "Obstacle", "Trigger", "Prop"; -1 for an unknown name.
int NameToLayer(std::string_view name);
// The layer's name, or "" for an unnamed or out-of-range layer.
std::string_view LayerToName(int layer);
}  // namespace Layers

using LayerMask = std::uint32_t;

constexpr LayerMask MaskOf(int layer) {
  return (layer >= 0 && layer < Layers::kCount) ? (LayerMask{1} << layer) : LayerMask{0};
}
// Mask of the named layers; unknown names add nothing.
LayerMask GetMask(std::initializer_list<std::string_view> names);

constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
// What a ray cast given kAllLayers actually considers: everything except
// "Ignore Raycast". Name the layer in an explicit mask to hit it anyway.
constexpr LayerMask kDefaultRaycastLayers = kAllLayers & ~MaskOf(Layers::IgnoreRaycast);

}  // namespace sky
