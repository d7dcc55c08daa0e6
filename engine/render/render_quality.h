#pragma once
// Graphics quality: three levels the player picks, each a profile of what the
// renderer spends per frame. The world's current level lives in its
// RenderEnvironment (`quality`); the renderer reads it every frame and
// rebuilds its shadow maps and frame buffers when it changes.
//
//                       Low          Medium          High
//   shadow cascades     2            3               3
//   cascade map edge    1024         1024            2048 (1024 on software GL)
//   anti-aliasing       none         MSAA 4 / FXAA   MSAA 4 / FXAA
//   render scale        0.75 (software GL), 1 on a GPU; 1 for Medium and High
//
// "MSAA 4 / FXAA": multisampling where the driver affords it (a GPU), the
// post-process pass on a software rasteriser, where multisampling doubles the
// frame time. Shadow-map memory: 16-bit depth, so edge² × cascades × 2 bytes
// (Low 4 MiB, Medium 6 MiB, High 24 MiB on a GPU).
#include <optional>
#include <string_view>

namespace sky {

enum class RenderQuality { Low = 0, Medium = 1, High = 2 };

struct QualityProfile {
  int shadowCascades = 3;   // 1…3
  int shadowMapSize = 1024; // texels along each cascade's edge
  int msaaSamples = 0;      // 0: none
  bool fxaa = false;        // the post-process pass
  float renderScale = 1;    // the 3D scene's resolution relative to the window (UI always full)
};

QualityProfile ProfileFor(RenderQuality quality, bool softwareRasteriser);
// "low", "medium", "high" (exact, lower case); nothing for anything else.
std::optional<RenderQuality> ParseRenderQuality(std::string_view name);
const char* RenderQualityName(RenderQuality quality);
// Bytes of GPU memory the profile's shadow maps take.
long long ShadowMapBytes(const QualityProfile& profile);

}  // namespace sky
