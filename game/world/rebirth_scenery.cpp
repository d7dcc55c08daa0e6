/*
 * Builds the rebirth station, the portal, the summit sign, the trophy, the climbing shortcut and
 * two screen panels out of primitives, colliders, labels and particles, and wires the pieces into
 * the controllers' fields. Root places and turns a prop, and the Props helpers hang parts, boards
 * and sparkles under it. The panel builders write widget references into a controller that already
 * exists, so the station or shortcut zone has to be built first. Two components defined here,
 * StationBoard and PortalLook, then poll their controller every frame and change the visuals when
 * its state does.
 */
#include "game/core/game_layers.h"
#include "game/world/rebirth_scenery.h"

#include <cmath>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/time.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "game/core/game_manager.h"
#include "game/ui/panel_kit.h"
#include "game/ui/ui_layers.h"
#include "game/world/bonus_visuals.h"
#include "game/world/climbing_shortcut.h"
#include "game/world/portal_controller.h"
#include "game/world/rebirth_controller.h"
#include "game/world/summit_sign.h"

namespace game::scenery {
namespace {

using sky::Color;
using sky::GameObject;
using sky::PrimitiveType;
using sky::ShaderKind;
using sky::Vec2;
using sky::Vec3;

const Color kGold = Color::Hex(0xFFC93C);
const Color kNight = Color::Hex(0x1C2A4A, 0.9f);
const Color kStone = Color::Hex(0xEDE6F7);
// Canvas units from the right edge past the HUD's button column (its buttons'
// centres sit 88 in, their captions are 170 wide) and the card's shadow.
constexpr float kHudColumnClearance = 190;
// The station's board, in metres of the station's frame. Seen from the usual
// orbit (5 units out, 20 degrees up) of a player at the pad, it fits between the
// HUD's counters at the top of the screen and the lines over the player's head,
// and it is narrow enough for a phone held upright.
constexpr float kBoardWidth = 4.4f, kBoardHeight = 1.4f, kBoardBottom = 3.45f, kBoardZ = -2.9f;

// Swaps the portal's look between closed and open: a dim veil and a "3 WINS
// TO OPEN" line while closed, a bright swirl once open.
class PortalLook : public sky::Component {
 public:
  // Until this is set, Update does nothing and the closed look from Start stays.
  sky::Ref<PortalController> portal;
  sky::Ref<sky::MeshRenderer> veil, halo;
  sky::Ref<GameObject> lockedLine;
  sky::Ref<sky::Label> lockedText;
  // Made once by BuildPortal and swapped by pointer, so a change of state creates no material.
  std::shared_ptr<sky::Material> closed, open, haloClosed, haloOpen;
  // The state last applied; Update compares it with the portal's so that the swap happens only on
  // a change.
  bool shownOpen = false;
  // Degrees turned so far. It is kept while the portal is closed, so the swirl resumes from the
  // same angle.
  float spin = 0;

  void Start() override { Apply(false); }
  void Update() override {
    if (!portal) return;
    bool isOpen = portal->isOpen;
    // The started_ test covers an Update that comes before any Apply: shownOpen is false by
    // default, so a closed portal would otherwise look already handled.
    if (isOpen != shownOpen || !started_) Apply(isOpen);
    // Rewritten every frame while closed, so the line follows the GameManager's current figure.
    // Without a GameManager the text set by BuildPortal remains.
    if (!isOpen && lockedText)
      if (auto* gm = GameManager::Instance())
        lockedText->SetText(std::to_string(gm->WinsToOpenPortal) + " WINS TO OPEN");
    if (isOpen && veil) {
      // At 40 degrees a second a full turn takes 9 seconds. The 90 about x repeats the rotation
      // BuildPortal gave the veil; leaving it out would lay the disc flat.
      spin += sky::Time::deltaTime() * 40;
      veil->transform().SetLocalRotation(sky::Euler(90, 0, spin));
    }
  }

 private:
  void Apply(bool isOpen) {
    started_ = true;
    shownOpen = isOpen;
    if (veil) veil->sharedMaterial = isOpen ? open : closed;
    if (halo) halo->sharedMaterial = isOpen ? haloOpen : haloClosed;
    if (lockedLine) lockedLine->SetActive(!isOpen);
  }
  bool started_ = false;
};

// Mirrors the station's figures on its board, so they read from across the
// plaza: the growth per step now and after the next rebirth, the rebirths
// done, the price, and whether the free rebirth is there or how long to wait.
class StationBoard : public sky::Component {
 public:
  sky::Ref<RebirthController> station;
  sky::Ref<sky::Label> growth, counts, free;
  sky::Ref<GameObject> info;  // the station's information text: while shown, the figures step aside
  // The objects hidden while the information text is up: icon, title and the three lines of
  // figures. Null entries are skipped.
  std::vector<sky::Ref<GameObject>> figures;

  // Works by polling: it first settles whether figures or information text own the board, then
  // collects the values the texts depend on and rewrites just the lines whose values differ from
  // the last frame's. The station's fields are read and never written here.
  void Update() override {
    if (!station) return;
    const bool infoShown = info && info->activeSelf();
    // figuresHidden_ starts out false, so shownOnce_ forces one pass on the first frame and the
    // figures' active state is set explicitly even if the text is hidden.
    if (infoShown != figuresHidden_ || !shownOnce_) {
      figuresHidden_ = infoShown;
      for (auto& f : figures)
        if (f) f->SetActive(!infoShown);
    }
    auto* gm = GameManager::Instance();
    const float step = gm ? static_cast<float>(gm->autoMaxJumpHeightIncrement) : 0.0f;
    // The texts are made again only when what they show changes (not every frame).
    Shown now{step, station->rebirthBonus, station->rebirthCount, station->winsForRebirth, -1};
    if (free) {
      // Both tests are needed: with the cooldown switched off, FreeRebirthAvailable is true even
      // if a later time is still stored. Whole seconds form the key, so 299.5 s left becomes 299
      // and the line is remade about once a second rather than each frame.
      double r = station->nextFreeRebirthTime - sky::Time::time();
      if (!station->FreeRebirthAvailable() && r > 0) now.freeSeconds = static_cast<std::int64_t>(r);
    }
    // Taken before shownOnce_ is set. shown_ starts zeroed, so a real value of 0 would look
    // unchanged and its line would stay empty without this flag.
    const bool first = !shownOnce_;
    shownOnce_ = true;
    // Both figures depend on the step, so a change in either step or bonus remakes the line. A
    // step of 10 with a bonus of 50 shows 0.1 now and 0.6 after the rebirth.
    if (growth && (first || now.step != shown_.step || now.bonus != shown_.bonus))
      growth->SetText(sky::Format("GROWTH  +{0}  >  <color=#7CFF9B>+{1}</color> m/s", step / 100,
                                  (step + station->rebirthBonus) / 100));
    if (counts && (first || now.count != shown_.count || now.price != shown_.price))
      counts->SetText(sky::Format("REBIRTHS {0}     PRICE <color=#FFC93C>{1} WINS</color>", station->rebirthCount,
                                  station->winsForRebirth));
    if (free && (first || now.freeSeconds != shown_.freeSeconds)) {
      // The casts drop fractions: 125.7 s gives 2 minutes and 5 seconds, shown as 02:05. In the -1
      // case the value is not used.
      double r = station->nextFreeRebirthTime - sky::Time::time();
      if (now.freeSeconds < 0)
        free->SetText("FREE REBIRTH: watch an ad");
      else
        free->SetText(sky::Format("FREE REBIRTH in {0:00}:{1:00}", static_cast<std::int64_t>(r / 60),
                                  static_cast<std::int64_t>(std::fmod(r, 60.0))));
    }
    // Stored last, since the comparisons above need the previous frame's values.
    shown_ = now;
  }

 private:
  // The values the three lines are made from. A new figure on the board needs a field here and a
  // comparison in Update, or its line will not follow the change.
  struct Shown {
    float step, bonus;
    std::int32_t count, price;
    std::int64_t freeSeconds;  // whole seconds left, -1 when the free rebirth is there
  };
  Shown shown_{};
  bool shownOnce_ = false;
  bool figuresHidden_ = false;
};

}  // namespace

// Props ----------------------------------------------------------------------------

std::shared_ptr<sky::Material> Props::Paint(const Color& c, ShaderKind kind, Color emission) {
  auto m = sky::Material::Create(kind);
  m->SetColor("_Color", c);
  // Emission is set only on shaders that have the property, so a glow colour passed with another
  // kind is dropped.
  if (m->HasProperty("_EmissionColor")) m->SetColor("_EmissionColor", emission);
  return m;
}

// Gives the object a primitive mesh and a material that may be shared with other parts. Flat,
// glowing and transparent pieces pass false for shadows so that light effects cast none.
sky::MeshRenderer& Props::Mesh(GameObject& go, PrimitiveType type, std::shared_ptr<sky::Material> m, bool shadows) {
  auto& r = go.AddComponent<sky::MeshRenderer>();
  r.mesh = sky::Mesh::Primitive(type);
  r.sharedMaterial = std::move(m);
  r.castShadows = shadows;
  return r;
}

// Position and scale are relative to the parent, and a scale set here also stretches whatever is
// later hung under the object. That is why groups such as the pad or the star are left unscaled
// and their parts carry the sizes.
GameObject& Props::Child(const std::string& name, GameObject& parent, Vec3 local, Vec3 scale) {
  auto& go = w.CreateObject(name, &parent);
  go.transform().SetLocalPosition(local);
  go.transform().SetLocalScale(scale);
  return go;
}

GameObject& Props::Part(const std::string& name, GameObject& parent, PrimitiveType type, Vec3 local, Vec3 scale,
                        std::shared_ptr<sky::Material> m, bool shadows) {
  auto& go = Child(name, parent, local, scale);
  Mesh(go, type, std::move(m), shadows);
  return go;
}

// A part the player can stand on: it goes on the Ground layer and gets a box collider. The
// collider is left at its default size, so its extent comes from the object's scale, which is the
// `size` passed in.
GameObject& Props::Step(const std::string& name, GameObject& parent, Vec3 local, Vec3 size, const Color& c) {
  auto& go = Part(name, parent, PrimitiveType::Box, local, size, Paint(c));
  go.SetLayer(game::Layers::Ground);
  go.AddComponent<sky::BoxCollider>();
  return go;
}

// A looping emitter of fading sparks that drift upward, because the gravity factor is negative. A
// spark lives 1.6 s, so a rate of 26 keeps about 42 alive, under the cap of 48; rates above 30
// would run into the cap. Callers may adjust the returned system, as BuildPortal does.
sky::ParticleSystem& Props::Sparkles(GameObject& parent, const Color& c, float radius, float rate, Vec3 local) {
  auto& s = Child("Sparkle", parent, local);
  auto& p = s.AddComponent<sky::ParticleSystem>();
  p.loop = true;
  p.playOnAwake = true;
  p.duration = 1;
  p.startLifetime = 1.6f;
  p.rateOverTime = rate;
  p.startSpeed = 0.9f;
  p.startSize = 0.2f;
  p.shape = sky::ParticleSystem::Shape::Hemisphere;
  p.shapeRadius = radius;
  p.gravityModifier = -0.08f;
  p.startColor = c;
  p.colorOverLifetime = true;
  // The colour over a spark's life is white throughout and only its alpha falls, so the tint comes
  // from startColor while the spark fades out.
  p.colorStart = Color(1, 1, 1, 1);
  p.colorEnd = Color(1, 1, 1, 0);
  p.sizeOverLifetime = true;
  p.sizeStart = 1;
  p.sizeEnd = 0.2f;
  p.blend = sky::ParticleSystem::Blend::Additive;
  p.maxParticles = 48;
  return p;
}

// Makes a world-space canvas of `size` canvas units that ends up `metresWide` across. At scale 1 a
// unit is a centimetre, so the uniform scale is the wanted width over size.x / 100: 560 units at 5
// m give 5 / 5.6, about 0.89, and a height of 210 units becomes about 1.9 m.
GameObject& Props::Board(const std::string& name, GameObject& parent, Vec3 local, Vec2 size, float metresWide) {
  auto& b = Child(name, parent, local, Vec3(metresWide / (size.x * 0.01f)));
  b.SetLayer(sky::Layers::UI);
  b.AddComponent<sky::RectTransform>().sizeDelta = size;
  b.AddComponent<sky::Canvas>().renderMode = sky::Canvas::Mode::WorldSpace;
  return b;
}

// Position and size are in the canvas units of the board it hangs on, so a caption shrinks and
// grows with the board.
sky::Label& Props::Caption(GameObject& parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                           float fontSize, const Color& c, bool bold) {
  auto& go = w.CreateObject(name, &parent);
  go.SetLayer(sky::Layers::UI);
  auto& rt = go.AddComponent<sky::RectTransform>();
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  auto& l = go.AddComponent<sky::Label>();
  l.SetText(text);
  l.fontSize = fontSize;
  l.color = c;
  l.bold = bold;
  return l;
}

sky::Image& Props::Picture(GameObject& parent, const std::string& name, sky::Sprite sprite, Vec2 pos, Vec2 size,
                           const Color& c) {
  auto& go = w.CreateObject(name, &parent);
  go.SetLayer(sky::Layers::UI);
  auto& rt = go.AddComponent<sky::RectTransform>();
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  auto& img = go.AddComponent<sky::Image>();
  img.sprite = sprite;
  img.color = c;
  // Pictures are decoration, so they take no pointer hits from anything behind them.
  img.raycastTarget = false;
  return img;
}

// Places a prop in world space and turns its forward axis, +z, toward `faceTo`. The builders rely
// on this: positive z is the side people see, and negative z is behind.
GameObject& Root(sky::World& w, const std::string& name, Vec3 at, Vec3 faceTo) {
  auto& go = w.CreateObject(name);
  go.transform().SetPosition(at);
  Vec3 d = faceTo - at;
  // The height difference is dropped so that props stay upright. If the target is straight above
  // or at the same spot, nothing is left to normalise, and the default rotation is kept.
  d.y = 0;
  if (glm::length(d) > 1e-3f) go.transform().SetRotation(sky::LookRotation(glm::normalize(d)));
  return go;
}

// The rebirth station ------------------------------------------------------------------

RebirthController& BuildStation(Props& p, Vec3 at, Vec3 faceTo) {
  GameObject& root = Root(p.w, "RebirthStation", at, faceTo);
  root.SetLayer(game::Layers::Trigger);
  // The station's own trigger: near enough to read the board.
  auto& near = root.AddComponent<sky::BoxCollider>();
  // 13 m square and 3 m high with its centre at 1.5, so it starts at the root's height and reaches
  // 6.5 m to each side, well past the 7.5 m plinth. It shares the root with the RebirthController,
  // whose trigger methods show the information text.
  near.isTrigger = true;
  near.center = {0, 1.5f, 0};
  near.size = {13, 3, 13};
  auto& station = root.AddComponent<RebirthController>();

  // A stepped plinth, each step lower than the character's stride.
  p.Step("Plinth", root, {0, 0.125f, 0}, {7.5f, 0.25f, 7.5f}, Color::Hex(0x5B3FA8));
  // The plinth's top is at 0.25 and this slab is centred at 0.375 with half a height of 0.125, so
  // the walking surface is at 0.5, where the pad is placed.
  p.Step("Top", root, {0, 0.375f, 0}, {5.6f, 0.25f, 5.6f}, kStone);
  p.Part("Trim", root, PrimitiveType::Box, {0, 0.2f, 0}, {7.7f, 0.06f, 7.7f}, p.Paint(kGold, ShaderKind::Unlit), false);

  // The glowing pad: a bright disc, a soft column of light, rising sparks.
  auto& pad = p.Child("Pad", root, {0, 0.5f, 0});
  // Ring, disc and core are stacked 0.02 apart and get narrower upward, so each shows a rim of the
  // one below and no two faces share a height and flicker.
  p.Part("Ring", pad, PrimitiveType::Cylinder, {0, 0.01f, 0}, {3.6f, 0.05f, 3.6f},
         p.Paint(kGold, ShaderKind::Unlit), false);
  p.Part("Disc", pad, PrimitiveType::Cylinder, {0, 0.03f, 0}, {3.1f, 0.05f, 3.1f},
         p.Paint(kMagenta, ShaderKind::Unlit), false);
  p.Part("Core", pad, PrimitiveType::Cylinder, {0, 0.05f, 0}, {1.4f, 0.05f, 1.4f},
         p.Paint(Color::Hex(0xFFF0FF), ShaderKind::Unlit), false);
  // The cylinder primitive is 2 high, so a y scale of 1.6 makes a 3.2 m column; centred at 1.6, it
  // stands on the pad.
  p.Part("Beam", pad, PrimitiveType::Cylinder, {0, 1.6f, 0}, {3.0f, 1.6f, 3.0f},
         p.Paint(Color(0.91f, 0.42f, 1.0f, 0.16f), ShaderKind::Transparent), false);
  p.Sparkles(pad, Color::Hex(0xF4C6FF), 1.3f, 14, {0, 0.1f, 0});
  // A separate object, so that stepping on the pad and nearing the station raise separate trigger
  // events. The box is 2 m high and centred 1 m up, so it starts at the pad's surface; at 2.6 m
  // wide it lies within the 3.1 m disc.
  auto& padTrigger = p.Child("PadTrigger", pad, {0, 1.0f, 0});
  padTrigger.SetLayer(game::Layers::Trigger);
  auto& padBox = padTrigger.AddComponent<sky::BoxCollider>();
  padBox.isTrigger = true;
  padBox.size = {2.6f, 2, 2.6f};
  // Handing over the station here spares the collider its search among the parents in Start.
  padTrigger.AddComponent<RebirthBonusCollider>().rebirthController = &station;
  station.rebirthBonusObject = &pad;

  // Two posts behind the pad carry the board (its size and height: kBoard*).
  const auto post = p.Paint(Color::Hex(0x3B2A78));
  // Gives the board's centre at 3.45 + 0.7 = 4.15 and the posts' top at 3.45 + 1.4 + 0.1 = 4.95,
  // just above the board's upper edge.
  const float boardY = kBoardBottom + kBoardHeight / 2, postTop = kBoardBottom + kBoardHeight + 0.1f;
  // The posts stand at 2.35 to each side; with a radius of 0.15 their inner edge meets the board's
  // edge at 2.2.
  for (float x : {-kBoardWidth / 2 - 0.15f, kBoardWidth / 2 + 0.15f}) {
    auto& pole = p.Part(x < 0 ? "PostLeft" : "PostRight", root, PrimitiveType::Cylinder, {x, postTop / 2, kBoardZ},
                        {0.3f, postTop / 2, 0.3f}, post);
    pole.SetLayer(game::Layers::Obstacle);
    // The box is 2 high to match the unscaled cylinder; the post's own y scale of postTop / 2 then
    // stretches both to full height.
    pole.AddComponent<sky::BoxCollider>().size = {1, 2, 1};
    p.Part(x < 0 ? "KnobLeft" : "KnobRight", root, PrimitiveType::Sphere, {x, postTop + 0.1f, kBoardZ}, Vec3(0.5f),
           p.Paint(kGold, ShaderKind::Lit, Color(0.4f, 0.3f, 0.05f, 1)));
  }
  // The face turns to the camera like every world canvas, so nothing solid may
  // stand right behind it (its upper half would sink into it when seen from
  // above). An unseen block keeps the camera out of it instead.
  auto& block = p.Child("BoardBlock", root, {0, boardY, kBoardZ}, {kBoardWidth, kBoardHeight, 0.6f});
  block.SetLayer(game::Layers::CameraBlock);
  // A trigger, so it blocks no movement; the CameraBlock layer is what marks it for the camera.
  block.AddComponent<sky::BoxCollider>().isTrigger = true;
  const Vec2 face{kBoardWidth * 100, kBoardHeight * 100};  // canvas units, a centimetre each
  auto& board = p.Board("Board", root, {0, boardY, kBoardZ}, face, kBoardWidth);
  auto& faceObj = p.w.CreateObject("Face", &board);
  faceObj.SetLayer(sky::Layers::UI);
  faceObj.AddComponent<sky::RectTransform>().Stretch();
  auto& faceImg = faceObj.AddComponent<sky::Image>();
  faceImg.sprite = sky::Sprite::RoundedRect(30);
  faceImg.color = Color::Hex(0x3A2580);
  faceImg.gradient = true;
  faceImg.gradientTop = Color::Hex(0x7B4FE0);
  faceImg.raycastTarget = false;
  p.Picture(board, "Rim", sky::Sprite::RoundedRectOutline(30, 6), {0, 0}, face, kGold);
  // From across the plaza the face shows the title and the figures; near the
  // station the information text takes the whole face instead. The READY badge
  // (shown while a rebirth is affordable) sits on the top edge, clear of both.
  auto& mirror = root.AddComponent<StationBoard>();
  mirror.station = &station;
  // The face runs from 70 down to -70 around its centre, so the title line sits at 40 and the
  // figures follow below at 2, -30 and -57.
  const float titleY = face.y / 2 - 30;
  auto& icon = p.Picture(board, "Icon", sky::Sprite::Of(sky::Shape::Arrow), {-175, titleY}, {44, 44}, kGold);
  icon.gameObject().GetComponent<sky::RectTransform>()->localRotationZ = 90;
  auto& title = p.Caption(board, "Title", "REBIRTH", {-50, titleY}, {230, 56}, 46, Color::White());
  title.shadow = true;
  // Makes one line of figures, empty until StationBoard writes it. The text may shrink to 60% of
  // its size, for example from 26 to 15.6, so that long numbers still fit the 416 units of width.
  auto line = [&](const char* name, float y, float height, float size, const Color& c) -> sky::Label& {
    auto& l = p.Caption(board, name, "", {0, y}, {face.x - 24, height}, size, c);
    l.autoSize = true;
    l.fontSizeMin = size * 0.6f;
    l.fontSizeMax = size;
    return l;
  };
  mirror.growth = &line("Growth", 2, 34, 26, Color::White());
  mirror.counts = &line("Counts", -30, 32, 24, Color::White());
  mirror.free = &line("Free", -57, 28, 20, Color::Hex(0xF1E4FF));
  // Face, rim and badge are left out of this list, so they remain when the information text takes
  // over.
  mirror.figures = {&icon.gameObject(), &title.gameObject(), &mirror.growth->gameObject(),
                    &mirror.counts->gameObject(), &mirror.free->gameObject()};
  // One object carries the dark inset and the text, so showing the text shows both.
  auto& infoBack = p.Picture(board, "InfoText", sky::Sprite::RoundedRect(22), {0, 0}, face - Vec2(14), kNight);
  auto& info = infoBack.gameObject().AddComponent<sky::Label>();
  info.fontSize = 28;
  info.bold = true;
  info.color = Color::White();
  info.autoSize = true;
  info.fontSizeMin = 16;
  info.fontSizeMax = 30;
  // The controller switches this label's object on and off, and StationBoard watches the same
  // object through mirror.info. That shared active flag is the only link between the two, so both
  // must point to the same object.
  station.infoText = &info;
  infoBack.gameObject().SetActive(false);
  mirror.info = &infoBack.gameObject();
  // Centred on the top edge at y 70, half of it stands above the face. It spans x 90 to 210, while
  // the title box ends at 65.
  auto& readyGlow = p.Picture(board, "ReadyBadge", sky::Sprite::RoundedRect(18), {150, face.y / 2}, {120, 36}, kGold);
  p.Caption(readyGlow.gameObject(), "Text", "READY!", {0, 0}, {120, 36}, 24, Color::Hex(0x3A2580));
  // Starts hidden; the controller shows it once the wins reach the price.
  readyGlow.gameObject().SetActive(false);
  station.rebirthReadyImage = &readyGlow;  // tells from afar that a rebirth is affordable
  return station;
}

// Fills the station's label and button fields, so it has to run before the station's Start:
// listeners are attached there once, and a button still missing then is skipped. The texts given
// here are placeholders until UpdateInfoText writes the real figures.
GameObject& BuildRebirthPanel(sky::World& w, RebirthController& station) {
  kit::PanelKit k(w);
  auto& root = w.CreateObject("RebirthCanvas");
  kit::ScreenCanvas(root, ui_layers::kShop);
  const Vec2 size{860, 700};
  // 40 units larger than the card and centred 10 lower, so the shadow shows 30 units below the
  // card but only 10 above it.
  auto& shadow = k.Node("CardShadow", &root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, size + Vec2(40));
  k.Img(shadow, Color(0, 0, 0, 0.35f), sky::Sprite::RoundedRect(56, 24));
  auto& card = k.Node("Card", &root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, size);
  k.Img(card, kit::kCard, sky::Sprite::RoundedRect(44), true);
  auto& head = k.Node("Header", &card, {0.5f, 1}, {0.5f, 1}, {0, 0}, {size.x, 120});
  auto& hi = k.Img(head, kViolet, sky::Sprite::RoundedRect(44));
  hi.gradient = true;
  hi.gradientTop = kMagenta;
  // Hangs from 76 to 120 units below the card's top, over the header's lower corners. Those are
  // rounded by 44, and this flat strip of the same violet squares them off against the card.
  auto& edge = k.Node("HeaderEdge", &card, {0.5f, 1}, {0.5f, 0}, {0, -120}, {size.x, 44});
  k.Img(edge, kViolet, sky::Sprite::Rect());
  auto& title = k.Node("Title", &card, {0.5f, 1}, {0.5f, 1}, {0, -14}, {size.x - 240, 110});
  station.rebirthUIText = &k.Text(title, "REBIRTH", 60, Color::White());
  station.exitButton = &k.CloseButton(&card, {1, 1}, {-64, -60}, "ExitButton");
  // The HUD's button column stays visible beside this card: on a narrow screen
  // the card shrinks to stay clear of it on the right (and as far from the left edge).
  auto& fit = root.AddComponent<kit::FitToCanvas>();
  fit.card = &card;
  fit.shadow = &shadow;
  fit.margin = {kHudColumnClearance, 40};

  // Growth now -> after the rebirth.
  auto tile = [&](const std::string& name, float x, const std::string& caption, const Color& ink) -> sky::Label& {
    // At 340 wide and centred 215 to each side, the two tiles leave a gap of 90 in the middle for
    // the 64-unit arrow, whose height of -235 is the tiles' middle: -150 - 85.
    auto& t = k.Pill(name, &card, {0.5f, 1}, {0.5f, 1}, {x, -150}, {340, 170}, Color::White(), 28);
    auto& cap = k.Node("Caption", &t, {0.5f, 1}, {0.5f, 1}, {0, -12}, {320, 44});
    k.Text(cap, caption, 26, Color::Hex(0x6B7794));
    auto& value = k.Node("Value", &t, {0.5f, 0}, {0.5f, 0}, {0, 18}, {320, 100});
    return k.Text(value, "+0.1m/s", 64, ink);
  };
  station.currentAutoIncrementText = &tile("Now", -215, "GROWTH NOW", kit::kInk);
  station.nextAutoIncrementText = &tile("After", 215, "AFTER REBIRTH", Color::Hex(0x2FA84F));
  auto& arrow = k.Node("Arrow", &card, {0.5f, 1}, {0.5f, 0.5f}, {0, -235}, {64, 64});
  k.Img(arrow, kViolet, sky::Sprite::Of(sky::Shape::Chevron));

  // Rebirths so far -> the next one.
  auto& count = k.Node("RebirthRow", &card, {0.5f, 1}, {0.5f, 1}, {0, -345}, {760, 64});
  auto& countCap = k.Node("Caption", &count, {0, 0.5f}, {0, 0.5f}, {20, 0}, {320, 60});
  k.Text(countCap, "REBIRTHS", 34, kit::kInk, true, sky::TextAlign::MiddleLeft);
  // Placed from the row's right edge: this figure spans -360 to -240, the arrow -210 to -170 and
  // the next figure -140 to -20, which leaves 30 on both sides of the arrow.
  auto& cur = k.Node("Current", &count, {1, 0.5f}, {1, 0.5f}, {-240, 0}, {120, 60});
  station.currentRebirthCountText = &k.Text(cur, "0", 44, kit::kInk);
  auto& to = k.Node("To", &count, {1, 0.5f}, {1, 0.5f}, {-170, 0}, {40, 40});
  k.Img(to, kViolet, sky::Sprite::Of(sky::Shape::Chevron));
  auto& next = k.Node("Next", &count, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {120, 60});
  station.nextRebirthCountText = &k.Text(next, "1", 44, Color::Hex(0x2FA84F));

  // The price.
  auto& price = k.Node("PriceRow", &card, {0.5f, 1}, {0.5f, 1}, {0, -415}, {760, 64});
  auto& priceCap = k.Node("Caption", &price, {0, 0.5f}, {0, 0.5f}, {20, 0}, {420, 60});
  k.Text(priceCap, "PRICE (all wins reset)", 34, kit::kInk, true, sky::TextAlign::MiddleLeft);
  auto& star = k.Node("Star", &price, {1, 0.5f}, {1, 0.5f}, {-150, 0}, {56, 56});
  k.Img(star, kit::kGold, sky::Sprite::Of(sky::Shape::Star));
  auto& priceValue = k.Node("Value", &price, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {120, 60});
  station.winsForRebirthText = &k.Text(priceValue, "10", 44, Color::Hex(0xD99A00));

  // The answers: the paid rebirth (dimmed until affordable), the free one with its timer.
  station.applyButton = &k.TextButton(&card, "ApplyButton", "REBIRTH", {0.5f, 0}, {-200, 110}, {340, 104}, kViolet, 44);
  station.getFreeRebirthButton =
      &k.TextButton(&card, "FreeRebirthButton", "FREE (AD)", {0.5f, 0}, {200, 110}, {340, 104}, kit::kSky, 40);
  // Shares the free button's x of 200 so that the countdown reads as belonging to it. The station
  // hides this label in Start when there is no cooldown.
  auto& timer = k.Node("FreeRebirthTimer", &card, {0.5f, 0}, {0.5f, 0.5f}, {200, 36}, {300, 44});
  station.freeRebirthTimerText = &k.Text(timer, "", 32, Color::Hex(0x6B7794));

  // The whole canvas is handed over, so showing or hiding the panel takes the shadow along with
  // the card. It is switched off last, and the panel starts closed.
  station.rebirthUI = &root;
  root.SetActive(false);
  return root;
}

// The portal ---------------------------------------------------------------------

PortalController& BuildPortal(Props& p, Vec3 at, Vec3 faceTo) {
  GameObject& root = Root(p.w, "Portal", at, faceTo);
  root.SetLayer(game::Layers::Trigger);
  auto& gate = root.AddComponent<sky::BoxCollider>();
  // Narrower than the 4.2 m between the pillars' inner faces, so brushing past a pillar's outer
  // side does not enter the portal. It is 5 m high and centred at 2.6, reaching from 0.1 to 5.1.
  gate.isTrigger = true;
  gate.center = {0, 2.6f, 0};
  gate.size = {3.6f, 5, 1.2f};
  auto& portal = root.AddComponent<PortalController>();
  portal.destinationPortalName = "NextLocation";
  // The destination is marked unavailable, in keeping with the COMING SOON text the board starts
  // with.
  portal.isDestinationAvailable = false;

  // A stone arch on a round step.
  p.Step("Base", root, {0, 0.12f, 0}, {7.2f, 0.24f, 3.2f}, Color::Hex(0x55607A));
  const auto stone = p.Paint(Color::Hex(0x6D7896));
  for (float x : {-2.6f, 2.6f}) {
    // The pillar reaches from 0.2 to 5.6, slightly into the step, whose top is at 0.24, and into
    // the lintel, whose underside is at 5.45, so no gap shows at the joints.
    auto& pillar = p.Part(x < 0 ? "PillarLeft" : "PillarRight", root, PrimitiveType::Box, {x, 2.9f, 0},
                          {1.0f, 5.4f, 1.2f}, stone);
    pillar.SetLayer(game::Layers::Obstacle);
    pillar.AddComponent<sky::BoxCollider>();
    p.Part(x < 0 ? "GemLeft" : "GemRight", root, PrimitiveType::Sphere, {x, 4.0f, 0.62f}, Vec3(0.45f),
           p.Paint(Color::Hex(0x7FE7FF), ShaderKind::Unlit), false);
  }
  p.Part("Lintel", root, PrimitiveType::Box, {0, 5.9f, 0}, {6.4f, 0.9f, 1.4f}, stone);
  p.Part("Keystone", root, PrimitiveType::Box, {0, 6.5f, 0}, {1.2f, 0.9f, 1.5f}, p.Paint(Color::Hex(0x8A96B4)));

  // The veil inside the arch and its halo; PortalLook swaps their colours.
  auto& veil = p.Part("Veil", root, PrimitiveType::Cylinder, {0, 2.85f, 0}, {4.1f, 0.06f, 5.0f},
                      p.Paint(Color(0.5f, 0.55f, 0.7f, 0.35f), ShaderKind::Transparent), false);
  // The cylinder is a thin lying disc; a quarter turn about x stands it up facing along z. Its z
  // scale therefore becomes the height: 5.0 around 2.85 spans 0.35 to 5.35, inside the arch.
  veil.transform().SetLocalRotation(sky::Euler(90, 0, 0));
  // A little larger than the veil and 0.05 behind it, so that it shows as a rim around the veil.
  auto& halo = p.Part("Halo", root, PrimitiveType::Cylinder, {0, 2.85f, -0.05f}, {4.5f, 0.04f, 5.4f},
                      p.Paint(Color(0.4f, 0.45f, 0.6f, 0.2f), ShaderKind::Transparent), false);
  halo.transform().SetLocalRotation(sky::Euler(90, 0, 0));

  auto& fx = p.Child("SparkleFx", root, {0, 2.8f, 0});
  auto& sparkle = fx.AddComponent<BonusSparkle>();
  auto& ps = p.Sparkles(fx, Color::Hex(0xA8F0FF), 1.8f, 26);
  // Sparkles sets up a hemisphere that plays on its own, which suits the ground props. This one
  // hangs in the middle of the arch, so it emits in every direction and its start is left to the
  // sparkle script.
  ps.shape = sky::ParticleSystem::Shape::Sphere;
  ps.playOnAwake = false;
  sparkle.sparkleEffect = &ps;
  portal.sparkleScript = &sparkle;

  // The status board over the arch.
  auto& board = p.Board("StatusBoard", root, {0, 7.6f, 0.1f}, {560, 210}, 5.0f);
  p.Picture(board, "Back", sky::Sprite::RoundedRect(34), {0, 0}, {560, 210}, kNight);
  p.Picture(board, "Rim", sky::Sprite::RoundedRectOutline(34, 5), {0, 0}, {560, 210}, Color::Hex(0x7FE7FF));
  auto& status = p.Caption(board, "StatusText", "NEW LOCATION\nCOMING SOON!!!", {0, 20}, {520, 140}, 50,
                           Color::White());
  status.shadow = true;
  portal.portalStatusText = &status;
  // Spans -94 to -50, directly below the status text, whose box ends at -50. PortalLook replaces
  // the number with the current price and hides the line once the portal is open.
  auto& locked = p.Caption(board, "LockedText", "3 WINS TO OPEN", {0, -72}, {520, 44}, 30, kGold);

  // The references and all four materials must be in place before PortalLook applies a state,
  // because it assigns whichever material it holds without a null check.
  auto& look = root.AddComponent<PortalLook>();
  look.portal = &portal;
  look.veil = veil.GetComponent<sky::MeshRenderer>();
  look.halo = halo.GetComponent<sky::MeshRenderer>();
  look.lockedLine = &locked.gameObject();
  look.lockedText = &locked;
  look.closed = p.Paint(Color(0.45f, 0.5f, 0.68f, 0.4f), ShaderKind::Transparent);
  look.open = p.Paint(Color(0.45f, 0.9f, 1.0f, 0.9f), ShaderKind::Transparent);
  look.haloClosed = p.Paint(Color(0.4f, 0.45f, 0.6f, 0.15f), ShaderKind::Transparent);
  look.haloOpen = p.Paint(Color(0.9f, 0.5f, 1.0f, 0.45f), ShaderKind::Transparent);
  return portal;
}

// The summit sign ---------------------------------------------------------------------

SignController& BuildSummitSign(Props& p, const std::string& towerName, Vec3 at, Vec3 faceTo) {
  GameObject& root = Root(p.w, towerName + "_SummitSign", at, faceTo);
  auto& sign = root.AddComponent<SignController>();
  const auto wood = p.Paint(Color::Hex(0x6B4A33));
  for (float x : {-2.7f, 2.7f}) {
    // Each post is 0.3 wide and centred at 2.7, so its outer edge is at 2.85, exactly half the
    // board's width of 5.7.
    auto& post = p.Part(x < 0 ? "PostLeft" : "PostRight", root, PrimitiveType::Box, {x, 1.9f, -0.1f},
                        {0.3f, 3.8f, 0.3f}, wood);
    post.SetLayer(game::Layers::Obstacle);
    post.AddComponent<sky::BoxCollider>();
  }
  // The face turns to the camera, so no plank stands right behind it (seen
  // from above, its upper half would sink into one); an unseen block keeps the
  // camera out of it.
  auto& block = p.Child("BoardBlock", root, {0, 2.7f, -0.02f}, {5.7f, 2.36f, 0.6f});
  // The block has the board's own measures: 580 by 240 units shown 5.7 m wide come to about 2.36 m
  // in height.
  block.SetLayer(game::Layers::CameraBlock);
  block.AddComponent<sky::BoxCollider>().isTrigger = true;
  auto& board = p.Board("Board", root, {0, 2.7f, -0.02f}, {580, 240}, 5.7f);
  p.Picture(board, "Back", sky::Sprite::RoundedRect(30), {0, 0}, {580, 240}, kNight);
  p.Picture(board, "Rim", sky::Sprite::RoundedRectOutline(30, 6), {0, 0}, {580, 240}, kGold);
  // The star picture spans -265 to -145 and the text box begins at -145, so the two meet without
  // overlapping.
  p.Picture(board, "Cup", sky::Sprite::Of(sky::Shape::Star), {-205, 0}, {120, 120}, kGold);
  // The message is taken from the new controller's own default, so the sign already reads properly
  // before anything updates it.
  auto& text = p.Caption(board, "SignText", sign.winAwaitMessage, {60, 0}, {410, 210}, 40, Color::White());
  text.wrap = true;
  text.shadow = true;
  sign.signText = &text;
  // The decoration: a gold star turning and bobbing over the sign.
  auto& star = p.Child("AnimatedStar", root, {0, 5.0f, 0});
  // Turning and bobbing act on the unscaled parent, so both cones and the sparkles move as one
  // body.
  star.AddComponent<BonusRotator>().rotationSpeed = 70;
  auto& bob = star.AddComponent<BonusVerticalMover>();
  bob.amplitude = 0.2f;
  bob.moveSpeed = 2;
  auto gold = p.Paint(kGold, ShaderKind::Lit, Color(0.45f, 0.32f, 0.05f, 1));
  auto& upper = p.Part("Upper", star, PrimitiveType::Cone, {0, 0.25f, 0}, {0.9f, 0.5f, 0.9f}, gold);
  (void)upper;
  auto& lower = p.Part("Lower", star, PrimitiveType::Cone, {0, -0.25f, 0}, {0.9f, 0.5f, 0.9f}, gold);
  // Turned upside down so that the two cones meet base to base and form a gem with a point at
  // either end.
  lower.transform().SetLocalRotation(sky::Euler(180, 0, 0));
  p.Sparkles(star, Color::Hex(0xFFE28A), 0.6f, 6);
  sign.animatedObject = &star;
  return sign;
}

GameObject& BuildTrophy(Props& p, GameObject& parent, Vec3 at) {
  auto& cup = p.w.CreateObject("Trophy", &parent);
  // Set in world space although the cup has a parent: `at` is a world position, unlike the local
  // ones that Child takes.
  cup.transform().SetPosition(at);
  // Only the spinner turns. The sparkles hang on the cup itself, so the emitter stays still.
  auto& spin = p.Child("Spinner", cup);
  spin.AddComponent<BonusRotator>().rotationSpeed = 45;
  auto gold = p.Paint(kGold, ShaderKind::Lit, Color(0.5f, 0.36f, 0.06f, 1));
  p.Part("Foot", spin, PrimitiveType::Box, {0, 0.2f, 0}, {1.4f, 0.4f, 1.4f}, p.Paint(Color::Hex(0x3B2A78)));
  p.Part("Stem", spin, PrimitiveType::Cylinder, {0, 0.9f, 0}, {0.35f, 0.5f, 0.35f}, gold);
  auto& bowl = p.Part("Bowl", spin, PrimitiveType::Cone, {0, 2.0f, 0}, {1.8f, 1.4f, 1.8f}, gold);
  // The cone is turned over so that its wide end faces up and reads as a bowl.
  bowl.transform().SetLocalRotation(sky::Euler(180, 0, 0));
  for (float x : {-0.95f, 0.95f})
    p.Part(x < 0 ? "HandleLeft" : "HandleRight", spin, PrimitiveType::Sphere, {x, 2.2f, 0}, {0.35f, 0.7f, 0.2f}, gold);
  p.Sparkles(cup, Color::Hex(0xFFE28A), 1.2f, 10, {0, 1.8f, 0});
  return cup;
}

// The climbing shortcut ----------------------------------------------------------------

ClimbingBonusController& BuildShortcut(Props& p, const std::string& name, Vec3 at, Vec3 faceTo) {
  GameObject& root = Root(p.w, name, at, faceTo);
  root.SetLayer(game::Layers::Trigger);
  auto& box = root.AddComponent<sky::BoxCollider>();
  // 4.5 m square, just over the 4.4 m ring, so the visible ring marks where the offer is
  // triggered. It is 3 m high and starts at the ground.
  box.isTrigger = true;
  box.center = {0, 1.5f, 0};
  box.size = {4.5f, 3, 4.5f};
  auto& zone = root.AddComponent<ClimbingBonusController>();

  // A green ring on the ground, a column of light and arrows that rise.
  p.Part("Ring", root, PrimitiveType::Cylinder, {0, 0.03f, 0}, {4.4f, 0.04f, 4.4f}, p.Paint(kClimbGreen, ShaderKind::Unlit),
         false);
  p.Part("Disc", root, PrimitiveType::Cylinder, {0, 0.05f, 0}, {3.8f, 0.04f, 3.8f},
         p.Paint(Color::Hex(0xD7FFE0), ShaderKind::Unlit), false);
  p.Part("Beam", root, PrimitiveType::Cylinder, {0, 3.0f, 0}, {3.6f, 3.0f, 3.6f},
         p.Paint(Color(0.3f, 0.85f, 0.4f, 0.14f), ShaderKind::Transparent), false);
  const auto arrow = p.Paint(kClimbGreen, ShaderKind::Lit, Color(0.1f, 0.4f, 0.15f, 1));
  // Three arrows at heights 1.2, 2.5 and 3.8, each narrower than the one below: 1.1, 0.95 and 0.8.
  // Their start delays of 0, 0.25 and 0.5 s put the bobbing out of step, so the motion seems to
  // run upward.
  for (int i = 0; i < 3; ++i) {
    auto& a = p.Child("Arrow" + std::to_string(i + 1), root, {0, 1.2f + i * 1.3f, 0});
    auto& bob = a.AddComponent<BonusVerticalMover>();
    bob.amplitude = 0.25f;
    bob.moveSpeed = 2.5f;
    bob.startDelay = i * 0.25f;
    a.AddComponent<BonusRotator>().rotationSpeed = 60;
    p.Part("Head", a, PrimitiveType::Cone, {0, 0.25f, 0}, {1.1f - i * 0.15f, 0.6f, 1.1f - i * 0.15f}, arrow);
  }
  p.Sparkles(root, Color::Hex(0xB8FFC8), 1.6f, 12, {0, 0.1f, 0});

  // The offer board, facing the way the player comes from.
  auto& board = p.Board("OfferBoard", root, {0, 5.0f, 2.4f}, {500, 230}, 4.6f);
  p.Picture(board, "Back", sky::Sprite::RoundedRect(34), {0, 0}, {500, 230}, kNight);
  p.Picture(board, "Rim", sky::Sprite::RoundedRectOutline(34, 5), {0, 0}, {500, 230}, kClimbGreen);
  p.Caption(board, "Title", "CLIMB UP!", {25, 50}, {380, 90}, 70, kClimbGreen).shadow = true;
  p.Picture(board, "Icon", sky::Sprite::Of(sky::Shape::Arrow), {-185, 50}, {80, 80}, kClimbGreen)
      .gameObject().GetComponent<sky::RectTransform>()->localRotationZ = 90;
  p.Caption(board, "Hint", "Step in: an ad takes you up the tower", {0, -50}, {470, 50}, 28, Color::White());
  return zone;
}

// Fills the zone's question, button and overlay fields and needs the zone that BuildShortcut
// returned. It uses the kQuestion layer, whereas the rebirth panel uses kShop.
GameObject& BuildShortcutPanel(sky::World& w, ClimbingBonusController& zone) {
  kit::PanelKit k(w);
  kit::ModalCard m = kit::BuildModalCard(w, "ShortcutCanvas", "CLIMB UP!", {820, 520}, ui_layers::kQuestion, false,
                                         kit::kLeaf);
  auto& icon = k.Node("Icon", m.card, {0.5f, 1}, {0.5f, 0.5f}, {0, -190}, {110, 110});
  k.Img(icon, kit::kLeaf, sky::Sprite::Of(sky::Shape::Arrow)).gameObject().GetComponent<sky::RectTransform>()->localRotationZ = 90;
  auto& q = k.Node("Question", m.card, {0.5f, 1}, {0.5f, 1}, {0, -250}, {740, 120});
  // Left empty here; the zone receives the label, and wrapping lets a longer question run over
  // several lines.
  auto& text = k.Text(q, "", 40, kit::kInk);
  text.wrap = true;
  zone.confirmationText = &text;
  // At 320 wide and centred 180 to each side, the two answers keep a gap of 40 between them.
  zone.yesButton = &k.TextButton(m.card, "YesButton", "YES (AD)", {0.5f, 0}, {-180, 90}, {320, 104}, kit::kLeaf, 44);
  zone.noButton = &k.TextButton(m.card, "NoButton", "NO", {0.5f, 0}, {180, 90}, {320, 104}, kit::kDanger, 44);
  auto& adOverlay = k.Node("AdOverlay", m.card, {0.5f, 0}, {0.5f, 0.5f}, {0, 170}, {600, 44});
  k.Text(adOverlay, "Loading the ad...", 30, Color::Hex(0x6B7794));
  zone.adOverlay = &adOverlay;
  // The zone gets the modal's root rather than the card, so toggling it takes everything under
  // that root along. It is hidden right after, and the question starts closed.
  zone.confirmationOverlay = m.root;
  m.root->SetActive(false);
  return *m.root;
}

}  // namespace game::scenery
