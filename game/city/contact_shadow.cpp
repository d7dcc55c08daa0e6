/*
 * Keeps a dark disc under an airborne character: the builder creates it hidden and wires it to the
 * player, and LateUpdate then decides afresh each time whether and where it shows.
 */
#include "game/city/contact_shadow.h"

#include <algorithm>

#include "game/core/player_controller.h"

namespace game {

void ContactShadow::LateUpdate() {
  auto* disc = gameObject().GetComponent<sky::MeshRenderer>();
  shown_ = false;
  if (target && controller && !controller->isGrounded) {
    const sky::Vec3 feet = target->position();
    sky::RaycastHit hit;
    if (sky::Physics::Raycast(feet + sky::Vec3(0, 0.3f, 0), {0, -1, 0}, hit, maxDistance, groundMask)) {
      // The ray can hit a surface slightly above the feet, hence the clamp at 0. While the disc is
      // hidden this keeps the last hit's value.
      heightAbove_ = std::max(0.0f, feet.y - hit.point.y);
      // With the defaults, 12.5 units up gives t = 0.5 and d = 0.85; a fadeHeight of 0 avoids the
      // division and uses farSize.
      const float t = fadeHeight > 0 ? std::min(heightAbove_ / fadeHeight, 1.0f) : 1.0f;
      const float d = size + t * (farSize - size);
      transform().SetPosition(hit.point + sky::Vec3(0, lift, 0));
      transform().SetLocalScale({d, 0.01f, d});
      shown_ = true;
    }
  }
  if (disc && disc->enabled() != shown_) disc->SetEnabled(shown_);
}

ContactShadow& BuildContactShadow(sky::World& world, sky::GameObject& player, sky::LayerMask groundMask) {
  auto& go = world.CreateObject("PlayerContactShadow");
  auto& r = go.AddComponent<sky::MeshRenderer>();
  r.mesh = sky::Mesh::Primitive(sky::PrimitiveType::Cylinder);
  auto m = sky::Material::Create(sky::ShaderKind::Transparent);
  m->SetColor("_Color", sky::Color(0.04f, 0.05f, 0.12f, 0.45f));
  r.sharedMaterial = m;
  r.castShadows = false;
  r.receiveShadows = false;
  // Hidden until a LateUpdate finds ground below an airborne player.
  r.SetEnabled(false);
  auto& s = go.AddComponent<ContactShadow>();
  s.target = &player.transform();
  s.controller = player.GetComponent<PlayerController>();
  s.groundMask = groundMask;
  return s;
}

}  // namespace game
