/*
 * Builds the pets' user interface in code: the egg shop screen with its reveal panel, the list of
 * owned pets, the pet shop and the HUD button. The screen builders create their elements through B
 * and write references to them into the shop or manager they are given, which works the screen
 * from there on. CardTemplate makes the card for each screen, and its size has to match the cell
 * size passed to CardGrid. Elements that must cover others are created after them, so the order of
 * the calls matters.
 */
#include "game/pets/pets_panels.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/layers.h"
#include "engine/ui/ui.h"
#include "game/pets/pet_card_look.h"
#include "game/pets/pet_screen_parts.h"
#include "game/pets/pet_lists.h"
#include "game/pets/pet_spawn_animator.h"
#include "game/pets/pet_spawn_shop.h"
#include "game/ui/hud_button_bar.h"
#include "game/ui/panel_kit.h"
#include "game/ui/ui_layers.h"

namespace game {
namespace {

using sky::Color;
using sky::Vec2;

using kit::kGold;
using kit::kInk;
using kit::kLeaf;
using kit::kSky;
const Color kPanel = Color::Hex(0x14213D, 0.97f);
const Color kShadow = Color(0, 0, 0, 0.3f);
const Color kPink = Color::Hex(0xFF6FA8);
const Color kRed = kit::kDanger;

// Card colours by multiplier band, rarity badge colours by rarity code.
const Color kBand[5] = {Color::Hex(0xDDEBFF), Color::Hex(0xDDF7E3), Color::Hex(0xEBDDFF), Color::Hex(0xFFEFC2),
                        Color::Hex(0xFFDDE8)};
const Color kRarity[5] = {Color::Hex(0x8D99AE), Color::Hex(0x3FA9F5), Color::Hex(0xA55EEA), Color::Hex(0xFF9F1C),
                          Color::Hex(0xFF4D8D)};

// Holds no state of its own beyond the kit's world, so each builder simply makes one on the stack
// and drops it when the screen is done.
struct B : kit::PanelKit {
  explicit B(sky::World& world) : PanelKit(world) {}

  // Pets' screens place elements by anchor, position and size, pivot last.
  sky::GameObject& Node(const std::string& name, sky::GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                        Vec2 pivot = {0.5f, 0.5f}) {
    // The kit takes the pivot before the position, this helper takes it last. Both are Vec2, so a
    // mixed-up order would still compile and only misplace the element.
    return PanelKit::Node(name, parent, anchor, pivot, pos, size);
  }
  sky::Label& TextAt(sky::GameObject* parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 pos,
                     Vec2 size, float fontSize, Color c, bool bold = true) {
    return Text(Node(name, parent, anchor, pos, size), text, fontSize, c, bold);
  }
  sky::GameObject& Canvas(const std::string& name, int order) {
    auto& go = w.CreateObject(name);
    kit::ScreenCanvas(go, order);
    return go;
  }
  // A rounded panel with a soft shadow.
  sky::GameObject& Panel(const std::string& name, sky::GameObject* parent, Vec2 pos, Vec2 size, Color c,
                         float radius = 40) {
    // The shadow is a sibling made before the panel, not its child, so anything that moves or
    // resizes the panel must treat the shadow too. It can be found by the panel's name plus
    // "Shadow", as BuildEggShopScreen does. It is 12 wider on each side, and its corner radius
    // grows by the same 12 to stay parallel.
    auto& shadow = Node(name + "Shadow", parent, {0.5f, 0.5f}, pos + Vec2(0, -10), size + Vec2(24));
    Img(shadow, kShadow, sky::Sprite::RoundedRect(radius + 12, 18));
    auto& go = Node(name, parent, {0.5f, 0.5f}, pos, size);
    Img(go, c, sky::Sprite::RoundedRect(radius), true);
    return go;
  }
  sky::Button& TextButton(sky::GameObject* parent, const std::string& name, const std::string& caption, Vec2 anchor,
                          Vec2 pos, Vec2 size, Color c, float fontSize = 34) {
    // The root object carries the Button but no picture: "Face" is the graphic the button tints,
    // and "Text" is the child that callers look up to change the caption's layout. A radius of
    // half the height gives round ends, 46 for a button 92 tall.
    auto& go = Node(name, parent, anchor, pos, size);
    auto& shade = Node("Shade", &go, {0.5f, 0.5f}, {0, -6}, size);
    Img(shade, Color(0, 0, 0, 0.25f), sky::Sprite::RoundedRect(size.y / 2));
    auto& face = Fill("Face", &go);
    auto& img = Img(face, c, sky::Sprite::RoundedRect(size.y / 2), true);
    auto& label = Fill("Text", &go, 6);
    Text(label, caption, fontSize, Color::White()).shadow = true;
    auto& b = go.AddComponent<sky::Button>();
    b.targetGraphic = &img;
    return b;
  }
  // A round close button with a cross.
  sky::Button& CloseButton(sky::GameObject* parent, const std::string& name, Vec2 pos) {
    // Anchored to the parent's top right corner. At (-20, -20) the circle of radius 44 reaches 24
    // past the corner on both sides.
    auto& go = Node(name, parent, {1, 1}, pos, {88, 88});
    auto& img = Img(go, kRed, sky::Sprite::Of(sky::Shape::Circle), true);
    auto& cross = Node("Cross", &go, {0.5f, 0.5f}, {0, 0}, {44, 44});
    Img(cross, Color::White(), sky::Sprite::Of(sky::Shape::Cross));
    auto& b = go.AddComponent<sky::Button>();
    b.targetGraphic = &img;
    return b;
  }
  // A clipped scroll view whose content is a grid of cards.
  sky::GameObject& CardGrid(sky::GameObject* parent, Vec2 pos, Vec2 size, Vec2 cell, bool horizontal,
                            sky::GameObject*& content) {
    // The view is returned and the content object comes back through `content`, because cards go
    // into the content while size and position belong to the view.
    auto& view = Node("ScrollView", parent, {0.5f, 0.5f}, pos, size);
    Img(view, Color(1, 1, 1, 0.06f), sky::Sprite::RoundedRect(24), true);
    view.AddComponent<sky::RectMask2D>();
    auto& scroll = view.AddComponent<sky::ScrollRect>();
    scroll.vertical = !horizontal;
    scroll.horizontal = horizontal;
    auto& c = Node("Content", &view, {0.5f, 1}, {0, 0}, {size.x, 0}, {0.5f, 1});
    auto* rt = c.GetComponent<sky::RectTransform>();
    if (horizontal) {
      // A horizontal grid hangs on the left edge and takes the view's height; its width comes from
      // the size fitter below. The vertical case hangs on the top edge, takes the view's width and
      // grows downwards.
      rt->anchorMin = {0, 0};
      rt->anchorMax = {0, 1};
      rt->pivot = {0, 0.5f};
      rt->sizeDelta = {0, 0};
    } else {
      rt->anchorMin = {0, 1};
      rt->anchorMax = {1, 1};
      // Between stretched anchors sizeDelta is added to the parent's size. The width given to Node
      // above must therefore be cleared: leaving 1060 there would make the content 2120 wide.
      rt->sizeDelta = {0, 0};
    }
    auto& grid = c.AddComponent<sky::GridLayoutGroup>();
    grid.cellSize = cell;
    grid.spacing = {18, 18};
    // Vertical grids: four columns centred in the view.
    const float side = horizontal ? 18 : std::max(18.0f, (size.x - 4 * cell.x - 3 * 18) / 2);
    // For a view 1060 wide with cells of 230, the side padding is (1060 - 920 - 54) / 2 = 43, so
    // four columns fill the width exactly. The floor of 18 keeps an edge when the view is too
    // narrow for that.
    grid.padding = {side, side, 18, 18};
    grid.childAlignment = horizontal ? sky::TextAlign::MiddleLeft : sky::TextAlign::UpperCenter;
    if (horizontal) {
      grid.constraint = sky::GridLayoutGroup::Constraint::FixedRowCount;
      grid.constraintCount = 1;
    }
    auto& fit = c.AddComponent<sky::ContentSizeFitter>();
    fit.horizontalFit = horizontal ? sky::ContentSizeFitter::Fit::PreferredSize : sky::ContentSizeFitter::Fit::Unconstrained;
    fit.verticalFit = horizontal ? sky::ContentSizeFitter::Fit::Unconstrained : sky::ContentSizeFitter::Fit::PreferredSize;
    scroll.content = rt;
    content = &c;
    return view;
  }
};

// Keeps a list card's height right for the screen's shape (see above).
PortraitCardHeight& TallOnPortrait(kit::ModalCard& m, float landscape, float portrait) {
  // `landscape` should equal the card height passed to BuildModalCard, as both callers do. The
  // grid does not exist yet at this point, so the caller sets `grid` on the returned component
  // afterwards.
  auto& tall = m.root->AddComponent<PortraitCardHeight>();
  tall.portrait = portrait;
  tall.card = m.card->GetComponent<sky::RectTransform>();
  if (sky::GameObject* shadow = m.root->FindChild("CardShadow")) tall.shadow = shadow->GetComponent<sky::RectTransform>();
  tall.landscape = landscape;
  return tall;
}

enum class CardKind { Egg, Equip, Shop };

// One pet card: background, picture on a soft glow, name, the lines of its kind.
sky::GameObject& CardTemplate(B& b, CardKind kind) {
  // These sizes repeat the cell sizes given to CardGrid: 230 x 320 for the egg shop, 230 x 360 for
  // the two lists. The function returns only the card's root, so the children are told apart by
  // their names; renaming one affects whoever looks it up.
  const Vec2 size{230, kind == CardKind::Egg ? 320.0f : 360.0f};
  auto& t = b.w.CreateTemplate(kind == CardKind::Egg ? "EggPetCard" : kind == CardKind::Equip ? "EquipPetCard" : "ShopPetCard");
  t.SetLayer(sky::Layers::UI);
  t.AddComponent<sky::RectTransform>().sizeDelta = size;
  auto& bg = b.Fill("CardBackground", &t);
  b.Img(bg, kBand[0], sky::Sprite::RoundedRect(28));
  if (kind != CardKind::Egg) {
    // Shown round an equipped pet's card (PetCardLook).
    auto& rim = b.Fill("Rim", &t);
    b.Img(rim, kLeaf, sky::Sprite::RoundedRectOutline(28, 6));
    rim.SetActive(false);
    t.AddComponent<PetCardLook>().shopCard = kind == CardKind::Shop;
  }
  auto& glow = b.Node("Glow", &t, {0.5f, 1}, {0, -108}, {190, 190});
  b.Img(glow, Color(1, 1, 1, 0.85f), sky::Sprite::Of(sky::Shape::SoftCircle));
  auto& pic = b.Node(kind == CardKind::Shop ? "ModelContainer" : "PetImage", &t, {0.5f, 1}, {0, -108}, {180, 180});
  b.Img(pic, Color::White(), sky::Sprite::Rect());
  b.TextAt(&t, "PetNameText", "Pet", {0.5f, 1}, {0, -218}, {214, 40}, 30, kInk);
  if (kind == CardKind::Egg) {
    b.TextAt(&t, "PetMultiplierText", "", {0.5f, 1}, {0, -254}, {214, 32}, 26, Color::Hex(0x2E9E4F));
    b.TextAt(&t, "PetPriceText", "", {0.5f, 1}, {0, -286}, {214, 28}, 20, Color(0.13f, 0.19f, 0.31f, 0.7f), false);
    auto& badge = b.Node("PetRarity", &t, {0.5f, 1}, {0, -24}, {150, 36});
    b.Img(badge, kRarity[0], sky::Sprite::RoundedRect(18));
    b.TextAt(&badge, "PetRarityText", "Common", {0.5f, 0.5f}, {0, 0}, {150, 36}, 22, Color::White());
    auto& equip = b.TextButton(&t, "EquipButton", "Equip", {0.5f, 0}, {0, 34}, {170, 54}, kSky, 26);
    // The button would span 259 to 313 below the card's top edge, where the price line (272 to
    // 300) already is. It therefore starts hidden.
    equip.gameObject().SetActive(false);
  } else if (kind == CardKind::Equip) {
    b.TextAt(&t, "PetMultiplierText", "", {0.5f, 1}, {0, -254}, {214, 32}, 26, Color::Hex(0x2E9E4F));
    b.TextButton(&t, "EquipButton", "Equip", {0.5f, 0}, {0, 40}, {180, 58}, kLeaf, 28);
  } else {
    b.TextAt(&t, "PetMultiplierText", "", {0.5f, 1}, {0, -252}, {214, 30}, 24, Color::Hex(0x2E9E4F));
    b.TextAt(&t, "PetPriceText", "", {0.5f, 1}, {0, -282}, {214, 28}, 22, Color::Hex(0xB7791F));
    auto& lock = b.Node("LockImage", &t, {1, 1}, {-34, -34}, {50, 50});
    b.Img(lock, Color::Hex(0x22304F, 0.85f), sky::Sprite::Of(sky::Shape::Circle));
    auto& shackle = b.Node("Shackle", &lock, {0.5f, 0.5f}, {0, 7}, {24, 24});
    b.Img(shackle, kGold, sky::Sprite::Of(sky::Shape::Ring, 0.3f));
    // Made after the ring so that it covers the ring's lower part and only the bow of the padlock
    // shows.
    auto& body = b.Node("Body", &lock, {0.5f, 0.5f}, {0, -6}, {28, 20});
    b.Img(body, kGold, sky::Sprite::RoundedRect(4));
    // Both across the bottom; PetCardLook moves "Bought" to the corner.
    const Vec2 wide{PetCardLook::kWideWidth, PetCardLook::kWideHeight};
    // Both buttons get the same rectangle, so they would lie on each other if shown together
    // without a new layout. The numbers come from PetCardLook so that the template and its layout
    // code agree.
    b.TextButton(&t, "BuyButton", "Buy", {0.5f, 0}, {0, PetCardLook::kWideY}, wide, kGold, PetCardLook::kWideFont);
    b.TextButton(&t, "EquipButton", "Equip", {0.5f, 0}, {0, PetCardLook::kWideY}, wide, kLeaf, PetCardLook::kWideFont);
  }
  return t;
}

// Gives the egg shop and the list of owned pets the same palette, so a pet's card has the same
// band colours on both screens.
void SetBandColours(sky::Color& c1, sky::Color& c2, sky::Color& c3, sky::Color& c4, sky::Color& c5) {
  c1 = kBand[0], c2 = kBand[1], c3 = kBand[2], c4 = kBand[3], c5 = kBand[4];
}

// The reveal panel: dim backdrop, turning beam, glow, the picture, stars, texts.
PetSpawnAnimator& RevealPanel(B& b, sky::GameObject& canvas, PetSpawnShop& shop) {
  auto& panel = b.Fill("PetSpawnAnimation", &canvas);
  // The dim stays for the whole of a shop's reveals, also the half second
  // between the pets of a three-pet hatch.
  auto& dim = b.Fill("Backdrop", &panel);
  b.Img(dim, Color::Hex(0x0B1226, 0.86f), sky::Sprite::Rect(), true);
  dim.SetActive(false);
  auto& backdrop = canvas.AddComponent<RevealBackdrop>();
  backdrop.shop = &shop;
  backdrop.dim = &dim;
  auto& anim = panel.AddComponent<PetSpawnAnimator>();
  // The show ends on the pet's name held for two seconds; the shop then closes
  // at once and gives the HUD back, rather than leaving the bare city on screen
  // for another two.
  anim.petCardDisplayDuration = 0;
  // The reveal's own background: a soft spotlight on the dim.
  auto& back = b.Node("Background", &panel, {0.5f, 0.5f}, {0, 60}, {1300, 1300});
  anim.animationBackgroundImage = &b.Img(back, Color::Hex(0x4A63B8, 0.55f), sky::Sprite::Of(sky::Shape::SoftCircle));
  // The beam turns behind the pet: a glow with a burst of sixteen warm rays,
  // seen through a group at a third of its strength so the picture stays the
  // star of the show. The rays take the beam's colour, so the flash lights them.
  auto& rays = b.Node("Rays", &panel, {0.5f, 0.5f}, {0, 60}, {900, 900});
  auto& raysGroup = rays.AddComponent<sky::CanvasGroup>();
  raysGroup.alpha = 0.34f;
  raysGroup.blocksRaycasts = false;
  auto& beam = b.Node("Beam", &rays, {0.5f, 0.5f}, {0, 0}, {520, 520});
  anim.beamImage1 = &b.Img(beam, Color::White(), sky::Sprite::Of(sky::Shape::SoftCircle));
  anim.flashBeamColor = Color::Hex(0xFFE066);
  auto& tint = beam.AddComponent<RevealRayTint>();
  tint.beam = anim.beamImage1.get();
  for (int i = 0; i < 16; ++i) {
    // Long and short rays in turn; each a thin triangle, its tip at the centre.
    const bool longRay = i % 2 == 0;
    auto& ray = b.Node("Ray" + std::to_string(i), &beam, {0.5f, 0.5f}, {0, 0},
                       {longRay ? 110.0f : 70.0f, longRay ? 400.0f : 300.0f}, {0.5f, 1});
    // Sixteen steps of 22.5 degrees make a full circle. The pivot at the top centre puts each tip
    // on the beam's centre, so the ray swings around its tip; ray 4, for example, is turned by 90
    // degrees.
    ray.GetComponent<sky::RectTransform>()->localRotationZ = 22.5f * static_cast<float>(i);
    // `rays` and `strength` are parallel lists: entry i of one belongs to entry i of the other, so
    // they must be filled together.
    tint.rays.push_back(&b.Img(ray, Color::White(), sky::Sprite::Of(sky::Shape::Triangle)));
    tint.strength.push_back(longRay ? 0.8f : 0.5f);
  }
  auto& glow = b.Node("Glow", &beam, {0.5f, 0.5f}, {0, 0}, {560, 560});
  b.Img(glow, Color(1, 0.95f, 0.7f, 1), sky::Sprite::Of(sky::Shape::SoftCircle));
  for (int i = 0; i < 10; ++i) {
    // The sizes repeat as 40, 50, 60. All stars start at the centre and fully transparent, so none
    // is seen until its colour is changed.
    auto& star = b.Node("Star" + std::to_string(i), &panel, {0.5f, 0.5f}, {0, 60}, Vec2(40 + 10 * (i % 3)));
    anim.starImages.emplace_back(&b.Img(star, Color(1, 1, 1, 0), sky::Sprite::Of(sky::Shape::Star)));
  }
  auto& pic = b.Node("PetImage", &panel, {0.5f, 0.5f}, {0, 60}, {420, 420});
  anim.petImage = &b.Img(pic, Color::White(), sky::Sprite::Rect());
  auto& name = b.TextAt(&panel, "PetName", "", {0.5f, 0.5f}, {0, -310}, {900, 80}, 68, Color::White());
  name.shadow = true;
  anim.petNameText = &name;
  anim.petMultiplierText = &b.TextAt(&panel, "PetMultiplier", "", {0.5f, 0.5f}, {0, -380}, {600, 56}, 46, kLeaf);
  auto& badge = b.Node("RarityBadge", &panel, {0.5f, 0.5f}, {0, 380}, {280, 64});
  anim.petRarityImage = &b.Img(badge, kRarity[0], sky::Sprite::RoundedRect(32));
  // The text is a sibling of the badge with the same place and size, not its child. Moving or
  // resizing one means doing the same to the other.
  anim.petRarityText = &b.TextAt(&panel, "Rarity", "", {0.5f, 0.5f}, {0, 380}, {280, 64}, 38, Color::White());
  return anim;
}

}  // namespace

// Fills the shop's interface fields and returns the canvas. No click handler is attached here; the
// buttons are only handed to the shop. Without `freePets` the free button, its caption and the
// row's `free` are left unset, so code using them must check first.
sky::GameObject& BuildEggShopScreen(sky::World& w, PetSpawnShop& shop, const std::string& title,
                                    const std::string& priceCaption, bool freePets) {
  B b{w};
  // The shop object's name goes into the canvas name, so several egg shops get canvases that can
  // be told apart.
  auto& canvas = b.Canvas(shop.gameObject().name() + "Canvas", ui_layers::kShop);
  auto& card = b.Panel("ShopPanel", &canvas, {0, 60}, {1040, 660}, kPanel);
  auto& ribbon = b.Node("Ribbon", &card, {0.5f, 1}, {0, 0}, {520, 96});
  b.Img(ribbon, kPink, sky::Sprite::RoundedRect(48));
  b.TextAt(&ribbon, "Title", title, {0.5f, 0.5f}, {0, 0}, {500, 90}, 50, Color::White()).shadow = true;
  shop.maxPetPriceText = &b.TextAt(&card, "MaxPetPriceText", priceCaption, {0.5f, 1}, {0, -82}, {700, 44}, 32, kGold);
  shop.exitButton = &b.CloseButton(&card, "ExitButton", {-20, -20});
  auto& fit = canvas.AddComponent<kit::FitToCanvas>();  // a phone held upright is narrower than the card
  fit.card = &card;
  // The shadow lies beside the card under the canvas, so it has to be passed on its own to follow
  // the card's fitting.
  fit.shadow = canvas.FindChild("ShopPanelShadow");
  fit.margin = {60, 40};  // the close button stands out past the corner
  sky::GameObject* content = nullptr;
  // The view's height of 356 is one row exactly: 320 for the card and 18 of padding above and
  // below.
  auto& view = b.CardGrid(&card, {0, 20}, {1000, 356}, {230, 320}, true, content);
  shop.scrollView = &view;
  shop.contentContainer = content;
  // Same centre and size as the scroll view, so it takes the place of the cards completely.
  auto& collected = b.Node("AllPetsCollected", &card, {0.5f, 0.5f}, {0, 20}, {1000, 356});
  shop.allPetsCollectedImage = &b.Img(collected, Color::Hex(0x2E9E4F, 0.95f), sky::Sprite::RoundedRect(24));
  auto& check = b.Node("Check", &collected, {0.5f, 0.5f}, {0, 50}, {120, 120});
  b.Img(check, Color::White(), sky::Sprite::Of(sky::Shape::Check));
  b.TextAt(&collected, "Text", "All pets of this shop are yours!", {0.5f, 0.5f}, {0, -60}, {900, 60}, 40,
           Color::White());
  // The button row; EggShopButtonRow places the buttons and the cover.
  auto& row = canvas.AddComponent<EggShopButtonRow>();
  const float y = row.y;
  // The x positions are starting values. The free button at 300 spans 110 to 490 and would lie
  // over "Hatch 3" (25 to 315) if the row did not place them.
  shop.getPetButton = &b.TextButton(&card, "GetPetButton", "Hatch 1", {0.5f, 0.5f}, {-170, y}, {290, 92}, kLeaf, 36);
  shop.getX3PetButton = &b.TextButton(&card, "GetX3PetButton", "Hatch 3", {0.5f, 0.5f}, {170, y}, {290, 92}, kSky, 36);
  row.hatch1 = shop.getPetButton.get();
  row.hatch3 = shop.getX3PetButton.get();
  // The row needs the normal face colours because it does the greying itself; keep them equal to
  // the colours given to the two buttons above.
  row.hatch1Color = kLeaf;
  row.hatch3Color = kSky;
  // A white tint leaves the face colour unchanged, so a disabled button is not darkened a second
  // time on top of the row's grey.
  for (sky::Button* hatch : {row.hatch1, row.hatch3}) hatch->colors.disabled = Color::White();  // greyed by the row
  row.cards = content->GetComponent<sky::GridLayoutGroup>();
  // Must stay the width given to the card view above.
  row.cardsWidth = 1000;
  if (freePets) {
    auto& free = b.TextButton(&card, "GetOneFreeButton", "Get 2/2 Free Pet", {0.5f, 0.5f}, {300, y}, {380, 92},
                              kPink, 30);
    shop.getOneFreeButton = &free;
    row.free = &free;
    // The caption sits right of the badge with room at both ends.
    sky::GameObject* caption = free.gameObject().FindChild("Text");
    auto* captionRect = caption->GetComponent<sky::RectTransform>();
    // The badge covers 22 to 82 from the button's left edge. With the caption 112 narrower than
    // the 380 wide button and shifted by 38, it runs from 94 to 362, which leaves 12 beside the
    // badge and 18 at the right end.
    captionRect->anchoredPosition = {38, 0};
    captionRect->sizeDelta = {-76 - 36, -12};
    shop.freePetButtonText = caption->GetComponent<sky::Label>();
    shop.freePetButtonText->autoSize = true;
    shop.freePetButtonText->fontSizeMin = 20;
    shop.freePetButtonText->fontSizeMax = 30;
    // A white play badge: watching an advertisement pays for this one.
    auto& badge = b.Node("AdIcon", &free.gameObject(), {0, 0.5f}, {52, 2}, {60, 60});
    b.Img(badge, Color::White(), sky::Sprite::Of(sky::Shape::Circle));
    auto& play = b.Node("Play", &badge, {0.5f, 0.5f}, {3, 0}, {28, 28});
    b.Img(play, kPink, sky::Sprite::Of(sky::Shape::Triangle));
    // The triangle's tip points up by default; a quarter turn clockwise makes it a play sign.
    play.GetComponent<sky::RectTransform>()->localRotationZ = -90;
  }
  // Over the two hatch buttons when one egg is out of reach: opaque, so the
  // captions under it never show through.
  const float coverW = 650;
  // Sized to hide the hatch buttons together with their shades. Relative to y a button reaches
  // from -52, the bottom of its shade, to 46, and the cover from -60 to 52. Sideways it spans 325
  // each way, against 315 for the buttons' starting places.
  auto& cover = b.Node("Cover", &card, {0.5f, 0.5f}, {0, y - 4}, {coverW, 112});
  shop.coverImage = &b.Img(cover, Color::Hex(0x0E1830), sky::Sprite::RoundedRect(56), true);
  auto& rim = b.Fill("Rim", &cover);
  b.Img(rim, Color::Hex(0xFFC93C, 0.55f), sky::Sprite::RoundedRectOutline(56, 3));
  // The lock spans -291 to -235 and the text box below starts at -215, so a caption that fills its
  // box still stays 20 clear of the lock.
  auto& lock = b.Node("Lock", &cover, {0.5f, 0.5f}, {-coverW / 2 + 62, 0}, {56, 56});
  b.Img(lock, kGold, sky::Sprite::Of(sky::Shape::Circle));
  auto& shackle = b.Node("Shackle", &lock, {0.5f, 0.5f}, {0, 8}, {26, 26});
  b.Img(shackle, Color::Hex(0x0E1830), sky::Sprite::Of(sky::Shape::Ring, 0.32f));
  auto& body = b.Node("Body", &lock, {0.5f, 0.5f}, {0, -6}, {30, 22});
  b.Img(body, Color::Hex(0x0E1830), sky::Sprite::RoundedRect(5));
  shop.needMoreWinsText =
      &b.TextAt(&cover, "NeedMoreWinsText", "Need more wins!", {0.5f, 0.5f}, {30, 0}, {coverW - 160, 60}, 40, kGold);
  row.cover = cover.GetComponent<sky::RectTransform>();
  row.coverLock = lock.GetComponent<sky::RectTransform>();
  row.coverText = shop.needMoreWinsText->GetComponent<sky::RectTransform>();
  // Added to the canvas after the card, so the reveal lies over the whole shop and is not a part
  // of the card.
  shop.petSpawnAnimator = &RevealPanel(b, canvas, shop);
  shop.shopUICanvas = &canvas;
  shop.petCardTemplate = &CardTemplate(b, CardKind::Egg);
  SetBandColours(shop.cardPetColor1, shop.cardPetColor2, shop.cardPetColor3, shop.cardPetColor4, shop.cardPetColor5);
  shop.rarityColor1 = kRarity[0], shop.rarityColor2 = kRarity[1], shop.rarityColor3 = kRarity[2];
  shop.rarityColor4 = kRarity[3], shop.rarityColor5 = kRarity[4];
  return canvas;
}

sky::GameObject& BuildEquipListScreen(sky::World& w, PetEquipManager& list) {
  B b{w};
  kit::ModalCard m = kit::BuildModalCard(w, "PetEquipCanvas", "MY PETS", {1120, 860}, ui_layers::kShop, true, kLeaf);
  sky::GameObject* card = m.card;
  b.TextAt(card, "Hint", "Up to 4 pets follow you and make your jump height grow faster", {0.5f, 1}, {0, -150},
           {1040, 40}, 28, kInk, false);
  list.exitButton = m.closeButton;
  // Three rows need 3 x 360 for the cards, 2 x 18 between them and 2 x 18 of padding, 1152 in all.
  // The card has 860 - 640 = 220 outside the grid, so a height of 1380 leaves 1160, just enough.
  // Changing the card's size, the gap or the padding means working this out again.
  PortraitCardHeight& tall = TallOnPortrait(m, 860, 1380);  // three rows of owned pets
  kit::FitCardToCanvas(m);
  sky::GameObject* content = nullptr;
  tall.grid = b.CardGrid(card, {0, -80}, {1060, 640}, {230, 360}, false, content).GetComponent<sky::RectTransform>();
  list.contentContainer = content;
  // Centred where the grid is, so the message stands in the middle of the empty list.
  auto& none = b.Node("NoPetsMessage", card, {0.5f, 0.5f}, {0, -80}, {760, 320});
  b.Img(none, Color::Hex(0x22304F, 0.08f), sky::Sprite::RoundedRect(30));
  auto& egg = b.Node("Egg", &none, {0.5f, 0.5f}, {0, 50}, {110, 140});
  b.Img(egg, Color::Hex(0xFFE9A8), sky::Sprite::Of(sky::Shape::Circle));
  b.TextAt(&none, "Text", "No pets yet: hatch one at an egg shop!", {0.5f, 0.5f}, {0, -90}, {740, 56}, 36, kInk);
  list.noPetsMessageImage = &none;
  list.shopUICanvas = m.root;
  list.petCardTemplate = &CardTemplate(b, CardKind::Equip);
  SetBandColours(list.cardPetColor1, list.cardPetColor2, list.cardPetColor3, list.cardPetColor4, list.cardPetColor5);
  return *m.root;
}

kit::HudButton BuildPetsHudButton(kit::HudButtonBar& bar) {
  B b{bar.world()};
  kit::HudButton button = bar.AddButton("PetsButton", sky::Shape::Heart, "PETS", kPink);
  // A paw instead of the heart: one pad and four toes.
  sky::GameObject& disc = button.icon->transform().parent()->gameObject();
  // Switched off rather than destroyed, because the returned HudButton still refers to this icon.
  button.icon->gameObject().SetActive(false);
  auto& pad = b.Node("Pad", &disc, {0.5f, 0.5f}, {0, -9}, {38, 30});
  b.Img(pad, Color::White(), sky::Sprite::Of(sky::Shape::Circle));
  const Vec2 toes[4] = {{-22, 9}, {-8, 21}, {8, 21}, {22, 9}};
  for (const Vec2& t : toes) {
    auto& toe = b.Node("Toe", &disc, {0.5f, 0.5f}, t, {15, 17});
    b.Img(toe, Color::White(), sky::Sprite::Of(sky::Shape::Circle));
  }
  return button;
}

sky::GameObject& BuildPetShopScreen(sky::World& w, PetShopManager& shop) {
  B b{w};
  kit::ModalCard m = kit::BuildModalCard(w, "PetShopCanvas", "PET SHOP", {1120, 900}, ui_layers::kShop, true, kGold);
  sky::GameObject* card = m.card;
  b.TextAt(card, "Hint", "Pick any pet for its own price", {0.5f, 1}, {0, -150}, {1040, 40}, 28, kInk, false);
  // Here the close button is wired directly, while the equip list receives its button as
  // `exitButton`. The handler holds the shop by reference, so the shop must still exist whenever
  // the button can be clicked.
  m.closeButton->onClick.Add([&shop] { shop.ExitShop(); }, &shop);
  PortraitCardHeight& tall = TallOnPortrait(m, 900, 1380);  // the whole catalogue, three rows
  kit::FitCardToCanvas(m);
  sky::GameObject* content = nullptr;
  // CardGrid returns the view, whose rectangle goes to the height component, and sets `content`,
  // which the shop gets as the parent for its cards. The call must come before `content` is used,
  // as it is null until then.
  tall.grid = b.CardGrid(card, {0, -90}, {1060, 680}, {230, 360}, false, content).GetComponent<sky::RectTransform>();
  shop.contentContainer = content;
  shop.shopUICanvas = m.root;
  shop.petCardTemplate = &CardTemplate(b, CardKind::Shop);
  return *m.root;
}

}  // namespace game
