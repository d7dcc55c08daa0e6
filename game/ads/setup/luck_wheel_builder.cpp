/*
 * Assembles the lucky wheel from data: the card with its turning disc, the controller and manager
 * that run it, and later its HUD button. BuildLuckWheel uses one sector index for colours, edges
 * and reward labels, so the three line up on the disc. The disc's RectTransform is the shared
 * state: controller and manager hold it, and the upright labels read its angle. The glow reads the
 * manager to learn whether a win is showing. UseAsLuckWheelHudButton must come after
 * BuildLuckWheel, because it dereferences the manager in the LuckWheel returned.
 */
#include "game/ads/setup/luck_wheel_builder.h"

#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/ads/luck_spin_controller.h"
#include "game/ads/luck_spin_manager.h"
#include "game/ads/setup/offers_kit.h"
#include "game/ui/panel_kit.h"
#include "game/ui/ui_layers.h"

namespace game {
namespace {

using offers::Kit;
using sky::Color;
using sky::GameObject;
using sky::Vec2;

// Diameter of the turning disc in canvas units. Shadow, rim, lights, edges, glow and pointer
// derive from it, but kRewardRadius does not: 186 is about two thirds of the 280 radius and needs
// changing along with it.
constexpr float kWheelSize = 560;
// A sector's icon and amount stand together about this far out from the hub.
constexpr float kRewardRadius = 186;

sky::Shape IconOf(RewardType t) {
  switch (t) {
    case RewardType::Wins: return sky::Shape::Star;
    case RewardType::Jumps: return sky::Shape::Chevron;
    case RewardType::Height: return sky::Shape::Arrow;
  }
  return sky::Shape::Star;
}

// Height is divided by 100 and shown with an m, so 250 becomes 2.5; wins and jumps are cut to
// whole numbers, so 12.7 would read +12, the same cut as the intValue given to the manager.
std::string AmountText(const WheelSectorData& s) {
  if (s.reward == RewardType::Height) return sky::Format("+{0}m", s.amount / 100);
  return sky::Format("+{0}", static_cast<int>(s.amount));
}

// Placed about the wheel's centre, turned `degrees` counter-clockwise.
GameObject& Spoke(Kit& k, GameObject& wheel, const std::string& name, float degrees) {
  auto& go = k.Fill(name, &wheel);
  go.GetComponent<sky::RectTransform>()->localRotationZ = degrees;
  return go;
}

// Upright on screen from the first frame, before its own start.
void KeepUpright(GameObject& go, sky::RectTransform* wheel, float spokeAngle, Vec2 offset) {
  auto& u = go.AddComponent<UprightOnWheel>();
  u.wheel = wheel;
  u.spokeAngle = spokeAngle;
  u.centre = Vec2(0, kRewardRadius);
  u.offset = offset;
  u.Straighten();
}

}  // namespace

// Works in the spoke's own axes, which are turned by the wheel's angle plus the spoke's. Rotation
// and offset are both turned back by that sum. With the wheel at 0 and the spoke at 90, back is
// -90 and the offset (0, 28) becomes (28, 0) in the spoke, which is straight up on the screen.
void UprightOnWheel::Straighten() {
  auto* self = gameObject().GetComponent<sky::RectTransform>();
  if (!self) return;
  const float turned = (wheel ? wheel->localRotationZ : 0.0f) + spokeAngle;
  // Whole turns do not change the pose, so only the remainder is kept and the sine and cosine get
  // small angles: 1125 leaves 45, and back is -45.
  const float back = -std::fmod(turned, 360.0f);
  self->localRotationZ = back;
  const float r = back * 3.14159265f / 180;
  const float c = std::cos(r), s = std::sin(r);
  self->anchoredPosition = centre + Vec2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
}

// A win is on show during a cooldown, with the wheel at rest and at least one spin paid. The last
// test keeps the glow dark in a cooldown that no paid spin led to.
void WonSectorGlow::LateUpdate() {
  if (!glow) return;
  const bool won = manager && manager->isCooldown && !manager->isSpinning && manager->spinsPaid() > 0;
  if (glow->activeSelf() != won) glow->SetActive(won);
  if (!won || !band) return;
  // The sine is moved into 0 to 1, then spread between the two alphas. With the defaults the band
  // swings between 0.08 and 0.28, one pulse taking 2 pi / 4, about 1.57 seconds.
  const float wave = 0.5f + 0.5f * std::sin(static_cast<float>(sky::Time::time()) * pulseSpeed);
  band->color.a = alphaLow + (alphaHigh - alphaLow) * wave;
}

LuckWheel BuildLuckWheel(sky::World& w, const OffersData& data) {
  Kit k{w};
  LuckWheel out;
  // The house modal card: dimmed screen, light card, gold header, close button.
  kit::ModalCard modal = kit::BuildModalCard(w, "LuckSpinCanvas", "LUCKY WHEEL", {980, 1030}, ui_layers::kShop,
                                             /*withClose=*/true, kit::kGold);
  auto& canvas = *modal.root;
  auto& card = *modal.card;
  out.canvas = &canvas;
  k.Text(card, "Subtitle", "Spin for wins, jumps and height!", {0, 372}, {800, 40}, 30, kit::kInk, false);

  // The wheel: a static rim with lights, the turning disc, the pointer above.
  const Vec2 centre{0, 0};
  auto& shadow = k.Node("WheelShadow", &card, {0.5f, 0.5f}, centre + Vec2(0, -10), Vec2(kWheelSize + 70));
  k.Img(shadow, Color(0, 0, 0, 0.35f), sky::Sprite::Of(sky::Shape::SoftCircle));
  auto& rim = k.Node("WheelRim", &card, {0.5f, 0.5f}, centre, Vec2(kWheelSize + 48));
  k.Img(rim, offers::kGold, sky::Sprite::Of(sky::Shape::Circle));
  // Sixteen steps of 22.5 degrees close the circle. The radius (560 + 24) / 2 = 292 lies midway
  // between the disc's edge at 280 and the rim's at 304.
  for (int i = 0; i < 16; ++i) {
    float a = static_cast<float>(i) * 22.5f * 3.14159265f / 180;
    float r = (kWheelSize + 24) / 2;
    auto& bulb = k.Node("Light" + std::to_string(i), &rim, {0.5f, 0.5f}, {std::sin(a) * r, std::cos(a) * r}, {16, 16});
    k.Img(bulb, i % 2 ? Color::White() : Color::Hex(0xFFF4C2), sky::Sprite::Of(sky::Shape::Circle));
  }
  auto& wheelGo = k.Node("Wheel", &card, {0.5f, 0.5f}, centre, Vec2(kWheelSize));
  auto* wheel = wheelGo.GetComponent<sky::RectTransform>();
  k.Img(wheelGo, Color::Hex(0x2B3A5E), sky::Sprite::Of(sky::Shape::Circle));

  auto& obj = w.CreateObject("LuckSpin");
  auto& controller = obj.AddComponent<LuckSpinController>();
  auto& manager = obj.AddComponent<LuckSpinManager>();
  out.controller = &controller;
  out.manager = &manager;
  controller.wheel = wheel;
  manager.wheel = wheel;
  controller.minSpins = data.minSpins;
  controller.maxSpins = data.maxSpins;
  controller.spinDuration = data.spinDuration;
  manager.cooldownDuration = data.wheelCooldown;

  // Sector a is centred a × s counter-clockwise from the top, where the wheel
  // stops it; its reward is entry (n − a) mod n of the manager's list.
  const int n = static_cast<int>(data.sectors.size());
  // An empty list gives a step of 0 instead of a division by zero; the sector loops then do
  // nothing and no glow is built.
  const float s = n > 0 ? 360.0f / static_cast<float>(n) : 0.0f;
  manager.sectorRewards.resize(static_cast<std::size_t>(n));
  for (int a = 0; a < n; ++a) {
    const WheelSectorData& d = data.sectors[static_cast<std::size_t>(a)];
    // The filled arc begins at the spoke's top, so the spoke is turned back half a step to centre
    // it. With 8 sectors s is 45, and sector 1 runs from 22.5 to 67.5 degrees around its centre at
    // 45.
    auto& sector = Spoke(k, wheelGo, "Sector" + std::to_string(a), static_cast<float>(a) * s - s / 2);
    auto& img = k.Img(sector, d.color, sky::Sprite::Of(sky::Shape::Circle));
    img.fillMethod = sky::Image::FillMethod::Radial360;
    img.fillFromEnd = true;  // counter-clockwise from the top
    img.fillAmount = 1.0f / static_cast<float>(n);
    controller.sectors.push_back({&sector, d.probability});
    // With 8 sectors, a = 1 writes entry 7 and a = 7 writes entry 1. For a = 0 the difference is
    // 8, one past the end, and the modulo brings it back to 0.
    SectorReward& r = manager.sectorRewards[static_cast<std::size_t>((n - a) % n)];
    r.sectorName = sky::Format("{0} {1}", RewardTypeName(d.reward), d.amount);
    r.rewardType = d.reward;
    r.intValue = static_cast<int>(d.amount);
    r.floatValue = d.amount;
  }
  // One line per boundary, on the clockwise side of its sector; a lone sector has no boundary,
  // hence n > 1. The bar's pivot is at its foot, so it reaches from the centre to the disc's edge,
  // 280 units out.
  for (int a = 0; a < n && n > 1; ++a) {
    auto& line = Spoke(k, wheelGo, "Edge" + std::to_string(a), static_cast<float>(a) * s - s / 2);
    auto& bar = k.Node("Bar", &line, {0.5f, 0.5f}, {0, 0}, {6, kWheelSize / 2}, {0.5f, 0});
    k.Img(bar, Color(1, 1, 1, 0.85f), sky::Sprite::Rect());
  }
  for (int a = 0; a < n; ++a) {
    const WheelSectorData& d = data.sectors[static_cast<std::size_t>(a)];
    const float spokeAngle = static_cast<float>(a) * s;
    auto& spoke = Spoke(k, wheelGo, "Reward" + std::to_string(a), spokeAngle);
    // The icon over its amount, both upright.
    auto& disc = k.Node("Icon", &spoke, {0.5f, 0.5f}, {0, kRewardRadius}, {62, 62});
    // The 62 high icon, raised by 28, reaches down to -3; the 44 high amount, lowered by 28,
    // reaches up to -6, so the two boxes do not overlap.
    KeepUpright(disc, wheel, spokeAngle, {0, 28});
    k.Img(disc, Color(1, 1, 1, 0.92f), sky::Sprite::Of(sky::Shape::Circle));
    auto& glyph = k.Node("Glyph", &disc, {0.5f, 0.5f}, {0, 0}, {40, 40});
    k.Img(glyph, d.color * Color(0.75f, 0.75f, 0.75f, 1), sky::Sprite::Of(IconOf(d.reward)));
    // Height reads as an arrow pointing up.
    if (d.reward == RewardType::Height) glyph.GetComponent<sky::RectTransform>()->localRotationZ = 90;
    auto& amount = k.Text(spoke, "Amount", AmountText(d), {0, kRewardRadius}, {112, 44}, 34, Color::White(), true);
    amount.autoSize = true;
    amount.fontSizeMin = 22;
    amount.fontSizeMax = 34;
    amount.shadow = true;
    KeepUpright(amount.gameObject(), wheel, spokeAngle, {0, -28});
  }
  auto& hub = k.Node("Hub", &wheelGo, {0.5f, 0.5f}, {0, 0}, {104, 104});
  k.Img(hub, Color::White(), sky::Sprite::Of(sky::Shape::Circle));
  auto& hubIn = k.Node("Inner", &hub, {0.5f, 0.5f}, {0, 0}, {64, 64});
  k.Img(hubIn, offers::kGold, sky::Sprite::Of(sky::Shape::Star));

  // The won sector's glow, fixed under the pointer (sector 0's place at rest).
  if (n > 0) {
    auto& glowGo = k.Node("WonSector", &card, {0.5f, 0.5f}, centre, Vec2(kWheelSize));
    // Both arcs start half a step clockwise of the top. With 8 sectors the won arc covers 45
    // degrees counter-clockwise, from -22.5 to 22.5, and the other covers the remaining 315
    // clockwise, so they meet without a gap.
    glowGo.GetComponent<sky::RectTransform>()->localRotationZ = -s / 2;
    // Arcs from the top: counter-clockwise over the won sector, or clockwise over the others.
    auto arc = [&](const char* name, float thickness, const Color& c, bool wonSector) -> sky::Image& {
      auto& go = k.Fill(name, &glowGo);
      auto& img = k.Img(go, c, sky::Sprite::Of(sky::Shape::Ring, thickness));
      img.fillMethod = sky::Image::FillMethod::Radial360;
      img.fillFromEnd = wonSector;
      img.fillAmount = wonSector ? 1.0f / static_cast<float>(n) : 1.0f - 1.0f / static_cast<float>(n);
      return img;
    };
    // Sits on the card and not on glowGo, which it hides: a component on the hidden object would
    // get no update in which to show it again.
    auto& glow = card.AddComponent<WonSectorGlow>();
    arc("Others", 0.825f, Color(0.04f, 0.07f, 0.16f, 0.42f), false);  // the rest dimmed, the hub left bright
    glow.band = &arc("Band", 0.62f, Color(1, 1, 1, 0.2f), true);
    arc("Rim", 0.07f, Color::White(), true);
    glow.glow = &glowGo;
    glow.manager = &manager;
    glowGo.SetActive(false);
    out.wonGlow = &glow;
  }

  // Centred 6 above the disc's edge, at 286, and 96 high, so it reaches down to 238 and overlaps
  // the sector at the top by 42.
  auto& pointer = k.Node("Pointer", &card, {0.5f, 0.5f}, centre + Vec2(0, kWheelSize / 2 + 6), {84, 96});
  k.Img(pointer, Color(0, 0, 0, 0.3f), sky::Sprite::Of(sky::Shape::Triangle));
  pointer.GetComponent<sky::RectTransform>()->localRotationZ = 180;
  auto& tip = k.Node("Tip", &pointer, {0.5f, 0.5f}, {0, 6}, {70, 80});
  k.Img(tip, offers::kBerry, sky::Sprite::Of(sky::Shape::Triangle));
  controller.pointer = pointer.GetComponent<sky::RectTransform>();

  // Spin, or the countdown in its place.
  auto& spin = k.ButtonAt(card, "SpinButton", "SPIN", {0, -395}, {400, 120}, offers::kLeaf, Color::Hex(0x0B3A16), "AD");
  manager.spinButton = &spin;
  auto& timer = k.Node("Timer", &card, {0.5f, 0.5f}, {0, -395}, {520, 130});
  k.Img(timer, offers::kPanelSoft, sky::Sprite::RoundedRect(40));
  k.Text(timer, "Caption", "Next spin in", {0, 30}, {480, 44}, 30, offers::kMist, false);
  auto& cooldown = k.Text(timer, "CooldownText", "05:00", {0, -22}, {480, 64}, 54, offers::kGold, true);
  manager.timerUI = &timer;
  manager.cooldownText = &cooldown;
  manager.luckSpinExitButton = modal.closeButton;
  auto& win = k.Text(card, "WinText", "", {0, -320}, {700, 50}, 36, kit::kInk, true);
  controller.winText = &win;
  manager.spinCanvas = &canvas;
  return out;
}

void UseAsLuckWheelHudButton(LuckWheel& wheel, const kit::HudButton& hb, GameObject* gameCanvas) {
  Kit k{hb.root->world()};
  // A small wheel for the icon: four coloured quarters and a hub.
  hb.icon->gameObject().SetActive(false);
  GameObject& disc = hb.icon->transform().parent()->gameObject();
  const Color quarters[4] = {offers::kGold, offers::kLeaf, offers::kSky, offers::kBerry};
  for (int i = 0; i < 4; ++i) {
    auto& q = k.Node("Quarter" + std::to_string(i), &disc, {0.5f, 0.5f}, {0, 0}, {78, 78});
    auto& img = k.Img(q, quarters[i], sky::Sprite::Of(sky::Shape::Circle));
    img.fillMethod = sky::Image::FillMethod::Radial360;
    img.fillAmount = 0.25f;
    // The quarters stand at 0, -90, -180 and -270 degrees, so four fills of 0.25 close the circle.
    q.GetComponent<sky::RectTransform>()->localRotationZ = -90.0f * static_cast<float>(i);
  }
  auto& hub = k.Node("Hub", &disc, {0.5f, 0.5f}, {0, 0}, {22, 22});
  k.Img(hub, Color::White(), sky::Sprite::Of(sky::Shape::Circle));
  // Top right, away from the counters (on a phone held upright the height
  // counter's growth text ends just left of the button).
  auto& marker = k.Node("Warning", hb.root, {1, 1}, {-12, -12}, {42, 42});
  auto& markerImg = k.Img(marker, Color::Hex(0xFF3B30), sky::Sprite::Of(sky::Shape::Circle));
  k.Text(marker, "Mark", "!", {0, 0}, {42, 42}, 32, Color::White(), true);
  // The countdown's pill is its label's own object, so it shows and hides with the text.
  auto& pill = k.Node("CooldownText", hb.root, {0.5f, 0.5f}, {0, -8}, {124, 44});
  k.Img(pill, Color::Hex(0x14213D, 0.92f), sky::Sprite::RoundedRect(20));
  auto& text = kit::PanelKit(hb.root->world()).Text(pill, "05:00", 30, offers::kGold, true);
  LuckSpinManager& m = *wheel.manager;
  m.mainMenuSpinButton = hb.button;
  m.warningImage = &markerImg;
  m.externalCooldownText = &text;
  m.gameCanvas = gameCanvas;
  wheel.hudButton = hb.root;
}

}  // namespace game
