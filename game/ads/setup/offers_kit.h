#pragma once
// Small building helpers shared by the offers' scene builders: UI nodes in
// the house palette and lit or glowing shapes for the world props.
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"

namespace game::offers {

inline constexpr sky::Color kGold = sky::Color::Hex(0xFFC93C);
inline constexpr sky::Color kLeaf = sky::Color::Hex(0x4CD964);
inline constexpr sky::Color kSky = sky::Color::Hex(0x3FA9F5);
inline constexpr sky::Color kBerry = sky::Color::Hex(0xFF5E8A);
inline constexpr sky::Color kPanel = sky::Color::Hex(0x1C2A4A, 0.97f);
inline constexpr sky::Color kPanelSoft = sky::Color::Hex(0x14213D, 0.82f);
inline constexpr sky::Color kInk = sky::Color::Hex(0x22304F);
inline constexpr sky::Color kMist = sky::Color::Hex(0xC8D6F0);

struct Kit {
  sky::World& w;

  // UI ------------------------------------------------------------------------
  sky::GameObject& Node(const std::string& name, sky::GameObject* parent, sky::Vec2 anchor, sky::Vec2 pos,
                        sky::Vec2 size, sky::Vec2 pivot = sky::Vec2(0.5f));
  sky::GameObject& Fill(const std::string& name, sky::GameObject* parent, float inset = 0);
  sky::Image& Img(sky::GameObject& go, const sky::Color& c, sky::Sprite s, bool raycast = false);
  sky::Label& Text(sky::GameObject& parent, const std::string& name, const std::string& text, sky::Vec2 pos,
                   sky::Vec2 size, float fontSize, const sky::Color& c, bool bold = true);
  // A rounded button with a label; `badge` adds a small tag in its corner ("AD").
  sky::Button& ButtonAt(sky::GameObject& parent, const std::string& name, const std::string& text, sky::Vec2 pos,
                        sky::Vec2 size, const sky::Color& fill, const sky::Color& ink, const std::string& badge = "");
  // A screen layer at `order`.
  sky::GameObject& Layer(const std::string& name, int order);
  // A card with a soft shadow and a coloured rim.
  sky::GameObject& Card(const std::string& name, sky::GameObject& parent, sky::Vec2 anchor, sky::Vec2 pos,
                        sky::Vec2 size, const sky::Color& rim);

  // World -----------------------------------------------------------------------
  std::shared_ptr<sky::Material> Paint(const sky::Color& c, sky::ShaderKind kind = sky::ShaderKind::Lit,
                                       sky::Color emission = sky::Color(0, 0, 0, 1));
  sky::GameObject& Child(const std::string& name, sky::GameObject& parent, sky::Vec3 local = sky::Vec3(0),
                         sky::Vec3 scale = sky::Vec3(1));
  void Mesh(sky::GameObject& go, sky::PrimitiveType type, std::shared_ptr<sky::Material> m, bool shadows = false);
  // A world-space sign facing the camera, `size` canvas units, `scale` world units per 100 of them.
  sky::GameObject& Sign(const std::string& name, sky::GameObject& parent, sky::Vec3 local, sky::Vec2 size,
                        float scale);
};

}  // namespace game::offers
