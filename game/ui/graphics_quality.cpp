#include "game/ui/graphics_quality.h"

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/render/components.h"
#include "engine/ui/ui.h"
#include "game/ui/panel_kit.h"

namespace game {

sky::RenderQuality LoadGraphicsQuality() {
  std::string stored = sky::Prefs::GetString(kGraphicsQualityPref);
  return sky::ParseRenderQuality(stored).value_or(sky::RenderQuality::Medium);
}

void SaveGraphicsQuality(sky::RenderQuality quality) {
  sky::Prefs::SetString(kGraphicsQualityPref, sky::RenderQualityName(quality));
  if (auto r = sky::Prefs::Save(); !r) sky::Log::Warning("GraphicsQuality: " + r.message());
}

void ApplyGraphicsQuality(sky::World& world, sky::RenderQuality quality) {
  sky::RenderSettings::environment(world).quality = quality;
}

void GraphicsQualityRow::Start() {
  for (int i = 0; i < 3; ++i) {
    if (!buttons[i]) continue;
    auto q = static_cast<sky::RenderQuality>(i);
    listeners_[i] = buttons[i]->onClick.Add([this, q] { Choose(q); }, this);
  }
  Mark(sky::RenderSettings::environment(world()).quality);
}

void GraphicsQualityRow::OnDestroy(bool) {
  for (int i = 0; i < 3; ++i)
    if (buttons[i] && listeners_[i] >= 0) buttons[i]->onClick.Remove(listeners_[i]);
}

void GraphicsQualityRow::Choose(sky::RenderQuality quality) {
  ApplyGraphicsQuality(world(), quality);
  SaveGraphicsQuality(quality);
  Mark(quality);
}

void GraphicsQualityRow::Mark(sky::RenderQuality quality) {
  for (int i = 0; i < 3; ++i) {
    if (!buttons[i]) continue;
    bool chosen = i == static_cast<int>(quality);
    if (auto* img = buttons[i]->gameObject().GetComponent<sky::Image>()) img->color = chosen ? kit::kSky : kit::kTrack;
    if (auto* label = buttons[i]->label()) label->color = chosen ? sky::Color::White() : kit::kInk;
  }
}

}  // namespace game
