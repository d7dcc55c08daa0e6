#pragma once
// The pets' pictures for cards and the reveal, rendered from their models:
// a studio far below the city holds one copy of each pet's model on its own
// layer (kPetStudioLayer) with a camera drawing it into a 256 x 256 render
// texture (transparent background, three-quarter view). The cameras draw for
// the first two frames that are rendered, then switch off; the textures keep
// the pictures. Runs without a renderer too: the textures exist, nothing is drawn.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "game/pets/pet_catalogue.h"

namespace game {

constexpr int kPetStudioLayer = 20;
constexpr int kPetPictureSize = 256;

class PetPictureStudio : public sky::Component {
 public:
  int framesToRender = 3;
  std::vector<sky::Ref<sky::Camera>> cameras;
  std::vector<sky::RenderTextureHandle> pictures;  // catalogue order; shared with the cameras

  void LateUpdate() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  int frames_ = 0;
};

// Builds the studio; returns its component (pictures[i] is pet i's picture).
PetPictureStudio& BuildPetPictures(sky::World& world, const std::vector<PetDef>& catalogue);

}  // namespace game
