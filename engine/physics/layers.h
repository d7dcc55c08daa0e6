#pragma once
// STAND-IN (gamecore branch only)
#include <cstdint>
#include <initializer_list>
#include <string_view>
namespace sky {
namespace Layers {
constexpr int Default = 0, IgnoreRaycast = 2, UI = 5, Ground = 8, Player = 9, Bot = 10, Obstacle = 11, Trigger = 12;
int NameToLayer(std::string_view name);
std::string_view LayerToName(int layer);
}  // namespace Layers
using LayerMask = std::uint32_t;
constexpr LayerMask MaskOf(int layer) { return 1u << layer; }
LayerMask GetMask(std::initializer_list<std::string_view> names);
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
}  // namespace sky
