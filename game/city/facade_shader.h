#pragma once
// The city's building walls: the façade look as a surface variant of the
// renderer's lit shader. Walls get a grid of windows (glass tinted
// "_WindowColor", reflecting the sky and the sun; a "_LitFraction" share of
// them glowing "_LitWindowColor" from inside), a darker band along each floor
// line, a touch of shade towards the street and a lighter cornice under the
// roof; the top face gets a parapet rim. Made for boxes.
//
//   auto m = game::NewFacadeMaterial();   // a lit material with the façade's properties
//   m->SetColor("_Color", wall);
//
// Properties and their defaults:
//   "_WindowColor"     glass tint (0.62, 0.80, 0.95)
//   "_LitWindowColor"  windows lit from inside (1.0, 0.88, 0.55)
//   "_WindowWidth"     metres per window column, 2.4 (at least 0.2)
//   "_FloorHeight"     metres per floor, 3.2 (at least 0.2)
//   "_LitFraction"     share of the windows lit, 0.12 (0…1)
// The lit windows differ per building (a seed per object).
#include <memory>

#include "engine/render/material.h"
#include "engine/render/surface_variant.h"

namespace game {

// The variant itself, one for the whole game.
const std::shared_ptr<const sky::SurfaceVariant>& FacadeShader();
// A new material drawn with it.
std::shared_ptr<sky::Material> NewFacadeMaterial();

}  // namespace game
