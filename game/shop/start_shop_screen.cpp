/*
 * Builds the start shop and keeps each display model above its own button on any screen shape.
 * BuildStartShop makes the stage, models and camera, then the card with the picture and buttons,
 * and connects them through a StageView, a StartShopStageLayout and the manager. While the screen
 * is shown, the layout measures the buttons each frame, works out how wide the view must be, and
 * moves the models to match. It passes that width on through the StageView's minimum fields, which
 * size the camera too.
 */
#include "game/shop/start_shop_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui.h"
#include "game/shop/shop_stage.h"
#include "game/ui/panel_kit.h"
#include "game/ui/ui_layers.h"

namespace game {
namespace {

using sky::Color;
using sky::Vec2;

const Color kStageSky = Color::Hex(0xCFE8FF);
const Color kBoy = Color::Hex(0x3FA9F5);
const Color kGirl = Color::Hex(0xF27BB5);
constexpr float kPodium = 1.45f;  // across: a little wider than a model's arms

// For UI objects only: the RectTransform must exist, as the result is dereferenced unchecked.
sky::RectTransform& Rt(sky::GameObject& go) { return *go.GetComponent<sky::RectTransform>(); }

// Fills the parent except for the given margins. With the anchors on the parent's corners,
// sizeDelta is the difference from the parent's size, and the position shifts the centre when
// margins differ: a bottom of 20 and a top of 40 make the rect 60 shorter and move it down by 10.
void Stretch(sky::GameObject& go, float left, float right, float bottom, float top) {
  auto& rt = Rt(go);
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.pivot = {0.5f, 0.5f};
  rt.sizeDelta = {-(left + right), -(bottom + top)};
  rt.anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

// A null result is allowed: BuildStageModel then skips the outfit.
const OutfitConfig* Look(const char* name) {
  const OutfitConfig* look = ShippedWardrobe().Look(name);
  if (!look) sky::Log::Warning(std::string("StartShop: the wardrobe has no \"") + name + "\" look; the model keeps a new character's look.");
  return look;
}

}  // namespace

void StartShopStageLayout::LateUpdate() {
  if (!view || !boySpot || !girlSpot || !boyButton || !girlButton) return;
  sky::Camera* cam = view->stageCamera.get();
  auto* picture = view->GetComponent<sky::RectTransform>();
  if (!cam || !cam->orthographic || !picture) return;
  const sky::Rect r = picture->ScreenRect();
  if (r.width < 1 || r.height < 1) return;
  // Where a button's centre is across the picture: −1 its left edge, 1 its right.
  auto across = [&](const sky::RectTransform& button) {
    const float t = (button.ScreenRect().center().x - r.center().x) / (r.width * 0.5f);
    // The limit of 0.9 keeps 1 − |t| at 0.1 or more, so the division for the half width below
    // cannot reach zero.
    return std::clamp(t, -0.9f, 0.9f);
  };
  const float boy = across(*boyButton), girl = across(*girlButton);
  const float aspect = r.width / r.height;
  float halfWidth = minHalfHeight * aspect;
  // A model at t stands |t| × halfWidth from the middle, which leaves (1 − |t|) × halfWidth to the
  // edge. Its podium radius plus the gap must fit in there: with t at 0.5 and a radius of 0.8, the
  // half width is at least 1.6 plus twice the gap.
  for (float t : {boy, girl}) halfWidth = std::max(halfWidth, (podiumRadius + gap) / (1 - std::fabs(t)));
  // The two podiums must not overlap either: their centres are |boy − girl| × halfWidth apart,
  // which has to hold two radii and a gap. The floor of 0.1 bounds the result when the buttons are
  // nearly in line.
  halfWidth = std::max(halfWidth, (2 * podiumRadius + gap) / std::max(std::fabs(boy - girl), 0.1f));
  view->minHalfHeight = minHalfHeight;
  view->minHalfWidth = halfWidth;
  // StageView computes the same size from the two fields above, apart from pixel rounding. Setting
  // it here as well makes the camera fit the models in this frame, whichever component updates
  // first.
  cam->orthographicSize = halfWidth / aspect;
  // The camera looks back along the stage's −z: the picture's right is the stage's −x.
  for (auto [spot, t] : {std::pair{boySpot.get(), boy}, std::pair{girlSpot.get(), girl}}) {
    sky::Vec3 p = spot->transform().localPosition();
    // Only x changes. A button at t = −0.5 with a half width of 2.4 puts its model at x = 1.2, on
    // the picture's left.
    p.x = -t * halfWidth;
    spot->transform().SetLocalPosition(p);
  }
}

StartShop BuildStartShop(sky::World& w, const CityScene& scene, sky::Vec3 stagePosition) {
  kit::PanelKit k(w);
  StartShop out;
  auto& root = w.CreateObject("StartShop");
  out.root = &root;

  // The display models, turned a little towards each other, each above its
  // button (StartShopStageLayout). The cameras look back along −z, so the
  // boy, on +x, is on the left.
  auto& stage = BuildStage(w, &root, "StartShopStage", stagePosition, scene.sun);
  // The x positions of 1.1 and −1.1 are starting values; the layout replaces them once it has a
  // picture to measure.
  StageModel boy = BuildStageModel(w, stage, "BoyModel", {1.1f, 0, 0}, 1, -14, Look("boy"), kPodium);
  StageModel girl = BuildStageModel(w, stage, "GirlModel", {-1.1f, 0, 0}, 1, 14, Look("girl"), kPodium);
  out.boy = boy.root;
  out.girl = girl.root;
  sky::Camera& cam = BuildStageCamera(w, stage, "StartShopCamera", kStageSky, {0, 1.0f, 0}, 8);
  cam.orthographic = true;
  cam.orthographicSize = 1.45f;
  cam.nearClipPlane = 1;
  cam.farClipPlane = 30;
  // In an orthographic view the distance does not change the models' size; 10 units keeps them
  // between the clip planes at 1 and 30.
  cam.transform().SetLocalPosition({0, 0, 10});

  // The screen: a card over the dimmed city, no way out but a choice.
  kit::ModalCard card = kit::BuildModalCard(w, "StartShopCanvas", "Choose your climber", {1500, 900}, ui_layers::kShop,
                                            false);
  // With the card below the root, activating or destroying that one object covers both the stage
  // and the screen.
  card.root->transform().SetParent(&root.transform(), false);
  out.canvas = card.root;
  // Fit the card to the screen on any shape of it.
  Stretch(*card.card, 60, 60, 50, 50);
  if (auto* shadow = card.root->FindChild("CardShadow")) Stretch(*shadow, 40, 40, 20, 40);
  // The card no longer has its fixed width after the stretch, so these pieces are anchored to both
  // sides to span it. A piece that is not found is skipped.
  for (const char* part : {"Header", "HeaderEdge", "Title"})
    if (auto* go = card.card->FindChild(part)) {
      Rt(*go).anchorMin.x = 0;
      Rt(*go).anchorMax.x = 1;
      Rt(*go).sizeDelta.x = 0;
    }

  auto& frame = k.Node("StageFrame", card.card, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // The bottom margin of 230 clears the hint, which is centred at 190 and 40 high and so ends at
  // 210.
  Stretch(frame, 40, 40, 230, card.headerHeight + 24);
  k.Img(frame, kit::kTrack, sky::Sprite::RoundedRect(36));
  auto& view = k.Fill("Stage", &frame, 10);
  k.Img(view, Color::White(), sky::Sprite::Rect());
  auto& stageView = view.AddComponent<StageView>();
  stageView.stageCamera = &cam;
  stageView.width = 1200;
  stageView.height = 700;
  stageView.minHalfHeight = 1.45f;
  stageView.minHalfWidth = 2.4f;  // until the layout below has run

  auto& hint = k.Node("Hint", card.card, {0.5f, 0}, {0.5f, 0.5f}, {0, 190}, {900, 40});
  k.Text(hint, "You can change your look any time in the outfit shop", 28, Color::Hex(0x7A88A6), false);
  // The buttons are anchored at a quarter and three quarters of the card's width, so they move
  // apart on a wider screen and the models follow them.
  auto& boyButton = k.TextButton(card.card, "BoyButton", "Boy", {0.25f, 0}, {0, 96}, {360, 110}, kBoy, 48);
  auto& girlButton = k.TextButton(card.card, "GirlButton", "Girl", {0.75f, 0}, {0, 96}, {360, 110}, kGirl, 48);
  auto& layout = view.AddComponent<StartShopStageLayout>();
  layout.view = &stageView;
  layout.boySpot = boy.spot;
  layout.girlSpot = girl.spot;
  layout.boyButton = boyButton.GetComponent<sky::RectTransform>();
  layout.girlButton = girlButton.GetComponent<sky::RectTransform>();
  // The rim is the widest part, so it sets the radius: (1.45 + 0.15) / 2 = 0.8.
  layout.podiumRadius = (kPodium + kPodiumRim) * 0.5f;
  layout.minHalfHeight = stageView.minHalfHeight;

  auto& manager = root.AddComponent<StartShopManager>();
  manager.playerPartsParent = scene.partsParent;
  manager.boyModelPartsParent = boy.body.parts;
  manager.girlModelPartsParent = girl.body.parts;
  // This is the card and not the root: the manager sits on the root and must outlive the screen,
  // which it destroys first.
  manager.startShopUI = card.root;
  manager.applyManButton = &boyButton;
  manager.applyGirlButton = &girlButton;
  out.manager = &manager;
  root.SetActive(false);  // GameManager shows it on a first launch only
  return out;
}

}  // namespace game
