/*
 * Takes a still picture of each catalogue pet with a camera that runs briefly and then stops.
 * BuildPetPictures lays out a set, a camera and a texture per pet in one loop, so the studio's two
 * lists share the catalogue's index. LateUpdate then counts frames and switches the cameras off,
 * leaving the textures for use elsewhere.
 */
#include "game/pets/pet_pictures.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/layers.h"
#include "engine/render/render_texture.h"

namespace game {
namespace {

const sky::Vec3 kStudio{0, -400, 0};
constexpr float kSpacing = 8;

}  // namespace

void PetPictureStudio::LateUpdate() {
  // With framesToRender at 3, the first two calls return at the next line, the third switches the
  // cameras off, and later calls stop here.
  if (frames_ >= framesToRender) return;
  if (++frames_ < framesToRender) return;
  // The pictures are in their textures: the cameras and the sets can rest.
  for (auto& cam : cameras)
    if (cam) cam->gameObject().SetActive(false);
}

void PetPictureStudio::OnDestroy(bool) {
  pictures.clear();
}

PetPictureStudio& BuildPetPictures(sky::World& w, const std::vector<PetDef>& catalogue) {
  auto& root = w.CreateObject("PetPictureStudio");
  root.transform().SetPosition(kStudio);
  auto& studio = root.AddComponent<PetPictureStudio>();
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const PetDef& def = catalogue[i];
    auto& set = w.CreateObject(def.name + "Set", &root);
    // The sets share one layer, so it is this spacing, not the culling mask, that keeps a
    // neighbour out of the picture.
    set.transform().SetLocalPosition({kSpacing * static_cast<float>(i), 0, 0});
    auto& holder = w.CreateObject("Pose", &set);
    holder.SetLayer(kPetStudioLayer);
    holder.transform().SetLocalRotation(sky::Euler(0, 28, 0));  // a three-quarter view
    BuildPetModel(w, holder, def, kPetStudioLayer);
    // Frame the model by its bounds.
    sky::Bounds b;
    bool any = false;
    for (auto* r : holder.GetComponentsInChildren<sky::MeshRenderer>(true)) {
      r->castShadows = false;
      sky::Bounds rb;
      if (!r->WorldBounds(rb)) continue;
      if (!any) b = rb;
      else b.Encapsulate(rb);
      any = true;
    }
    // A model without bounds still gets a camera, aimed at the set's origin with a radius of 0.6.
    const sky::Vec3 centre = any ? b.center : set.transform().position();
    const float radius = any ? std::max(0.3f, glm::length(b.extents)) : 0.6f;
    const float fov = 30;
    // Half the bounds' diagonal has to fit in half of the 30 degree view: a radius of 0.6 gives
    // 0.6 / tan(15 degrees) x 1.05, about 2.35 units.
    const float distance = radius / std::tan(glm::radians(fov * 0.5f)) * 1.05f;
    const sky::Vec3 dir = glm::normalize(sky::Vec3(0, 0.35f, 1));
    auto& camObj = w.CreateObject("Camera", &set);
    camObj.transform().SetPosition(centre + dir * distance);
    camObj.transform().SetRotation(sky::LookRotation(-dir));
    auto& cam = camObj.AddComponent<sky::Camera>();
    cam.fieldOfView = fov;
    cam.nearClipPlane = 0.05f;
    cam.farClipPlane = distance * 3;
    cam.clearFlags = sky::Camera::Clear::SolidColor;
    cam.backgroundColor = sky::Color(0, 0, 0, 0);
    cam.cullingMask = sky::MaskOf(kPetStudioLayer);
    cam.targetTexture = sky::RenderTexture::Create(kPetPictureSize, kPetPictureSize);
    studio.cameras.emplace_back(&cam);
    studio.pictures.push_back(cam.targetTexture);
  }
  return studio;
}

}  // namespace game
