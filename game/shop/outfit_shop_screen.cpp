/*
 * Builds the outfit shop: a preview body on its own stage, a modal card that shows it next to a
 * nickname field and category tiles, and the managers that connect them. BuildOutfitShop works in
 * dependency order, because later parts store pointers to earlier ones: the player's components,
 * the stage and camera, the card, the tiles with their panels, and last the ShopManager. After
 * that, ShopCategoryTile keeps its counter in step with the preview's active items, and
 * ShopCardLayout places the two halves of the card whenever the screen's orientation changes.
 */
#include "game/shop/outfit_shop_screen.h"

#include <string>

#include "engine/core/transform.h"
#include "engine/render/screen.h"
#include "engine/ui/ui.h"
#include "game/shop/player_outfit.h"
#include "game/shop/shop_item_manager.h"
#include "game/shop/shop_player_name_changer.h"
#include "game/ui/panel_kit.h"
#include "game/ui/ui_layers.h"

namespace game {
namespace {

using sky::Color;
using sky::Vec2;

const Color kTile = Color::White();
const Color kStageSky = Color::Hex(0xCFE8FF);
const Color kMuted = Color::Hex(0x7A88A6);

// The object must already have a RectTransform; the pointer is dereferenced without a null check.
sky::RectTransform& Rt(sky::GameObject& go) { return *go.GetComponent<sky::RectTransform>(); }

// Anchored to a fraction of the parent with insets (left, right, bottom, top).
void Span(sky::GameObject& go, Vec2 min, Vec2 max, float left, float right, float bottom, float top) {
  auto& rt = Rt(go);
  rt.anchorMin = min;
  rt.anchorMax = max;
  rt.pivot = {0.5f, 0.5f};
  // With separate anchors, sizeDelta is added to the anchored span, so insets count as negative
  // size, and the centre moves by half their difference. Left 40 and right 16 give a width change
  // of -56 and a shift of +12: the left edge moves in by 28 + 12 = 40, the right edge by 28 - 12 =
  // 16.
  rt.sizeDelta = {-(left + right), -(bottom + top)};
  rt.anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

// The modal card stretched over the screen, `inset` units from its edges.
void StretchCard(const kit::ModalCard& m, float inset) {
  auto stretchX = [](sky::GameObject* go) {
    if (!go) return;
    auto& rt = Rt(*go);
    rt.anchorMin.x = 0;
    rt.anchorMax.x = 1;
    rt.sizeDelta.x = 0;
  };
  Span(*m.card, {0, 0}, {1, 1}, inset, inset, inset, inset);
  // Smaller insets than the card's make the shadow stick out: 20 units at the sides, 30 below and
  // only 10 above, so it appears to fall downwards.
  if (auto* shadow = m.root->FindChild("CardShadow")) Span(*shadow, {0, 0}, {1, 1}, inset - 20, inset - 20, inset - 30, inset - 10);
  stretchX(m.card->FindChild("Header"));
  stretchX(m.card->FindChild("HeaderEdge"));
  if (auto* title = m.card->FindChild("Title")) {
    stretchX(title);
    // Overrides the zero that stretchX has just set, so the title stays 240 units narrower than
    // the card.
    Rt(*title).sizeDelta.x = -240;
  }
}

// A round button with a white glyph.
sky::Button& RoundButton(kit::PanelKit& k, sky::GameObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                         float size, Color c, sky::Shape glyph, float glyphRotation = 0) {
  // 8 units larger and 4 lower than the button: the top edges coincide and the shadow shows 8
  // units below.
  auto& shadow = k.Node(name + "Shadow", parent, anchor, {0.5f, 0.5f}, pos + Vec2(0, -4), Vec2(size + 8));
  k.Img(shadow, kit::kPanelShadow, sky::Sprite::Of(sky::Shape::SoftCircle));
  auto& go = k.Node(name, parent, anchor, {0.5f, 0.5f}, pos, Vec2(size));
  k.Img(go, c, sky::Sprite::Of(sky::Shape::Circle), true);
  auto& g = k.Node("Glyph", &go, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, Vec2(size * 0.46f));
  Rt(g).localRotationZ = glyphRotation;
  // Shape::None selects the minus sign: a button of size 80 gets a bar of 33.6 by 8.8 with rounded
  // corners instead of a square glyph.
  if (glyph == sky::Shape::None)
    Rt(g).sizeDelta = {size * 0.42f, size * 0.11f};  // a minus bar
  k.Img(g, Color::White(), glyph == sky::Shape::None ? sky::Sprite::RoundedRect(4) : sky::Sprite::Of(glyph));
  return go.AddComponent<sky::Button>();
}

}  // namespace

// Shows the position of the first active item, counted from 1: with the third of five active the
// label reads "3 of 5", and with none active "none". Null entries in the list are skipped but
// still count towards the total.
void ShopCategoryTile::Update() {
  if (!panel || !count) return;
  // What the preview wears (its look is copied in on opening, so the panel's
  // own index only follows its buttons).
  int n = static_cast<int>(panel->itemsList.size()), i = -1;
  for (int k = 0; k < n && i < 0; ++k)
    if (panel->itemsList[static_cast<std::size_t>(k)] && panel->itemsList[static_cast<std::size_t>(k)]->activeSelf()) i = k;
  std::string text = i < 0 ? "none" : std::to_string(i + 1) + " of " + std::to_string(n);
  // Update runs every frame, so the label is touched only when its text really changes.
  if (count->text() != text) count->SetText(text);
}

void ShopCardLayout::LateUpdate() {
  int portrait = sky::Screen::height() > sky::Screen::width() ? 1 : 0;
  // Returning before portrait_ is stored matters when an area is still unset: the layout is then
  // tried again on the next frame. A square screen counts as landscape.
  if (portrait == portrait_ || !preview || !side) return;
  portrait_ = portrait;
  const float top = headerHeight + 24;
  if (portrait) {
    // Portrait puts the preview in the upper half and the controls in the lower, with 12 + 12 = 24
    // units between them. Landscape splits the width 40 to 60 with a gap of 16 + 16 = 32, and both
    // areas then need the top inset that clears the header.
    Span(preview->gameObject(), {0, 0.5f}, {1, 1}, 36, 36, 12, top);
    Span(side->gameObject(), {0, 0}, {1, 0.5f}, 36, 36, 36, 12);
  } else {
    Span(preview->gameObject(), {0, 0}, {0.4f, 1}, 40, 16, 40, top);
    Span(side->gameObject(), {0.4f, 0}, {1, 1}, 16, 40, 40, top);
  }
}

OutfitShop BuildOutfitShop(sky::World& w, const CityScene& scene, sky::Vec3 stagePosition) {
  kit::PanelKit k(w);
  OutfitShop out;

  // The player's side of the outfit model.
  auto& playerOutfit = scene.player->AddComponent<PlayerOutfit>();
  playerOutfit.partsParent = scene.partsParent;
  auto& playerApply = scene.player->AddComponent<ShopPlayerInventoryApply>();
  playerApply.partsParent = scene.partsParent;

  // The preview model on its stage, and the camera that frames it.
  auto& stage = BuildStage(w, nullptr, "OutfitShopStage", stagePosition, scene.sun);
  StageModel preview = BuildStageModel(w, stage, "PreviewModel", {0, -2.6f, 0}, 3.6f, 0, nullptr);
  out.previewModel = preview.root;
  out.previewParts = preview.body.parts;
  // The preview carries the same outfit component as the player, pointed at its own parts, so both
  // looks can be read and applied in the same way.
  auto& previewOutfit = preview.root->AddComponent<PlayerOutfit>();
  previewOutfit.partsParent = preview.body.parts;
  auto& inventory = preview.root->AddComponent<ShopPlayerInventory>();
  inventory.partsParent = preview.body.parts;
  // Links the preview's inventory to the player's apply component, which is why that one is
  // created first.
  inventory.targetApplyScript = &playerApply;
  // A little from above, so the podium reads as a disc. The camera's resting
  // placement (1.15 up, 199.2 deep) is in rig units of 1/20 world unit: at
  // rest it stands 10 units in front of the model, its view centred 1.15 up.
  sky::Camera& cam = BuildStageCamera(w, stage, "ShopCamera", kStageSky, {0, 1.15f * 0.95f, 0}, 7, 0.05f);
  cam.gameObject().AddComponent<sky::RectTransform>();
  // With the camera resting 10 units from the model, planes at 4 and 16 keep 6 units of depth in
  // front of it and 6 behind.
  cam.nearClipPlane = 4;
  cam.farClipPlane = 16;
  out.camera = &cam.gameObject().AddComponent<ShopCameraInventoryController>();
  // Start at rest, so the first transition has nowhere to go.
  cam.gameObject().transform().SetLocalPosition({0, out.camera->defaultPosY, out.camera->defaultPosZ});
  cam.gameObject().GetComponent<sky::RectTransform>()->anchoredPosition = {0, out.camera->defaultPosY};
  cam.orthographic = true;
  cam.orthographicSize = out.camera->defaultSize;

  // The screen.
  kit::ModalCard card = kit::BuildModalCard(w, "OutfitShopCanvas", "Outfits", {1600, 900}, ui_layers::kShop);
  // Replaces the fixed 1600 by 900 of the card with the size of its parent less 40 units on each
  // side.
  StretchCard(card, 40);
  out.canvas = card.root;

  // The position and size given to these two areas are placeholders; ShopCardLayout sets the real
  // ones in its first LateUpdate.
  auto& previewArea = k.Node("Preview", card.card, {0, 0}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  auto& sideArea = k.Node("Side", card.card, {0, 0}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  auto& layout = card.card->AddComponent<ShopCardLayout>();
  layout.preview = &Rt(previewArea);
  layout.side = &Rt(sideArea);
  layout.headerHeight = card.headerHeight;

  auto& frame = k.Fill("Frame", &previewArea);
  k.Img(frame, kit::kTrack, sky::Sprite::RoundedRect(36));
  auto& view = k.Fill("View", &previewArea, 10);
  k.Img(view, Color::White(), sky::Sprite::Rect());
  auto& stageView = view.AddComponent<StageView>();
  stageView.stageCamera = &cam;
  stageView.width = 640;
  stageView.height = 800;
  auto& rotator = preview.root->AddComponent<ModelButtonRotator>();
  // Both buttons use the same chevron; the left one is turned by 180 degrees to point the other
  // way.
  rotator.rotateLeftButton =
      &RoundButton(k, &previewArea, "RotateLeftButton", {0, 0}, {90, 90}, 110, kit::kSky, sky::Shape::Chevron, 180);
  rotator.rotateRightButton =
      &RoundButton(k, &previewArea, "RotateRightButton", {1, 0}, {-90, 90}, 110, kit::kSky, sky::Shape::Chevron);
  // Over the left turn button, clear of the model (its hat reaches the top of the view).
  auto& hint = k.Node("Hint", &previewArea, {0, 0}, {0.5f, 0.5f}, {90, 162}, {220, 40});
  k.Text(hint, "hold to turn", 24, kMuted, false);

  // The nickname row.
  auto& nameRow = k.Node("NameRow", &sideArea, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Both vertical anchors lie on the top edge, so the height comes from the negative bottom inset
  // alone: sizeDelta.y is 104 and the centre sits 52 below the edge.
  Span(nameRow, {0, 1}, {1, 1}, 0, 0, -104, 0);  // 104 high along the top edge
  auto& nameCap = k.Node("Caption", &nameRow, {0, 0.5f}, {0, 0.5f}, {10, 0}, {170, 80});
  k.Text(nameCap, "Name", 38, kit::kInk, true, sky::TextAlign::MiddleLeft);
  auto& fieldBg = k.Node("NameInput", &nameRow, {0, 0.5f}, {0, 0.5f}, {180, 0}, {0, 88});
  // The left inset starts the field where the caption ends (10 + 170 = 180). The right one leaves
  // 16 units before the edit button, whose left edge is 50 + 44 = 94 from the right.
  Span(fieldBg, {0, 0}, {1, 1}, 180, 110, 8, 8);
  k.Img(fieldBg, kTile, sky::Sprite::RoundedRect(24), true);
  auto& outline = k.Fill("Outline", &fieldBg);
  k.Img(outline, kit::kTrack, sky::Sprite::RoundedRectOutline(24, 4));
  auto& fieldText = k.Fill("Text", &fieldBg, 24);
  auto& fieldLabel = k.Text(fieldText, "", 40, kit::kInk, true, sky::TextAlign::MiddleLeft, true);
  auto& placeholder = k.Fill("Placeholder", &fieldBg, 24);
  k.Text(placeholder, "Your name", 40, kMuted, false, sky::TextAlign::MiddleLeft, true);
  auto& field = fieldBg.AddComponent<sky::InputField>();
  field.textComponent = &fieldLabel;
  field.placeholder = placeholder.GetComponent<sky::Label>();
  field.characterLimit = static_cast<int>(kMaxNicknameLength);
  auto& edit = k.Node("EditButton", &nameRow, {1, 0.5f}, {0.5f, 0.5f}, {-50, 0}, {88, 88});
  auto& editImage = k.Img(edit, kit::kSky, sky::Sprite::Of(sky::Shape::Circle), true);
  auto& pencil = k.Node("Glyph", &edit, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {44, 12});
  Rt(pencil).localRotationZ = 45;
  k.Img(pencil, Color::White(), sky::Sprite::RoundedRect(5));
  edit.AddComponent<sky::Button>();
  auto& names = fieldBg.AddComponent<ShopPlayerNameChanger>();
  names.nameInputField = &field;
  names.nameImage = &editImage;

  // The category tiles: two columns, head to toe.
  auto& grid = k.Node("Categories", &sideArea, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // The top inset clears the 104 high name row by 20 units; the bottom one keeps a strip free for
  // the buy button.
  Span(grid, {0, 0}, {1, 1}, 0, 0, 150, 124);
  // The managers live outside the card's hierarchy: the shop's own object, with one panel object
  // per category below it.
  auto& managers = w.CreateObject("OutfitShop");
  auto& panels = w.CreateObject("Panels", &managers);
  // Two columns of five rows hold ten tiles. An eleventh would get row 5 and anchors from -0.2 to
  // 0, below the grid.
  const int rows = 5;
  int index = 0;
  for (const CategoryTileDef& def : kCategoryTiles) {
    sky::GameObject* category = preview.body.parts->FindChild(def.category);
    // Skipped before index advances, so a category the body lacks leaves no hole in the grid.
    if (!category) continue;
    int col = index % 2, row = index / 2;
    ++index;
    auto& tile = k.Node(def.category, &grid, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Anchors count from the bottom, hence the 1 - row. Index 3 is column 1, row 1: x from 0.5 to
    // 1, y from 0.6 to 0.8. The inner insets of 10 make a gap of 20 between the columns.
    Span(tile, {col * 0.5f, 1 - (row + 1) / float(rows)}, {(col + 1) * 0.5f, 1 - row / float(rows)},
         col ? 10 : 0, col ? 0 : 10, 8, 8);
    k.Img(tile, kTile, sky::Sprite::RoundedRect(28));
    auto& caption = k.Node("Name", &tile, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 14}, {240, 50});
    k.Text(caption, def.caption, 36, kit::kInk);
    auto& count = k.Node("Count", &tile, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -24}, {240, 36});
    auto& countLabel = k.Text(count, "", 26, kMuted, false);
    auto& minus = RoundButton(k, &tile, "Minus", {0, 0.5f}, {56, 0}, 80, kit::kSky, sky::Shape::None);
    auto& plus = RoundButton(k, &tile, "Plus", {1, 0.5f}, {-56, 0}, 80, kit::kSky, sky::Shape::Plus);
    auto& panel = w.CreateObject(def.category, &panels).AddComponent<ShopItemManager>();
    panel.playerTransform = scene.player;
    // The panel gets the preview's category object, not the player's, so its items are those of
    // the preview.
    panel.itemsParent = category;
    panel.buttonPlus = &plus;
    panel.buttonMinus = &minus;
    auto& shows = tile.AddComponent<ShopCategoryTile>();
    // The tile's Update does nothing until both the panel and the label are set.
    shows.panel = &panel;
    shows.count = &countLabel;
  }

  // Confirm: one rewarded advertisement.
  auto& buy = k.TextButton(&sideArea, "BuyButton", "Wear this look", {0.5f, 0}, {0, 64}, {600, 110}, kit::kLeaf, 42);
  auto& badge = k.Node("AdBadge", &buy.gameObject(), {0, 0.5f}, {0.5f, 0.5f}, {62, 0}, {70, 70});
  k.Img(badge, Color(1, 1, 1, 0.25f), sky::Sprite::Of(sky::Shape::Circle));
  auto& play = k.Node("Glyph", &badge, {0.5f, 0.5f}, {0.5f, 0.5f}, {4, 0}, {34, 34});
  Rt(play).localRotationZ = -90;
  k.Img(play, Color::White(), sky::Sprite::Of(sky::Shape::Triangle));
  // Insets of 90 and 20 move the centre of the caption 35 units to the right, away from the badge
  // on the left.
  if (auto* text = buy.gameObject().FindChild("Text")) Span(*text, {0, 0}, {1, 1}, 90, 20, 0, 0);

  // Added last, because it refers to the card, the button, the inventory, the name field and both
  // outfits built above.
  auto& shop = managers.AddComponent<ShopManager>();
  shop.shopCanvas = card.root;
  shop.exitShopButton = card.closeButton;
  shop.buyButton = &buy;
  shop.shopPlayerInventory = &inventory;
  shop.shopPlayerNameChanger = &names;
  shop.playerOutfit = &playerOutfit;
  shop.shopPlayerOutfit = &previewOutfit;
  out.manager = &shop;
  return out;
}

}  // namespace game
