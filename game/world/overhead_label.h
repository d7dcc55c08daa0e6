#pragma once
// OverheadLabel keeps the lines over a character's head (the player's name,
// height and jumps; every bot's) readable from any orbit of the camera. It sits
// on the label's world canvas, a child of the character placed a built height
// above the feet.
//
// - Lift: that built height is measured along the camera's up instead of the
//   world's, about a pivot `pivotHeight` (world units) above the feet. From the
//   usual orbit (20 degrees up) the label barely moves; seen from above it
//   stands beyond the head on screen instead of over the body.
// - Crowds: labels that overlap on screen make way for the nearer one. A
//   farther label first drops its `detailLines` and keeps its `nameLine`; when
//   even the name overlaps a label already shown, it shows no line at all.
//   A `priority` label (the player's) is placed first and never makes way.
//   A label off screen takes no room. A label that made way shows more again
//   only once it is clear by `kRegainMargin` pixels, so a crowd on the move
//   does not flicker.
//
// Every label is placed in one pass per frame, run by the first label's late
// update (after the camera has moved); the overlap test reads the screen rects
// as the UI last saw the camera. No allocation per frame once the labels exist.
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/geometry.h"

namespace sky {
class GameObject;
class Label;
class World;
}  // namespace sky

namespace game {

class OverheadLabel : public sky::Component {
 public:
  enum class Shown { All, NameOnly, None };

  float pivotHeight = 1.0f;
  bool priority = false;
  sky::Ref<sky::Label> nameLine;
  std::vector<sky::Ref<sky::Label>> detailLines;

  Shown shown() const { return shown_; }

  // Where a label `builtHeight` above the feet goes for a camera whose up is `cameraUp` (unit).
  static sky::Vec3 LiftedPosition(sky::Vec3 feet, float builtHeight, float pivotHeight, sky::Vec3 cameraUp);

  struct Placement {
    sky::Rect all, name;  // screen rects of the whole label and of its name line
    float depth = 0;      // along the camera's view
    bool priority = false;
    bool onScreen = true;
    Shown was = Shown::All;  // what it showed last frame
  };
  // What each label shows (out[i] for in[i]; out is as long as in). `order` is
  // scratch room of the same length.
  static void Declutter(std::span<const Placement> in, std::span<Shown> out, std::span<int> order);
  static constexpr float kRegainMargin = 6;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy(bool sceneUnloading) override;
  void LateUpdate() override;

 private:
  static void PlaceAll(const sky::World& world);
  void Show(Shown s);
  sky::Rect LineRect(const sky::Label& line) const;
  float builtHeight_ = 0;
  bool started_ = false;
  Shown shown_ = Shown::All;
};

}  // namespace game
