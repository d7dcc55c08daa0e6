#pragma once
// UI layers (canvases), groups that fade and block a subtree, and clipping masks.
#include "engine/core/math.h"
#include "engine/ui/ui_behaviour.h"

namespace sky {

// A UI layer. Root canvases are drawn in sortingOrder (higher on top); world
// canvases are always below screen canvases, far ones first.
class Canvas : public UiBehaviour {
 public:
  Canvas() : UiBehaviour(Kind::Canvas) {}
  enum class Mode { ScreenSpace, WorldSpace };
  // ScaleWithShorterSide: the screen's shorter side over the reference's
  // shorter side, whichever way the screen is held (controls under the thumbs
  // keep their size and gaps on a phone turned either way).
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ScaleWithShorterSide };
  int sortingOrder = 0;
  Mode renderMode = Mode::ScreenSpace;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;  // 0: follow width, 1: follow height, between: blend (log space)
  float scaleFactor = 1;            // ConstantPixelSize only
  // World space: world units per canvas unit is the object's scale; this
  // extra factor keeps typical pixel-sized content small in the world.
  float worldUnitsPerCanvasUnit = 0.01f;
  // World space, when > 0 (world units): the canvas keeps the size on screen it
  // has at this view depth while the depth stays within [sizeMinDistanceScale,
  // sizeMaxDistanceScale] times it, and grows or shrinks with the depth only
  // beyond those limits: a label stays readable zoomed in and out.
  float sizeReferenceDistance = 0;
  float sizeMinDistanceScale = 0.4f, sizeMaxDistanceScale = 2.5f;
  // World space: drawn over the scene, not hidden by what stands in front of
  // it (labels that must always read, such as the player's own); still under
  // the screen canvases.
  bool drawOverScene = false;

  // Canvas units to pixels for a screen of this size.
  float ScaleFactorFor(Vec2 screen) const;

 protected:
  void OnUiEnable() override;
  void OnUiDisable() override;
};

// Fades a subtree and switches its input off.
class CanvasGroup : public UiBehaviour {
 public:
  CanvasGroup() : UiBehaviour(Kind::CanvasGroup) {}
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Clips the subtree's drawing and pointer hits to this element's rectangle.
class RectMask2D : public UiBehaviour {
 public:
  RectMask2D() : UiBehaviour(Kind::RectMask) {}
};

}  // namespace sky
