#pragma once
// Images: plain rectangles, procedural shapes, sliced rounded panels, fills,
// gradients and render textures.
#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/texture_ref.h"
#include "engine/ui/ui_behaviour.h"

namespace sky {

// Built-in procedural shapes, rasterised into the UI atlas.
enum class Shape : std::uint8_t {
  None,               // plain rectangle
  RoundedRect,        // sliced: corners keep their radius at any size
  RoundedRectOutline, // sliced outline of a rounded rectangle
  Circle, Ring, Star, Arrow, Chevron, Heart, Triangle, Diamond, Cross, Plus, Check,
  SoftCircle,         // a radial glow
};

struct Sprite {
  Shape shape = Shape::None;
  float cornerRadius = 16;  // RoundedRect*: corner radius in canvas units
  float thickness = 0.2f;   // Ring: fraction of the radius; RoundedRectOutline: canvas units
  float softness = 0;       // RoundedRect, Circle: edge blur in canvas units (soft shadows)
  bool operator==(const Sprite&) const = default;

  static Sprite Rect() { return {}; }
  static Sprite RoundedRect(float radius = 16, float softness = 0) { return {Shape::RoundedRect, radius, 0.2f, softness}; }
  static Sprite RoundedRectOutline(float radius = 16, float width = 4) {
    return {Shape::RoundedRectOutline, radius, width, 0};
  }
  static Sprite Of(Shape s, float thickness = 0.2f) { return {s, 16, thickness, 0}; }
};

class Image : public UiBehaviour {
 public:
  Image() : UiBehaviour(Kind::Image) {}
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  Color color = Color::White();
  Sprite sprite;
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  bool fillFromEnd = false;  // fill from the right / top / counter-clockwise
  bool raycastTarget = true;
  bool preserveAspect = false;
  // Vertical gradient: colour at the bottom, gradientTop at the top.
  bool gradient = false;
  Color gradientTop = Color::White();
  // A render texture to draw instead of the sprite (RenderTextureHandle::ref()).
  // The image does not keep it: once it is released the image draws nothing,
  // never the sprite or a stale picture in its place.
  TextureRef renderTexture;

  // Tint set by a Button's transitions, multiplied with color when drawn.
  Color transitionTint = Color::White();
};

}  // namespace sky
