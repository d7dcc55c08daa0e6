#pragma once
// Placement of UI elements inside their parent's rectangle.
//
// Coordinates: screen positions are window pixels, origin bottom left, y up.
// Sizes inside a canvas are canvas units; the canvas scaler maps them to
// pixels (a HUD built for its reference resolution looks the same on any
// screen). World-space canvases are placed at their object's world position,
// face the camera and use world units × the object's scale per canvas unit.
#include "engine/ui/geometry.h"
#include "engine/ui/ui_behaviour.h"

namespace sky {

// Placement of an element inside its parent's rectangle. The anchors are
// fractions of the parent's rectangle; the element's size is the anchors' span
// plus sizeDelta; anchoredPosition moves its pivot from the pivot's point
// between the anchors. Scale is the Transform's localScale (x, y).
class RectTransform : public UiBehaviour {
 public:
  RectTransform() : UiBehaviour(Kind::RectTransform) {}
  Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, anchoredPosition{0}, sizeDelta{100};
  float localRotationZ = 0;  // degrees, counter-clockwise

  // Anchors at a corner, an edge or stretched across the parent.
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  void Stretch(float inset = 0) {  // fill the parent, inset on every side
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    anchoredPosition = Vec2(0);
    sizeDelta = Vec2(-2 * inset);
  }
  // The rectangle in this element's own space (pivot at the origin), in canvas units.
  Rect rect() const;
  // Axis-aligned bounds of the element on screen: window pixels, origin bottom left.
  Rect ScreenRect() const;
  // The four corners on screen (bottom-left, top-left, top-right, bottom-right).
  void GetScreenCorners(Vec2 out[4]) const;
  // Whether the element is on screen this frame (a world canvas behind the camera is not).
  bool onScreen() const;
};

// True when the screen point lies inside the element's rotated rectangle.
bool RectangleContainsScreenPoint(const RectTransform& rt, Vec2 screenPoint);
// The screen point in the element's own space (pivot origin, canvas units).
bool ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vec2 screenPoint, Vec2& local);

}  // namespace sky
