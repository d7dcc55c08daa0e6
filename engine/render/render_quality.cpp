/*
 * Turns a quality level into the numbers the renderer spends per frame, with separate choices for
 * a software rasteriser, and maps levels to and from their names.
 */
#include "engine/render/render_quality.h"

namespace sky {

QualityProfile ProfileFor(RenderQuality quality, bool software) {
  // Starts from the struct's defaults, so Low, which sets neither, gets no multisampling and no
  // FXAA.
  QualityProfile p;
  switch (quality) {
    case RenderQuality::Low:
      p.shadowCascades = 2;
      p.shadowMapSize = 1024;
      p.renderScale = software ? 0.75f : 1.0f;
      break;
    case RenderQuality::Medium:
      p.shadowCascades = 3;
      p.shadowMapSize = 1024;
      p.msaaSamples = software ? 0 : 4;
      p.fxaa = software;
      break;
    case RenderQuality::High:
      p.shadowCascades = 3;
      p.shadowMapSize = software ? 1024 : 2048;
      p.msaaSamples = software ? 0 : 4;
      p.fxaa = software;
      break;
  }
  return p;
}

std::optional<RenderQuality> ParseRenderQuality(std::string_view name) {
  if (name == "low") return RenderQuality::Low;
  if (name == "medium") return RenderQuality::Medium;
  if (name == "high") return RenderQuality::High;
  return std::nullopt;
}

const char* RenderQualityName(RenderQuality quality) {
  switch (quality) {
    case RenderQuality::Low: return "low";
    case RenderQuality::High: return "high";
    default: return "medium";
  }
}

long long ShadowMapBytes(const QualityProfile& p) {
  // The cast comes first so that the whole product is computed as long long: High on a GPU gives
  // 2048 × 2048 × 3 × 2 = 25165824.
  return static_cast<long long>(p.shadowMapSize) * p.shadowMapSize * p.shadowCascades * 2;
}

}  // namespace sky
