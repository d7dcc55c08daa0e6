#pragma once
// Surface variants: a game's own look for lit surfaces, compiled by the
// renderer as a variant of its surface program. The engine knows none of
// them; the game makes its materials from the variants it defines.
//
//   auto stripes = std::make_shared<sky::SurfaceVariant>();
//   stripes->name = "Stripes";
//   stripes->detailGlsl = "void surfaceDetail(inout SurfaceDetail d) { ... }";
//   auto m = sky::Material::Create(stripes);   // drawn lit, with the variant's detail
//
// `detailGlsl` (GLSL ES 3.00, also valid GLSL 3.30) defines
//   void surfaceDetail(inout SurfaceDetail d);
// with struct SurfaceDetail { vec3 albedo; vec3 n; vec3 v; float glass; vec3 glassColor; }:
// the lit albedo (linear), the unit normal facing the camera and the unit
// direction to the camera, in; the albedo changed, and a glass layer (cover
// 0…1 and its linear colour, dimmed in shadow) laid over the lit result, out.
// It may read:
//   vLocalPos      the point inside the object's unit box, from its lowest
//                  corner, in world units along each scaled axis
//   vObjectSize    the object's scale
//   vLocalNormal   the mesh's own normal
//   vExtra, vExtra2  the per-instance values (below)
//   uSunDir, uSunColor, uSkyHorizon (linear), hash12(vec2), toLinear(vec3)
// A variant that does not compile is logged once and its materials are drawn
// plain lit.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace sky {

class Material;

struct SurfaceVariant {
  std::string name;
  std::string detailGlsl;
  // Properties every material made with the variant starts with.
  std::vector<std::pair<std::string, Color>> colors;
  std::vector<std::pair<std::string, float>> floats;
  // The per-instance values from the material, read again whenever the
  // material changes; null: zeros.
  std::function<void(const Material&, Vec4& extra, Vec4& extra2)> instanceValues;
  // extra.z carries a whole number 0…4095 fixed per object (a seed for
  // per-object variation), over whatever instanceValues put there.
  bool objectSeed = false;
};

}  // namespace sky
