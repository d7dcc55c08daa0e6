#pragma once
// TutorialBeacon: a dotted line of arrows in the world, from the beacon's own
// position toward a target, every arrow facing the target. Put on the player's
// character, it leads from the character to the current tutorial point; the
// tutorial (tutorial_manager.h) gives it its target and shows or hides it.
//
// The line, in world space ("up" is the world's up):
//   aim       = target position + up × targetHeightOffset
//   d         = aim − beacon, normalised (zero when 1e-5 units or shorter)
//   effective = |aim − beacon| − initialArrowOffset
//   count     = ⌊effective ÷ arrowSpacing⌋, at most kMaxArrows
//   arrow i   = beacon + d × (initialArrowOffset + arrowSpacing × i) + up × arrowHeight
//   rotation  = looking along d (world up), then arrowRotation in the arrow's own frame
// With the defaults a beacon 10 units from the aim has four arrows, at 2, 4, 6
// and 8 units along the line, each 1 unit above it.
//
// Every frame (LateUpdate: after the character has moved this frame) the line
// is laid again: arrows are added when the distance grows, the farthest ones
// removed when it shrinks, and all of them moved and coloured. Arrows are
// created only when the count changes. Hidden arrows (ToggleArrows(false)) are
// kept and updated; new arrows take the current visibility.
//
// Refusals: a spacing of 0 or less (or not finite) or a distance that is not
// finite lays no arrows and logs one error until the line is sound again; a
// beacon at or inside the first arrow's offset warns once each time it comes
// that close and clears the line.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace game {

class TutorialBeacon : public sky::Component {
 public:
  // No line ever holds more arrows than this, whatever the distance.
  static constexpr int kMaxArrows = 200;

  sky::Ref<sky::GameObject> arrowTemplate;  // one arrow; its root carries the renderer
  sky::Ref<sky::GameObject> target;         // the point the line leads to
  // The arrows from the beacon outward; created, parented under the beacon
  // and destroyed by it.
  std::vector<sky::Ref<sky::GameObject>> arrows;
  float arrowSpacing = 2;            // units between neighbouring arrows
  float arrowHeight = 1;             // units above the beacon-to-aim line
  float targetHeightOffset = 0;      // units above the target, limited to [-10, 10]
  sky::Vec3 arrowRotation{0};        // degrees, extra rotation in each arrow's own frame
  float initialArrowOffset = 2;      // units from the beacon to the first arrow
  sky::Color arrowColor = sky::Color::White();
  bool arrowsVisible = true;

  // A missing target is refused with an error and the old one kept;
  // otherwise the line is built anew.
  void SetTarget(sky::GameObject* newTarget);
  void ToggleArrows(bool isVisible);
  void DisableBeacon() { ToggleArrows(false); }
  void GenerateArrows();
  void UpdateArrows();
  void ClearArrows();
  void ApplyColorToArrow(sky::GameObject& arrow);

  // The line's geometry for the current positions (target set).
  sky::Vec3 AimPoint() const;
  float EffectiveDistance() const;
  // The count the line should have now (0 when refused or too close).
  int ArrowCount() const;
  sky::Vec3 ArrowPosition(int index) const;
  sky::Quat ArrowRotation() const;

  void LateUpdate() override;

 private:
  // Whether spacing and distance allow a line at all; logs the refusal once.
  bool LineIsSound();
  void AddArrow(int index);
  bool refusalLogged_ = false;
  bool noRendererLogged_ = false;  // a template without a renderer is said once
  bool tooCloseLogged_ = false;
};

}  // namespace game
