#pragma once
// The panel kit: the pieces every screen of the game is built from, in the
// house style — rounded panels with soft shadows, white bold captions, pill
// buttons, and the modal card (dimmed backdrop, card, coloured header with
// its title, round close button).
//
// Sizes are canvas units at the 1920×1080 reference every screen canvas uses
// (`ScreenCanvas`); anchors and pivots as in RectTransform.
//
//   kit::PanelKit k(world);
//   kit::ModalCard shop = kit::BuildModalCard(world, "PetShopCanvas", "Pets", {1200, 760}, ui_layers::kShop);
//   sky::Button& buy = k.TextButton(shop.card, "BuyButton", "Buy", {0.5f, 0}, {0, 80}, {360, 96}, kit::kLeaf);
//   shop.root->SetActive(false);
#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/ui/ui_layers.h"

namespace game::kit {

// The palette.
inline const sky::Color kPanel = sky::Color::Hex(0x14213D, 0.82f);   // dark translucent HUD panels
// The HUD's counters (wins, jumps, height, altimeter, jumps left): all but
// opaque, so a bright sign behind never shows through the numbers.
inline const sky::Color kCounterPanel = sky::Color::Hex(0x14213D, 0.96f);
inline const sky::Color kPanelShadow = sky::Color(0, 0, 0, 0.28f);
inline const sky::Color kGold = sky::Color::Hex(0xFFC93C);            // wins
inline const sky::Color kSky = sky::Color::Hex(0x3FA9F5);             // jumps, headers, primary buttons
inline const sky::Color kLeaf = sky::Color::Hex(0x4CD964);            // height, "yes", buy
inline const sky::Color kCard = sky::Color::Hex(0xF6F8FC);            // light card face
inline const sky::Color kInk = sky::Color::Hex(0x22304F);             // text on cards
inline const sky::Color kTrack = sky::Color::Hex(0xD5DEEC);           // slider tracks, empty slots
inline const sky::Color kDanger = sky::Color::Hex(0xFF6B4A);          // "no", restart, destructive
inline const sky::Color kDim = sky::Color(0.03f, 0.06f, 0.14f, 0.6f);  // the backdrop behind a modal

class PanelKit {
 public:
  explicit PanelKit(sky::World& world) : w(world) {}
  sky::World& w;

  // An element at `pos` from `anchor`, of `size`.
  sky::GameObject& Node(const std::string& name, sky::GameObject* parent, sky::Vec2 anchor, sky::Vec2 pivot,
                        sky::Vec2 pos, sky::Vec2 size);
  // An element filling its parent, `inset` units in from each edge.
  sky::GameObject& Fill(const std::string& name, sky::GameObject* parent, float inset = 0);
  sky::Image& Img(sky::GameObject& go, sky::Color c, sky::Sprite s, bool raycast = false);
  // A label; `literal` for text a player typed (never read as markup).
  sky::Label& Text(sky::GameObject& go, const std::string& text, float size, sky::Color c, bool bold = true,
                   sky::TextAlign align = sky::TextAlign::MiddleCenter, bool literal = false);
  // A rounded panel with a soft shadow under it.
  sky::GameObject& Pill(const std::string& name, sky::GameObject* parent, sky::Vec2 anchor, sky::Vec2 pivot,
                        sky::Vec2 pos, sky::Vec2 size, sky::Color c, float radius);
  // A pill button with a shadow and a white caption (child "Text"), centred on `pos`.
  sky::Button& TextButton(sky::GameObject* parent, const std::string& name, const std::string& caption,
                          sky::Vec2 anchor, sky::Vec2 pos, sky::Vec2 size, sky::Color c, float fontSize = 38);
  // The round white close button with a cross, centred on `pos`.
  sky::Button& CloseButton(sky::GameObject* parent, sky::Vec2 anchor, sky::Vec2 pos, const std::string& name = "CloseButton");
};

// Makes `go` a screen canvas at `order` (game/ui/ui_layers.h) that stretches
// over the screen and scales from the 1920×1080 reference.
sky::Canvas& ScreenCanvas(sky::GameObject& go, int order);

struct ModalCard {
  sky::GameObject* root = nullptr;   // the canvas: show and hide this
  sky::GameObject* card = nullptr;   // put the content here (below the header)
  sky::Label* title = nullptr;
  sky::Button* closeButton = nullptr;  // null when built without one
  float headerHeight = 120;
};

// A modal card on its own screen canvas: a dimmed backdrop that takes every
// pointer, the card with its coloured header and title, and (unless
// `withClose` is false) the close button in the header's corner. The root is
// active; the caller hides it until it is needed.
ModalCard BuildModalCard(sky::World& world, const std::string& name, const std::string& title, sky::Vec2 size,
                         int order, bool withClose = true, sky::Color header = kSky);

// The scale (at most 1) at which `content` fits inside `canvas` with `margin`
// left free on each side; both in canvas units.
float FitScale(sky::Vec2 content, sky::Vec2 canvas, sky::Vec2 margin);

// Keeps a card inside its screen canvas. A card laid out for a landscape
// screen is wider than a phone held upright: there the card and its shadow
// shrink as a whole (about their centres) so that `margin` stays free on each
// side; on a screen with room they keep their size. Put it on the canvas
// object; it fits on being shown and again every frame (the window may turn).
class FitToCanvas : public sky::Component {
 public:
  sky::GameObject* card = nullptr;
  sky::GameObject* shadow = nullptr;  // optional
  // Canvas units left free at the left and right, and at the top and bottom.
  sky::Vec2 margin{40, 40};

  void OnEnable() override { Fit(); }
  void LateUpdate() override { Fit(); }
  void Fit();
};

// A round badge that holds a short number: while the label's text fits the
// circle (one digit) it stays round; a longer text stretches it into a pill
// `padding` wider than the text on each side, up to `maxWidth` (beyond that
// the label's own autoSize shrinks the digits). The panel that carries it
// grows by as much, so nothing next to the badge is covered. The badge's
// pivot sits on its fixed side; the sizes are taken before the first frame
// and the fit is redone only when the text changes.
class FitBadgeToText : public sky::Component {
 public:
  sky::Ref<sky::Label> text;
  sky::Ref<sky::RectTransform> badge, panel;  // panel: optional
  float padding = 14;    // canvas units each side of the text
  float maxWidth = 160;  // canvas units

  // The badge's width for a text `textWidth` units wide, at least `round` (its height).
  float WidthFor(float textWidth) const;
  void Start() override;
  void LateUpdate() override;

 private:
  float round_ = 0, panelWidth_ = 0;
  std::uint64_t fitted_ = ~std::uint64_t{0};
};

// Adds a FitToCanvas to a modal card built above, for its card and shadow.
FitToCanvas& FitCardToCanvas(ModalCard& m, sky::Vec2 margin = {40, 40});

// Whether a card that takes the screen is open over the HUD: something that
// takes the pointer, shown on a screen canvas drawn above the HUD and under
// the tutorial (the settings, shops, lists, the wheel, the rebirth card,
// questions, a pet's reveal; screen canvases are root objects). The tutorial
// and Escape give way to it.
bool ModalCardOpen(const sky::World& world);

}  // namespace game::kit
