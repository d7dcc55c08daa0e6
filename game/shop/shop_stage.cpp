/*
 * Builds a stage with its models and camera, and keeps the filmed picture matched to the UI image
 * that shows it. BuildStage comes first, because models and cameras are created below the object
 * it returns. The camera then goes to a StageView, whose Awake creates the texture and makes it
 * both the image's source and the camera's target. From then on LateUpdate adjusts the texture and
 * the camera's size to the layout.
 */
#include "game/shop/shop_stage.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "game/core/character_animator.h"

namespace game {
namespace {

std::shared_ptr<sky::Material> Lit(const sky::Color& c) {
  auto m = sky::Material::Create(sky::ShaderKind::Lit);
  m->SetColor("_Color", c);
  return m;
}

void Block(sky::World& w, sky::GameObject& parent, const std::string& name, sky::PrimitiveType shape,
           sky::Vec3 local, sky::Vec3 scale, const sky::Color& c) {
  auto& go = w.CreateObject(name, &parent);
  go.SetLayer(kStageLayer);
  go.transform().SetLocalPosition(local);
  go.transform().SetLocalScale(scale);
  auto& r = go.AddComponent<sky::MeshRenderer>();
  r.mesh = sky::Mesh::Primitive(shape);
  r.sharedMaterial = Lit(c);
  r.castShadows = false;
}

}  // namespace

void StageView::Awake() {
  texture_ = sky::RenderTexture::Create(width, height);
  if (auto* img = gameObject().GetComponent<sky::Image>()) img->renderTexture = texture_.ref();
  // This is where the camera receives its target, so stageCamera has to be assigned before Awake
  // runs.
  if (stageCamera) stageCamera->targetTexture = texture_;
}

void StageView::OnEnable() {
  if (stageCamera) stageCamera->SetEnabled(true);
}

void StageView::OnDisable() {
  if (stageCamera) stageCamera->SetEnabled(false);
}

void StageView::LateUpdate() {
  if (!texture_) return;
  auto* rt = gameObject().GetComponent<sky::RectTransform>();
  if (rt) {
    sky::Rect r = rt->ScreenRect();
    // Adding 0.5 rounds to the nearest pixel, and the clamp bounds the texture: a width of 800.6
    // gives 801, one of 3000 gives 2048.
    int w = std::clamp(static_cast<int>(r.width + 0.5f), 16, 2048);
    int h = std::clamp(static_cast<int>(r.height + 0.5f), 16, 2048);
    // A rect under one pixel has no usable layout yet; without this test the clamp would shrink
    // the texture to 16 pixels. The texture is resized when the rounded size differs, not every
    // frame.
    if (r.width >= 1 && r.height >= 1 && (w != width || h != height)) {
      width = w;
      height = h;
      sky::RenderTexture::Resize(texture_, w, h);
    }
  }
  if (stageCamera && stageCamera->orthographic && minHalfHeight > 0) {
    float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    // The orthographic size is half the view's height, so a half width is divided by the aspect to
    // compare the two. With minimums of 1.45 high and 2.4 wide, an aspect of 2 needs 1.2 and keeps
    // 1.45, while an aspect of 0.8 raises the size to 3.
    stageCamera->orthographicSize = std::max(minHalfHeight, minHalfWidth / std::max(aspect, 0.01f));
  }
}

void StageView::OnDestroy(bool) {
  texture_.Reset();
}

sky::GameObject& BuildStage(sky::World& w, sky::GameObject* parent, const std::string& name, sky::Vec3 position,
                            const sky::GameObject* sun) {
  auto& stage = w.CreateObject(name, parent);
  stage.transform().SetPosition(position);
  if (sun) {
    sky::Vec3 towards = -sun->transform().forward();
    // Only the horizontal direction counts, so the stage stays upright. A sun straight overhead
    // gives no heading, and the stage then keeps its rotation.
    if (std::fabs(towards.x) + std::fabs(towards.z) > 1e-3f)
      stage.transform().SetRotation(sky::Euler(0, std::atan2(towards.x, towards.z) * sky::kRad2Deg, 0));
  }
  return stage;
}

StageModel BuildStageModel(sky::World& w, sky::GameObject& stage, const std::string& name, sky::Vec3 local,
                           float scale, float yaw, const OutfitConfig* look, float podium) {
  auto& spot = w.CreateObject(name + "Spot", &stage);
  spot.transform().SetLocalPosition(local);
  spot.transform().SetLocalScale(sky::Vec3(scale));
  // The podium: a soft disc with a darker rim under the feet.
  const float rim = podium + kPodiumRim;
  Block(w, spot, "Podium", sky::PrimitiveType::Cylinder, {0, -0.06f, 0}, {podium, 0.06f, podium},
        sky::Color::Hex(0xFFFFFF));
  // The rim is wider and its centre lower than the disc's, so it shows as a ring around it: a
  // podium of 1.45 has a rim of 1.6.
  Block(w, spot, "PodiumRim", sky::PrimitiveType::Cylinder, {0, -0.1f, 0}, {rim, 0.05f, rim},
        sky::Color::Hex(0xB9CCE4));

  StageModel m;
  m.spot = &spot;
  m.root = &w.CreateObject(name, &spot);
  m.root->SetLayer(kStageLayer);
  m.root->transform().SetLocalRotation(sky::Euler(0, yaw, 0));
  m.body = BuildCharacterModel(w, *m.root, ShippedWardrobe(), kStageLayer);
  // The outfit goes on after the body is built, since it works on the parts that
  // BuildCharacterModel returns.
  if (look) ApplyOutfit(*look, *m.body.parts);
  auto& anim = m.root->AddComponent<CharacterAnimator>();
  anim.model = &m.body.model->transform();
  return m;
}

sky::Camera& BuildStageCamera(sky::World& w, sky::GameObject& stage, const std::string& name,
                              sky::Color background, sky::Vec3 pivot, float pitch, float rigScale) {
  auto& rig = w.CreateObject(name + "Rig", &stage);
  rig.transform().SetLocalPosition(pivot);
  // The tilt turns about the pivot and carries the camera with it: at 8 degrees, a camera 10 units
  // out stands about 1.4 above the pivot and still looks at it.
  rig.transform().SetLocalRotation(sky::Euler(-pitch, 0, 0));
  rig.transform().SetLocalScale(sky::Vec3(rigScale));
  auto& go = w.CreateObject(name, &rig);
  go.transform().SetLocalRotation(sky::Euler(0, 180, 0));
  auto& cam = go.AddComponent<sky::Camera>();
  cam.clearFlags = sky::Camera::Clear::SolidColor;
  cam.backgroundColor = background;
  cam.cullingMask = sky::MaskOf(kStageLayer);
  cam.SetEnabled(false);  // on while its view is shown
  return cam;
}

}  // namespace game
