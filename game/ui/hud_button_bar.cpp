/*
 * Builds round HUD buttons on demand and stacks them downwards from the bar's top right corner.
 * The running count picks the slot, and the caller gets pointers to the parts so it can add its
 * own click handler or change the caption.
 */
#include "game/ui/hud_button_bar.h"

#include "game/ui/panel_kit.h"

namespace game::kit {

HudButton HudButtonBar::AddButton(const std::string& name, sky::Shape icon, const std::string& caption,
                                  sky::Color accent) {
  PanelKit k(world());
  HudButton out;
  // With the default fields the centres are at (-88, -230), (-88, -390), (-88, -550). The position
  // is fixed here, so changing top, spacing or right later affects only buttons added afterwards.
  const sky::Vec2 at{-right, -top - spacing * static_cast<float>(count_++)};
  // Created before the button so that it lies behind it.
  auto& shadow = k.Node(name + "Shadow", &gameObject(), {1, 1}, {0.5f, 0.5f}, at + sky::Vec2(0, -5), {128, 128});
  k.Img(shadow, kPanelShadow, sky::Sprite::Of(sky::Shape::SoftCircle));
  auto& root = k.Node(name, &gameObject(), {1, 1}, {0.5f, 0.5f}, at, {120, 120});
  k.Img(root, kPanel, sky::Sprite::Of(sky::Shape::Circle), true);
  auto& disc = k.Node("Disc", &root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 6}, {86, 86});
  k.Img(disc, accent, sky::Sprite::Of(sky::Shape::Circle));
  auto& glyph = k.Node("Icon", &disc, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
  out.icon = &k.Img(glyph, sky::Color::White(), sky::Sprite::Of(icon));
  auto& cap = k.Node("Caption", &root, {0.5f, 0}, {0.5f, 0.5f}, {0, 2}, {170, 34});
  out.caption = &k.Text(cap, caption, 26, sky::Color::White());
  out.caption->shadow = true;
  out.root = &root;
  out.button = &root.AddComponent<sky::Button>();
  return out;
}

}  // namespace game::kit
