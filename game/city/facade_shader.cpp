/*
 * Computes a building's windows, bands and roof rim per pixel from the position on a box, so no
 * window geometry or texture is needed. A GLSL snippet does the drawing. The variant built around
 * it supplies default properties and a function that packs a material's values into two vectors,
 * and the snippet unpacks them in the same layout. Both ends must change together. Materials made
 * here share one variant.
 */
#include "game/city/facade_shader.h"

#include <algorithm>

namespace game {
namespace {

// The column count is rounded down and the columns stretched to fit, so no window is cut at a
// corner: a 10 m face with 2.4 m windows gets 4 columns of 2.5 m. The 0.01 keeps an exact multiple
// from losing a column or floor to rounding. The ground row and the top row stay without glass: a
// 16 m wall with 3.2 m floors has 5 rows, and rows 1 to 3 get windows. One hash per window sets
// both its tint and whether it is lit.
const char* kFacadeDetail = R"(
void surfaceDetail(inout SurfaceDetail d) {
  vec3 an = abs(vLocalNormal);
  if (an.y < 0.5) {
    bool alongZ = an.x > an.z;
    float faceWidth = alongZ ? vObjectSize.z : vObjectSize.x;
    float u = alongZ ? vLocalPos.z : vLocalPos.x;
    float ww = vExtra.x, fh = vExtra.y;
    float columns = max(floor(faceWidth / ww + 0.01), 1.0);
    float cw = faceWidth / columns;
    vec2 cell = vec2(u / cw, vLocalPos.y / fh);
    vec2 id = floor(cell);
    vec2 f = fract(cell);
    vec2 fw = max(fwidth(cell), vec2(1e-4));
    float mx = smoothstep(0.17 - fw.x, 0.17 + fw.x, f.x) * (1.0 - smoothstep(0.83 - fw.x, 0.83 + fw.x, f.x));
    float my = smoothstep(0.24 - fw.y, 0.24 + fw.y, f.y) * (1.0 - smoothstep(0.86 - fw.y, 0.86 + fw.y, f.y));
    float floors = floor(vObjectSize.y / fh + 0.01);
    float inside = step(0.5, id.y) * step(id.y, floors - 1.5) * step(0.0, id.x) * step(id.x, columns - 0.5);
    d.glass = mx * my * inside;
    // far away or at grazing angles the grid would shimmer: blend to its average
    float far = smoothstep(0.2, 0.5, max(fw.x, fw.y));
    d.glass = mix(d.glass, 0.33 * inside, far);
    // which face: thresholds, not sign(), since interpolated zeros come out as ±tiny
    vec3 axis = step(vec3(0.5), vLocalNormal) - step(vec3(0.5), -vLocalNormal);
    float face = dot(axis, vec3(1.0, 2.0, 3.0));
    // the seed is a whole number; rounding removes interpolation noise the hash would amplify
    float h = hash12(id + vec2(floor(vExtra.z + 0.5), floor(face + 0.5) * 17.0));
    vec3 tint = toLinear(vExtra2.rgb);
    float sky = 0.35 + 0.45 * f.y;  // the sky reflected brighter towards the top of each pane
    d.glassColor = mix(tint * (0.55 + 0.25 * h), uSkyHorizon, sky * 0.45);
    d.glassColor += uSunColor * 0.06 * max(dot(reflect(-d.v, d.n), -uSunDir), 0.0);
    float litBits = floor(vExtra.w + 0.5);
    vec3 litColor = vec3(floor(litBits / 65536.0), mod(floor(litBits / 256.0), 256.0), mod(litBits, 256.0)) / 255.0;
    if (h < vExtra2.a) d.glassColor = mix(d.glassColor, toLinear(litColor), 0.9 * (1.0 - far));
    // a thin darker band along each floor line
    float band = 1.0 - 0.10 * (1.0 - smoothstep(0.0, 0.05 + fw.y, f.y)) * inside;
    // a touch darker towards the street, a lighter cornice under the roof
    d.albedo *= band * mix(0.78, 1.0, smoothstep(0.0, 8.0, vLocalPos.y));
    float cornice = smoothstep(0.45, 0.3, vObjectSize.y - vLocalPos.y);
    d.albedo = mix(d.albedo, min(d.albedo * 1.35 + 0.05, vec3(1.0)), cornice);
  } else {
    // roofs: a parapet rim around a slightly darker deck
    vec2 fromEdge = min(vLocalPos.xz, vObjectSize.xz - vLocalPos.xz);
    float rim = 1.0 - smoothstep(0.35, 0.5, min(fromEdge.x, fromEdge.y));
    d.albedo *= mix(0.86, 1.08, rim);
  }
}
)";

std::shared_ptr<const sky::SurfaceVariant> MakeFacade() {
  auto v = std::make_shared<sky::SurfaceVariant>();
  v->name = "facade";
  v->detailGlsl = kFacadeDetail;
  v->colors = {{"_WindowColor", sky::Color(0.62f, 0.80f, 0.95f, 1)}, {"_LitWindowColor", sky::Color(1.0f, 0.88f, 0.55f, 1)}};
  v->floats = {{"_WindowWidth", 2.4f}, {"_FloorHeight", 3.2f}, {"_LitFraction", 0.12f}};
  // The snippet adds the seed to the window's cell before hashing, so equal boxes can light
  // different windows.
  v->objectSeed = true;
  // extra: window width, floor height, (seed), the lit-window colour packed
  // 0xRRGGBB into one float (8 bits a channel are exact in its 24-bit
  // mantissa); extra2: the glass tint and the lit share.
  v->instanceValues = [](const sky::Material& m, sky::Vec4& extra, sky::Vec4& extra2) {
    float ww = m.HasProperty("_WindowWidth") ? m.GetFloat("_WindowWidth") : 2.4f;
    float fh = m.HasProperty("_FloorHeight") ? m.GetFloat("_FloorHeight") : 3.2f;
    sky::Color lit = m.HasProperty("_LitWindowColor") ? m.GetColor("_LitWindowColor") : sky::Color(1.0f, 0.85f, 0.55f, 1);
    // Rounds a channel to a whole number from 0 to 255. Clamping first matters, as a larger value
    // would spill into the neighbouring channel once packed. The default lit colour becomes 255,
    // 224 and 140, packed as 16769164.
    auto b8 = [](float c) { return static_cast<float>(static_cast<int>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f)); };
    float packed = b8(lit.r) * 65536.0f + b8(lit.g) * 256.0f + b8(lit.b);
    // The snippet divides by both sizes, so the 0.2 floor keeps a zero or negative property from
    // breaking the grid. The third slot is where the snippet reads the seed, and it is left at 0
    // here.
    extra = sky::Vec4(std::max(ww, 0.2f), std::max(fh, 0.2f), 0, packed);
    sky::Color w = m.HasProperty("_WindowColor") ? m.GetColor("_WindowColor") : sky::Color(0.62f, 0.8f, 0.95f, 1);
    extra2 = sky::Vec4(w.r, w.g, w.b, m.HasProperty("_LitFraction") ? m.GetFloat("_LitFraction") : 0.12f);
  };
  return v;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const std::shared_ptr<const sky::SurfaceVariant>& FacadeShader() {
  static const std::shared_ptr<const sky::SurfaceVariant> kFacade = MakeFacade();
  return kFacade;
}

std::shared_ptr<sky::Material> NewFacadeMaterial() { return sky::Material::Create(FacadeShader()); }

}  // namespace game
