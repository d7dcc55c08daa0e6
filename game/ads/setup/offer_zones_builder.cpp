/*
 * Builds the city's offer zones, the panels they open, the interstitial scheduler and its trigger
 * points. BuildOfferZones makes the panels first, then gives each placed zone a world prop and a
 * BonusReward or InAppBonus wired to the panel of its kind. Zones on a ledge look the slab up by
 * name, so the ledges must already be in the world. The returned OfferZones keeps pointers to the
 * zones, and LinkOfferZones uses them afterwards to hand over the HUD canvas, which the build
 * itself does not set.
 */
#include "game/ads/setup/offer_zones_builder.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/render/components.h"
#include "game/ads/interstitial_ads_manager.h"
#include "game/ads/reward_offer_zone.h"
#include "game/ads/setup/offer_card_placement.h"
#include "game/ads/setup/offers_kit.h"
#include "game/core/game_layers.h"
#include "game/ui/ui_layers.h"

namespace game {
namespace {

using offers::Kit;
using sky::Color;
using sky::GameObject;
using sky::Vec2;
using sky::Vec3;

struct Panel {
  GameObject* overlay = nullptr;
  sky::Button* yes = nullptr;
  sky::Button* no = nullptr;
  sky::Label* question = nullptr;
};

// A question card low on the screen, under the zone's sign (OfferCardPlacement).
// Nothing around it takes clicks: the player may still walk (and touch the
// controls) to leave.
Panel QuestionPanel(Kit& k, GameObject& canvas, const std::string& name, const std::string& title,
                    const Color& accent, sky::Shape icon, const std::string& yesText, const std::string& badge) {
  Panel p;
  auto& overlay = k.Fill(name, &canvas);
  // The position (0, 190) does not last: OfferCardPlacement moves the card to the screen's bottom
  // and uses only its height, 440, in working out where.
  auto& card = k.Card("Card", overlay, {0.5f, 0.5f}, {0, 190}, {900, 440}, accent);
  // Placed on the overlay, so it works while the question is open, and its OnEnable puts the card
  // in place as the overlay appears. Place returns at once while the card is unset, so the
  // component can be added before its references.
  auto& placement = overlay.AddComponent<OfferCardPlacement>();
  placement.card = card.GetComponent<sky::RectTransform>();
  // The shadow is looked up by name among the overlay's children; if none is found the reference
  // stays empty and Place moves the card alone.
  if (GameObject* shadow = overlay.FindChild("CardShadow")) placement.shadow = shadow->GetComponent<sky::RectTransform>();
  auto& disc = k.Node("Icon", &card, {0.5f, 1}, {0, 0}, {150, 150});
  k.Img(disc, accent, sky::Sprite::Of(sky::Shape::Circle));
  auto& glyph = k.Node("Glyph", &disc, {0.5f, 0.5f}, {0, 0}, {88, 88});
  k.Img(glyph, Color::White(), sky::Sprite::Of(icon));
  k.Text(card, "Title", title, {0, 110}, {820, 70}, 54, accent, true);
  // Starts empty because the wording depends on the zone that opens the panel. One reward or two
  // give texts of different length, so it wraps and sizes itself between 24 and 38 to fit 820 by
  // 120.
  auto& q = k.Text(card, "Question", "", {0, 15}, {820, 120}, 36, Color::White(), false);
  q.wrap = true;
  q.autoSize = true;
  q.fontSizeMin = 24;
  q.fontSizeMax = 38;
  p.question = &q;
  // At 320 wide and 190 either side of the middle, the buttons leave a gap of 60 between them,
  // from -30 to 30.
  p.yes = &k.ButtonAt(card, "YesButton", yesText, {-190, -135}, {320, 104}, offers::kLeaf, Color::Hex(0x0B3A16),
                      badge);
  p.no = &k.ButtonAt(card, "NoButton", "NO", {190, -135}, {320, 104}, Color::Hex(0xE8E8EE), Color::Hex(0x3A3A48));
  p.overlay = &overlay;
  overlay.SetActive(false);
  return p;
}

// The shop overlay: a short "purchase" card.
GameObject& ShopOverlay(Kit& k, GameObject& canvas) {
  auto& overlay = k.Fill("ShopOverlay", &canvas);
  k.Img(overlay, Color(0.02f, 0.04f, 0.1f, 0.45f), sky::Sprite::Rect(), true);
  auto& card = k.Card("Card", overlay, {0.5f, 0.5f}, {0, 60}, {700, 380}, offers::kBerry);
  auto& ring = k.Node("Spinner", &card, {0.5f, 0.5f}, {0, 50}, {130, 130});
  auto& ringImg = k.Img(ring, offers::kBerry, sky::Sprite::Of(sky::Shape::Ring, 0.22f));
  ringImg.fillMethod = sky::Image::FillMethod::Radial360;
  ringImg.fillAmount = 0.75f;
  auto& gem = k.Node("Gem", &card, {0.5f, 0.5f}, {0, 50}, {62, 62});
  k.Img(gem, offers::kGold, sky::Sprite::Of(sky::Shape::Diamond));
  k.Text(card, "Title", "SHOP", {0, -60}, {640, 70}, 56, offers::kBerry, true);
  k.Text(card, "Status", "Processing your purchase...", {0, -125}, {640, 50}, 30, offers::kMist, false);
  overlay.SetActive(false);
  return overlay;
}

// The shop test comes first, so a shop zone is berry whatever it gives. Otherwise wins decide: a
// zone with wins and jumps is gold, one without wins is leaf.
Color AccentOf(const OfferZoneData& d) {
  if (d.shop) return offers::kBerry;
  return d.wins > 0 ? offers::kGold : offers::kLeaf;
}

// Wins take precedence here too, but the shop flag plays no part: a shop zone that gives jumps
// alone shows the chevron.
sky::Shape IconOf(const OfferZoneData& d) { return d.wins > 0 ? sky::Shape::Star : sky::Shape::Chevron; }

// Where a zone stands: its ground point, or the top of the named ledge slab.
bool PlaceOf(sky::World& w, const OfferZoneData& d, Vec3& out) {
  if (d.ledge.empty()) {
    out = d.position;
    return true;
  }
  // When the lookup fails, out is left unwritten, so the caller must skip the zone and not use the
  // position.
  GameObject* slab = w.Find(d.ledge);
  if (!slab) {
    sky::Log::Error("Offers: no ledge \"" + d.ledge + "\" for the offer zone " + d.name + "; zone skipped.");
    return false;
  }
  // Half the scale is added to the slab's centre to reach its top: a centre at 10 with a scale of
  // 0.5 gives 10.25. This relies on a slab mesh one unit high, standing level, under unscaled
  // parents.
  out = slab->transform().position() + Vec3(0, slab->transform().localScale().y * 0.5f, 0);
  return true;
}

// A glowing ring with a light column and a sign that says what it gives.
GameObject& ZoneProp(Kit& k, GameObject& parent, const OfferZoneData& d, Vec3 at, sky::Label*& rewardText) {
  const Color accent = AccentOf(d);
  auto& zone = k.w.CreateObject(d.name, &parent);
  zone.SetLayer(game::Layers::Trigger);
  zone.transform().SetPosition(at);
  // A trigger, so the player can walk in and the zone gets its enter and exit calls. Centred at
  // 1.25 and 2.5 high, the box rises from the zone's ground point, which must therefore lie on the
  // surface walked on.
  auto& box = zone.AddComponent<sky::BoxCollider>();
  box.isTrigger = true;
  box.center = {0, 1.25f, 0};
  box.size = {3.2f, 2.5f, 3.2f};

  k.Mesh(k.Child("Ring", zone, {0, 0.03f, 0}, {3.4f, 0.04f, 3.4f}), sky::PrimitiveType::Cylinder,
         k.Paint(accent, sky::ShaderKind::Unlit));
  // Raised 0.02 above the ring, which has the same thickness, so the two top faces do not share a
  // plane and flicker.
  k.Mesh(k.Child("Disc", zone, {0, 0.05f, 0}, {2.8f, 0.04f, 2.8f}), sky::PrimitiveType::Cylinder,
         k.Paint(Color(accent.r, accent.g, accent.b, 0.38f), sky::ShaderKind::Transparent));
  k.Mesh(k.Child("Beam", zone, {0, 1.6f, 0}, {2.7f, 1.6f, 2.7f}), sky::PrimitiveType::Cylinder,
         k.Paint(Color(accent.r, accent.g, accent.b, 0.13f), sky::ShaderKind::Transparent));

  auto& sparkle = k.Child("Sparkle", zone, {0, 0.4f, 0});
  auto& p = sparkle.AddComponent<sky::ParticleSystem>();
  p.loop = true;
  p.playOnAwake = true;
  p.duration = 1;
  p.startLifetime = 1.6f;
  p.rateOverTime = 9;
  p.startSpeed = 0.9f;
  p.startSize = 0.14f;
  p.shape = sky::ParticleSystem::Shape::Sphere;
  p.shapeRadius = 1.2f;
  p.gravityModifier = -0.05f;
  p.startColor = accent;
  p.colorOverLifetime = true;
  p.colorStart = Color(1, 1, 1, 1);
  p.colorEnd = Color(1, 1, 1, 0);
  p.blend = sky::ParticleSystem::Blend::Additive;
  // About 9 × 1.6 = 14 sparks are alive at once, so the limit of 32 does not cut the stream short.
  p.maxParticles = 32;

  const bool both = d.wins > 0 && d.jumps > 0;
  // The sign for both rewards is taller because its label has four lines, and it hangs higher to
  // make up for that. Its lower edge is at 4.2 - 1.485, about 2.7, and the smaller sign's at 3.8 -
  // 0.945, about 2.9; both clear the 2.5 high trigger.
  const Vec2 signSize{460, both ? 330.0f : 210.0f};
  const float signScale = 0.9f, signY = both ? 4.2f : 3.8f;
  auto& sign = k.Sign("Sign", zone, {0, signY, 0}, signSize, signScale);
  // The sign turns to face the camera; the room it turns in keeps the orbit
  // camera out of it (from inside, its back would fill the view). Walkers and
  // the zone's own trigger ignore the block.
  const float signW = signSize.x * 0.01f * signScale, signH = signSize.y * 0.01f * signScale;
  // A child of the zone and not of the sign, so it stays still while the sign turns. The sign is
  // 460 × 0.01 × 0.9 = 4.14 wide, and a square of that side holds the circle it sweeps.
  auto& block = k.Child("SignBlock", zone, {0, signY, 0});
  block.SetLayer(game::Layers::CameraBlock);
  auto& blockBox = block.AddComponent<sky::BoxCollider>();
  blockBox.isTrigger = true;
  blockBox.size = {signW, signH, signW};
  auto& back = k.Fill("Back", &sign);
  k.Img(back, offers::kPanel, sky::Sprite::RoundedRect(44));
  auto& rim = k.Fill("Rim", &sign);
  k.Img(rim, accent, sky::Sprite::RoundedRectOutline(44, 7));
  auto& disc = k.Node("Icon", &sign, {0, 0.5f}, {95, 0}, {130, 130});
  k.Img(disc, accent, sky::Sprite::Of(sky::Shape::Circle));
  auto& glyph = k.Node("Glyph", &disc, {0.5f, 0.5f}, {0, 0}, {76, 76});
  k.Img(glyph, Color::White(), sky::Sprite::Of(IconOf(d)));
  // Anchored and pivoted on the left: the icon ends at 160, the text starts at 175 and ends at
  // 440, inside the 460 wide sign.
  auto& label = k.Node("RewardText", &sign, {0, 0.5f}, {175, 0}, {265, both ? 300.0f : 150.0f}, {0, 0.5f});
  auto& l = label.AddComponent<sky::Label>();
  l.color = Color::White();
  l.bold = true;
  l.alignment = sky::TextAlign::MiddleLeft;
  l.autoSize = true;
  l.fontSizeMin = 20;
  l.fontSizeMax = both ? 44 : 96;
  l.shadow = true;
  // The label goes back to the caller without text; the zone's own start-up writes it from the
  // wins and jumps.
  rewardText = &l;
  auto& badge = k.Node("Badge", &sign, {1, 1}, {-30, 10}, {120, 60}, {1, 0.5f});
  k.Img(badge, d.shop ? offers::kBerry : offers::kSky, sky::Sprite::RoundedRect(22));
  k.Text(badge, "Text", d.shop ? "SHOP" : "AD", {0, 0}, {120, 60}, 34, Color::White(), true);
  return zone;
}

}  // namespace

OfferZones BuildOfferZones(sky::World& w, GameObject* player, const OffersData& data) {
  Kit k{w};
  OfferZones out;

  auto& canvas = k.Layer("OffersCanvas", ui_layers::kQuestion);
  out.canvas = &canvas;
  // One panel for each kind, not one for both, because the guards are separate: a rewarded offer
  // and a shop offer may be open together, and each needs its own question and buttons.
  Panel ad = QuestionPanel(k, canvas, "AdOffer", "FREE REWARD", offers::kGold, sky::Shape::Star, "YES", "AD");
  Panel shop = QuestionPanel(k, canvas, "ShopOffer", "SPECIAL OFFER", offers::kBerry, sky::Shape::Diamond, "BUY",
                             "FREE");
  out.adQuestion = ad.overlay;
  out.shopQuestion = shop.overlay;
  out.shopOverlay = &ShopOverlay(k, canvas);
  auto& adOverlay = k.Fill("AdOverlay", &canvas);
  adOverlay.SetActive(false);

  auto& root = w.CreateObject("OfferZones");
  for (const OfferZoneData& d : data.offerZones) {
    Vec3 at;
    if (!PlaceOf(w, d, at)) continue;
    sky::Label* label = nullptr;
    GameObject& zone = ZoneProp(k, root, d, at, label);
    // Generic because the two kinds have different bases, OfferZone<BonusReward> and
    // OfferZone<InAppBonus>, with the same field names. It takes label by reference, so it must be
    // used within the same pass of the loop.
    auto wire = [&](auto& z, const Panel& p) {
      z.player = player;
      z.confirmationOverlay = p.overlay;
      z.yesButton = p.yes;
      z.noButton = p.no;
      z.confirmationText = p.question;
      z.rewardText = label;
    };
    if (d.shop) {
      auto& z = zone.AddComponent<InAppBonus>();
      wire(z, shop);
      z.shopOverlay = out.shopOverlay;
      z.inappWinBonus = d.wins;
      z.inappJumpBonus = d.jumps;
      out.shop.push_back(&z);
    } else {
      auto& z = zone.AddComponent<BonusReward>();
      wire(z, ad);
      z.adOverlay = &adOverlay;
      z.rewardWinBonus = d.wins;
      z.rewardJumpBonus = d.jumps;
      out.rewarded.push_back(&z);
    }
  }

  // The scheduler lives on across scene reloads: a restart's rebuild finds
  // the first one alive and its own copy gives way.
  if (auto* alive = InterstitialAdsManager::Instance()) {
    // The surviving scheduler keeps the settings it was built with; the cooldown and countdown in
    // data are not applied to it again.
    out.interstitials = alive;
  } else {
    auto& layer = k.Layer("InterstitialAdsManager", ui_layers::kNotice);
    layer.SetActive(false);  // fields first, then it wakes
    // Bottom centre, just above the jumps-left pill: clear of the tutorial's
    // instructions at the top and of the cards' titles and hints, on a
    // desktop and on a phone held upright.
    // As wide as the jumps-left pill, so a phone's joystick and jump button stay clear.
    auto& pill = k.Node("Countdown", &layer, {0.5f, 0}, {0, 196}, {300, 96});
    auto& pillImg = k.Img(pill, offers::kPanelSoft, sky::Sprite::RoundedRect(48));
    auto& clock = k.Node("Clock", &pill, {0, 0.5f}, {50, 0}, {64, 64});
    k.Img(clock, offers::kGold, sky::Sprite::Of(sky::Shape::Ring, 0.24f));
    // 24 high and raised by 8, the hand runs from -4 to 20, so its foot lies near the clock's
    // centre.
    auto& hand = k.Node("Hand", &clock, {0.5f, 0.5f}, {0, 8}, {8, 24});
    k.Img(hand, offers::kGold, sky::Sprite::RoundedRect(4));
    auto& text = k.Text(pill, "Text", "Ad in: 2", {34, 0}, {220, 80}, 40, Color::White(), true);
    text.shadow = true;
    auto& m = layer.AddComponent<InterstitialAdsManager>();
    m.interstitialCooldown = data.interstitialCooldown;
    m.countdownDuration = data.countdownDuration;
    m.countdownImage = &pillImg;
    m.countdownText = &text;
    layer.SetActive(true);
    out.interstitials = &m;
  }
  auto& points = w.CreateObject("AdTriggerZones");
  int n = 0;
  for (const AdTriggerZoneData& d : data.adZones) {
    ++n;
    // Numbers start at 1 and are padded to two digits: AdTriggerZone01, then AdTriggerZone10.
    auto& go = w.CreateObject(std::string("AdTriggerZone") + (n < 10 ? "0" : "") + std::to_string(n), &points);
    go.transform().SetPosition(d.position);
    // No collider is added here; the zone gets a distance around its position instead. The points
    // are built anew even when the scheduler was kept.
    auto& z = go.AddComponent<AdTriggerZone>();
    z.triggerDistance = d.radius;
    out.adZones.push_back(&z);
  }
  return out;
}

// Call it after BuildOfferZones, once the HUD exists; until then the zones' mainGameCanvas is
// unset. A null canvas is logged and still assigned, which clears any earlier link.
void LinkOfferZones(OfferZones& zones, GameObject* hudCanvas) {
  if (!hudCanvas) sky::Log::Warning("Offers: no HUD canvas; the offers leave the HUD as it is.");
  for (BonusReward* z : zones.rewarded) z->mainGameCanvas = hudCanvas;
  for (InAppBonus* z : zones.shop) z->mainGameCanvas = hudCanvas;
}

}  // namespace game
