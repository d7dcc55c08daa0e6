#pragma once
// The models and panels of the rebirth station, the portal, the summit sign
// and the climbing shortcut (used by rebirth_setup.cpp). Every builder places
// a root at `at` turned so that its front (local +z) looks towards `faceTo`
// on the ground plane.
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/ui.h"

namespace game {

class RebirthController;
class RebirthBonusCollider;
class PortalController;
class SignController;
class ClimbingBonusController;

namespace scenery {

inline const sky::Color kViolet = sky::Color::Hex(0x8E5CF7);
inline const sky::Color kMagenta = sky::Color::Hex(0xE86BFF);
inline const sky::Color kClimbGreen = sky::Color::Hex(0x4CD964);

struct Props {
  sky::World& w;

  std::shared_ptr<sky::Material> Paint(const sky::Color& c, sky::ShaderKind kind = sky::ShaderKind::Lit,
                                       sky::Color emission = sky::Color(0, 0, 0, 1));
  sky::MeshRenderer& Mesh(sky::GameObject& go, sky::PrimitiveType type, std::shared_ptr<sky::Material> m,
                          bool shadows = true);
  sky::GameObject& Child(const std::string& name, sky::GameObject& parent, sky::Vec3 local = sky::Vec3(0),
                         sky::Vec3 scale = sky::Vec3(1));
  // A child with a mesh in one call.
  sky::GameObject& Part(const std::string& name, sky::GameObject& parent, sky::PrimitiveType type, sky::Vec3 local,
                        sky::Vec3 scale, std::shared_ptr<sky::Material> m, bool shadows = true);
  // A solid box the character stands on (Ground layer), in the parent's frame.
  sky::GameObject& Step(const std::string& name, sky::GameObject& parent, sky::Vec3 local, sky::Vec3 size,
                        const sky::Color& c);
  sky::ParticleSystem& Sparkles(sky::GameObject& parent, const sky::Color& c, float radius, float rate,
                                sky::Vec3 local = sky::Vec3(0));
  // A world-space canvas of `size` canvas units, `metresWide` metres wide,
  // facing the parent's front.
  sky::GameObject& Board(const std::string& name, sky::GameObject& parent, sky::Vec3 local, sky::Vec2 size,
                         float metresWide);
  sky::Label& Caption(sky::GameObject& parent, const std::string& name, const std::string& text, sky::Vec2 pos,
                      sky::Vec2 size, float fontSize, const sky::Color& c, bool bold = true);
  sky::Image& Picture(sky::GameObject& parent, const std::string& name, sky::Sprite sprite, sky::Vec2 pos,
                      sky::Vec2 size, const sky::Color& c);
};

// A root object at `at` whose front looks towards `faceTo`.
sky::GameObject& Root(sky::World& w, const std::string& name, sky::Vec3 at, sky::Vec3 faceTo);

RebirthController& BuildStation(Props& p, sky::Vec3 at, sky::Vec3 faceTo);
// The panel "RebirthCanvas" (hidden), wired into the station's fields.
sky::GameObject& BuildRebirthPanel(sky::World& w, RebirthController& station);

PortalController& BuildPortal(Props& p, sky::Vec3 at, sky::Vec3 faceTo);

SignController& BuildSummitSign(Props& p, const std::string& towerName, sky::Vec3 at, sky::Vec3 faceTo);
// The gold trophy standing on a roof at `at` (world), under `parent`.
sky::GameObject& BuildTrophy(Props& p, sky::GameObject& parent, sky::Vec3 at);

ClimbingBonusController& BuildShortcut(Props& p, const std::string& name, sky::Vec3 at, sky::Vec3 faceTo);
// The question "ShortcutCanvas" (hidden), wired into the zone's fields.
sky::GameObject& BuildShortcutPanel(sky::World& w, ClimbingBonusController& zone);

}  // namespace scenery
}  // namespace game
