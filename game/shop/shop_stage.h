#pragma once
// The shops' little photo studios: dressed character models standing on a
// podium far below the city, each stage filmed by its own camera into a
// render texture that a UI image shows. Stage objects live on their own
// layer (kStageLayer) and the stage cameras draw only that layer, so neither
// the city nor the player shows up in a shop, and the shops' models never
// show in the city (they stand under its ground).
//
// StageView (on the UI image) owns the render texture: it makes it when it
// wakes, switches its camera on while the image is shown and off while it is
// hidden (a closed shop costs no rendering), and lets go of it when destroyed
// (its camera shares the texture, so it goes with the last of the two).
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/ui/components.h"
#include "game/shop/character_model.h"

namespace game {

inline constexpr int kStageLayer = 13;

// The texture follows the image's size on screen (so nothing is stretched
// and the picture stays sharp in either orientation); with `minHalfWidth` set,
// an orthographic camera widens its view so that much stays in frame.
class StageView : public sky::Component {
 public:
  sky::Ref<sky::Camera> stageCamera;
  int width = 512, height = 512;  // pixels of the render texture until the first layout
  float minHalfHeight = 0;        // world units; 0: the camera's size is left alone
  float minHalfWidth = 0;

  int texture() const { return texture_.id(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  sky::RenderTextureHandle texture_;
};

struct StageModel {
  sky::GameObject* spot = nullptr;   // the podium with the model on it: move this one
  sky::GameObject* root = nullptr;   // turn this one
  CharacterModel body;
};

// A stage root at `position`, turned so that its +z faces the sun (`sun` may
// be null): models face +z and cameras look back along −z, so the faces are lit.
sky::GameObject& BuildStage(sky::World& world, sky::GameObject* parent, const std::string& name, sky::Vec3 position,
                            const sky::GameObject* sun);

// A character on a podium at `local` (stage space), facing the stage's +z
// turned by `yaw` degrees, scaled by `scale`, wearing `look` (the wardrobe's
// new-character look when null), breathing and looking around in its idle.
// The podium is `podium` units across (before `scale`), its rim kPodiumRim more.
inline constexpr float kPodiumRim = 0.15f;
StageModel BuildStageModel(sky::World& world, sky::GameObject& stage, const std::string& name, sky::Vec3 local,
                           float scale, float yaw, const OutfitConfig* look, float podium = 1.9f);

// A camera on the stage layer that draws into a StageView's texture, below
// a rig at `pivot` (stage space) tilted `pitch` degrees down: the camera's
// own local position is in the rig's space (on its +z side, `rigScale` world
// units per local unit), and it looks back along the rig's −z. The scene's
// distance fog counts from the camera, so a stage camera stays close.
sky::Camera& BuildStageCamera(sky::World& world, sky::GameObject& stage, const std::string& name,
                              sky::Color background, sky::Vec3 pivot, float pitch, float rigScale = 1);

}  // namespace game
