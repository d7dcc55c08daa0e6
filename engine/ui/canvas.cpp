/*
 * Works out how many pixels one canvas unit covers on a given screen, and registers canvases with
 * the UI system.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

float Canvas::ScaleFactorFor(Vec2 screen) const {
  if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  if (scaleMode == ScaleMode::ScaleWithShorterSide)
    return std::min(screen.x, screen.y) / std::min(referenceResolution.x, referenceResolution.y);
  // Blending logarithms treats doubling and halving evenly: reference 1920x1080 on a 3840x1080
  // screen gives 1 and 0, so a match of 0.5 yields 2^0.5, about 1.41.
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  float m = Clamp01(matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

void Canvas::OnEnable() { UiSystem::Of(world()).Register(this); }
void Canvas::OnDisable() {
  if (auto* ui = world().FindSystem<UiSystem>()) ui->Unregister(this);
}

}  // namespace sky
