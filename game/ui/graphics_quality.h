#pragma once
// The graphics quality choice: Low, Medium or High (engine/render/render_quality.h
// says what each level draws). It is a preference of this device, kept in the
// preference store under "GraphicsQuality" as "low", "medium" or "high" — never
// in the save file, whose format stays as it is. A missing or unknown value
// reads as Medium.
//
// GraphicsQualityRow is the settings panel's row of three buttons. A click
// applies the level to the world's renderer at once, stores it and marks the
// chosen button (sky blue; the others light grey with dark text). The row shows
// the world's current level when it starts, so a run with `--quality` (which
// sets the level without storing it) shows the level in use.
#include "engine/core/component.h"
#include "engine/render/render_quality.h"
#include "engine/ui/widgets.h"

namespace game {

inline constexpr const char* kGraphicsQualityPref = "GraphicsQuality";

sky::RenderQuality LoadGraphicsQuality();
// Stores the level and writes the store (a failed write is a warning).
void SaveGraphicsQuality(sky::RenderQuality quality);
// The level the world's renderer draws at from the next frame.
void ApplyGraphicsQuality(sky::World& world, sky::RenderQuality quality);

class GraphicsQualityRow : public sky::Component {
 public:
  sky::Ref<sky::Button> buttons[3];  // Low, Medium, High

  // Applies, stores and marks `quality`.
  void Choose(sky::RenderQuality quality);

  void Start() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  void Mark(sky::RenderQuality quality);
  int listeners_[3] = {-1, -1, -1};
};

}  // namespace game
