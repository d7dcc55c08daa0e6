#pragma once
// SignSizer keeps a world-space sign (a roof's win value; later boards and shop
// stands) at a sane size on screen: after the frame's other steps it scales its
// object so the sign's height stays between minViewFraction and
// maxViewFraction of the main camera's view height. Between the two limits
// the sign keeps the size it was built with, so it still reads as an object of
// the world (nearer is bigger); up close it shrinks to the upper limit instead
// of filling the view, far away it grows (at most maxGrowth times) so it still
// reads from the street.
//
// The sign's height in metres is its RectTransform height × its canvas's
// worldUnitsPerCanvasUnit × its built scale (read at Start); a sign without a
// RectTransform is left alone.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace sky {
class Camera;
}

namespace game {

class SignSizer : public sky::Component {
 public:
  float minViewFraction = 0.05f;  // of the view's height, far away
  float maxViewFraction = 0.22f;  // of the view's height, up close
  float maxGrowth = 3.0f;         // times the built size, at most
  sky::Ref<sky::Camera> mainCamera;

  // The scale factor (× the built scale) for a sign `heightMetres` tall seen
  // `depth` metres ahead by a camera of vertical field of view `fovDegrees`.
  static float ScaleFor(float heightMetres, float depth, float fovDegrees, float minFraction, float maxFraction,
                        float maxGrowth);
  float builtHeight() const { return heightMetres_; }

  void Start() override;
  void LateUpdate() override;

 private:
  sky::Vec3 builtScale_{1};
  float heightMetres_ = 0;
};

}  // namespace game
