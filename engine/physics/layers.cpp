#include "engine/physics/layers.h"

#include <array>

namespace sky {
namespace {
struct Named {
  int layer;
  std::string_view name;
};
constexpr std::array<Named, 11> kNames{{{Layers::Default, "Default"},
                                        {Layers::TransparentFX, "TransparentFX"},
                                        {Layers::IgnoreRaycast, "Ignore Raycast"},
                                        {Layers::Water, "Water"},
                                        {Layers::UI, "UI"},
                                        {Layers::Ground, "Ground"},
                                        {Layers::Player, "Player"},
                                        {Layers::Bot, "Bot"},
                                        {Layers::Obstacle, "Obstacle"},
                                        {Layers::Trigger, "Trigger"},
                                        {Layers::Prop, "Prop"}}};
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  for (const Named& n : kNames)
    if (n.name == name) return n.layer;
  return -1;
}

std::string_view Layers::LayerToName(int layer) {
  for (const Named& n : kNames)
    if (n.layer == layer) return n.name;
  return {};
}

LayerMask GetMask(std::initializer_list<std::string_view> names) {
  LayerMask m = 0;
  for (std::string_view n : names) m |= MaskOf(Layers::NameToLayer(n));
  return m;
}

}  // namespace sky
