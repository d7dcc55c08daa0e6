#pragma once
// Named layers and layer masks. An object's layer is GameObject::layer();
// a mask has bit i set for layer i.
//
// The engine names its own layers (0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI"); the game names the rest with
// Layers::SetName at start-up. The names are the same for every world.
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace sky {

namespace Layers {
constexpr int Default = 0, TransparentFX = 1, IgnoreRaycast = 2, Water = 4, UI = 5;
constexpr int kCount = 32;
// Names a layer the engine leaves unnamed (3 and 6..31). False for an engine
// layer, an out-of-range number, an empty name or a name another layer has;
// naming a layer again with its own name is fine.
bool SetName(int layer, std::string_view name);
// The named layer, or -1 for an unknown name.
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
