#include "game/shop/start_shop_screen.h"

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

sky::RectTransform& Rt(sky::GameObject& go) { return *go.GetComponent<sky::RectTransform>(); }

void Stretch(sky::GameObject& go, float left, float right, float bottom, float top) {
  auto& rt = Rt(go);
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.pivot = {0.5f, 0.5f};
  rt.sizeDelta = {-(left + right), -(bottom + top)};
  rt.anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

const OutfitConfig* Look(const char* name) {
  const OutfitConfig* look = ShippedWardrobe().Look(name);
  if (!look) sky::Log::Warning(std::string("StartShop: the wardrobe has no \"") + name + "\" look; the model keeps a new character's look.");
  return look;
}

}  // namespace

StartShop BuildStartShop(sky::World& w, const CityScene& scene, sky::Vec3 stagePosition) {
  kit::PanelKit k(w);
  StartShop out;
  auto& root = w.CreateObject("StartShop");
  out.root = &root;

  // The display models, turned a little towards each other.
  // The cameras look back along −z, so the boy, on +x, is on the left.
  auto& stage = BuildStage(w, &root, "StartShopStage", stagePosition, scene.sun);
  StageModel boy = BuildStageModel(w, stage, "BoyModel", {0.95f, 0, 0}, 1, -14, Look("boy"));
  StageModel girl = BuildStageModel(w, stage, "GirlModel", {-0.95f, 0, 0}, 1, 14, Look("girl"));
  out.boy = boy.root;
  out.girl = girl.root;
  sky::Camera& cam = BuildStageCamera(w, stage, "StartShopCamera", kStageSky, {0, 1.0f, 0}, 8);
  cam.orthographic = true;
  cam.orthographicSize = 1.45f;
  cam.nearClipPlane = 1;
  cam.farClipPlane = 30;
  cam.transform().SetLocalPosition({0, 0, 10});

  // The screen: a card over the dimmed city, no way out but a choice.
  kit::ModalCard card = kit::BuildModalCard(w, "StartShopCanvas", "Choose your climber", {1500, 900}, ui_layers::kShop,
                                            false);
  card.root->transform().SetParent(&root.transform(), false);
  out.canvas = card.root;
  // Fit the card to the screen on any shape of it.
  Stretch(*card.card, 60, 60, 50, 50);
  if (auto* shadow = card.root->FindChild("CardShadow")) Stretch(*shadow, 40, 40, 20, 40);
  for (const char* part : {"Header", "HeaderEdge", "Title"})
    if (auto* go = card.card->FindChild(part)) {
      Rt(*go).anchorMin.x = 0;
      Rt(*go).anchorMax.x = 1;
      Rt(*go).sizeDelta.x = 0;
    }

  auto& frame = k.Node("StageFrame", card.card, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Stretch(frame, 40, 40, 230, card.headerHeight + 24);
  k.Img(frame, kit::kTrack, sky::Sprite::RoundedRect(36));
  auto& view = k.Fill("Stage", &frame, 10);
  k.Img(view, Color::White(), sky::Sprite::Rect());
  auto& stageView = view.AddComponent<StageView>();
  stageView.stageCamera = &cam;
  stageView.width = 1200;
  stageView.height = 700;
  stageView.minHalfHeight = 1.45f;
  stageView.minHalfWidth = 2.15f;  // both models in frame when the screen is upright

  auto& hint = k.Node("Hint", card.card, {0.5f, 0}, {0.5f, 0.5f}, {0, 190}, {900, 40});
  k.Text(hint, "You can change your look any time in the outfit shop", 28, Color::Hex(0x7A88A6), false);
  auto& boyButton = k.TextButton(card.card, "BoyButton", "Boy", {0.25f, 0}, {0, 96}, {360, 110}, kBoy, 48);
  auto& girlButton = k.TextButton(card.card, "GirlButton", "Girl", {0.75f, 0}, {0, 96}, {360, 110}, kGirl, 48);

  auto& manager = root.AddComponent<StartShopManager>();
  manager.playerPartsParent = scene.partsParent;
  manager.boyModelPartsParent = boy.body.parts;
  manager.girlModelPartsParent = girl.body.parts;
  manager.startShopUI = card.root;
  manager.applyManButton = &boyButton;
  manager.applyGirlButton = &girlButton;
  out.manager = &manager;
  root.SetActive(false);  // GameManager shows it on a first launch only
  return out;
}

}  // namespace game
