/*
 * Turns catalogue JSON into PetDef records, and those records into pets made of boxes.
 * LoadPetCatalogue reads the text and ParsePetCatalogue checks it entry by entry, filling gaps
 * with PetDef's defaults. BuildPet then creates one object per definition, has BuildPetModel hang
 * a model below it through Maker, and adds the animator and the controller. The object names given
 * here, such as "Body", "WingL" and "LegFR", are a contract with PetAnimator, which finds the
 * moving parts by name. Parts of equal colour share one material through PetMaterial.
 */
#include "game/core/game_layers.h"
#include "game/pets/pet_catalogue.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/physics/layers.h"
#include "engine/render/render.h"
#include "game/pets/pet_animator.h"
#include "game/pets/pet_controller.h"

namespace game {
namespace {

using sky::Color;
using sky::Vec3;

const Color kEye = Color::Hex(0x1E1E28);
const Color kShine = Color::Hex(0xFFFFFF);

// Builds one body plan out of boxes.
struct Maker {
  sky::World& w;
  int layer;
  // Held by reference, so a Maker must not outlive the definition it builds from; BuildPetModel
  // uses it as a temporary within one call.
  const PetDef& d;

  // An unscaled joint. Moving parts and groups of boxes hang from pivots, so that turning the
  // pivot swings what is below it and no scale is passed on to the children.
  sky::GameObject& Pivot(const char* name, sky::GameObject& parent, Vec3 at) {
    auto& go = w.CreateObject(name, &parent);
    go.SetLayer(layer);
    go.transform().SetLocalPosition(at);
    return go;
  }
  // The box's size is its local scale, so anything parented to a box would be stretched with it.
  // The body plans therefore hang boxes from pivots, not from other boxes.
  sky::GameObject& Box(const char* name, sky::GameObject& parent, Vec3 at, Vec3 size, const Color& c,
                       Vec3 euler = Vec3(0)) {
    auto& go = Pivot(name, parent, at);
    go.transform().SetLocalScale(size);
    if (euler != Vec3(0)) go.transform().SetLocalRotation(sky::Euler(euler));
    auto& r = go.AddComponent<sky::MeshRenderer>();
    r.mesh = sky::Mesh::Primitive(sky::PrimitiveType::Box);
    // Fetched by colour, so boxes of the same colour use the same material object; changing that
    // material would repaint all of them.
    r.sharedMaterial = PetMaterial(c);
    return go;
  }
  // Two eyes with highlights on a face whose front is at z.
  void Eyes(sky::GameObject& head, float x, float y, float z, float s = 0.07f) {
    // The eye is 0.02 deep and centred on z, so passing a z slightly in front of the face leaves
    // it standing out. For the chick the torso ends at 0.21 and the eye at 0.215 + 0.01 = 0.225.
    Box("EyeL", head, {-x, y, z}, {s, s * 1.3f, 0.02f}, kEye);
    Box("EyeR", head, {x, y, z}, {s, s * 1.3f, 0.02f}, kEye);
    // Both highlights shift towards +x instead of mirroring, as if lit from one side. Their front
    // lies at z + 0.017, ahead of the eye's z + 0.01, so they are not swallowed by it.
    Box("ShineL", head, {-x + s * 0.25f, y + s * 0.3f, z + 0.012f}, {s * 0.35f, s * 0.35f, 0.01f}, kShine);
    Box("ShineR", head, {x + s * 0.25f, y + s * 0.3f, z + 0.012f}, {s * 0.35f, s * 0.35f, 0.01f}, kShine);
  }
  // A wing rooted at the body's side; it beats about its root.
  void Wings(sky::GameObject& body, float x, float y, Vec3 size, const Color& c, float z = 0) {
    // The blade is pushed outwards by half its width, which puts its inner edge on the pivot. The
    // chick's 0.22 wide blade is centred 0.11 out from a root at x = 0.22 and so reaches x = 0.44.
    auto& l = Pivot("WingL", body, {-x, y, z});
    Box("Blade", l, {-size.x / 2, 0, 0}, size, c);
    auto& r = Pivot("WingR", body, {x, y, z});
    Box("Blade", r, {size.x / 2, 0, 0}, size, c);
  }
  // Four legs hanging from hips at height y; each swings about its hip.
  void Legs(sky::GameObject& body, float x, float y, float zf, float zb, Vec3 size, const Color& c) {
    // These names decide the gait: PetAnimator gives the LegFL and LegBR hips one swing direction
    // and the LegFR and LegBL hips the other. A renamed leg still moves if it starts with "Leg",
    // but may fall in the wrong pair.
    const struct {
      const char* name;
      float x, z;
    } legs[4] = {{"LegFL", -x, zf}, {"LegFR", x, zf}, {"LegBL", -x, zb}, {"LegBR", x, zb}};
    for (auto& l : legs) {
      auto& hip = Pivot(l.name, body, {l.x, y, l.z});
      // Centred half its length below the hip, so its top end stays at the joint when the hip
      // turns.
      Box("Leg", hip, {0, -size.y / 2, 0}, size, c);
    }
  }
  // Two-legged bodies borrow the front leg names on purpose of the gait: PetAnimator gives the
  // LegFL and LegFR hips opposite signs, so they step alternately.
  void TwoLegs(sky::GameObject& body, float x, float y, Vec3 size, const Color& c) {
    auto& l = Pivot("LegFL", body, {-x, y, 0});
    Box("Leg", l, {0, -size.y / 2, 0}, size, c);
    auto& r = Pivot("LegFR", body, {x, y, 0});
    Box("Leg", r, {0, -size.y / 2, 0}, size, c);
  }

  // A four-legged walker: torso, head in front, legs to the ground (y = -1).
  sky::GameObject& Quadruped(sky::GameObject& model, Vec3 torso, float legLength, Vec3 head, float headZ,
                             float headY) {
    // Places the torso so that the feet land at y = -1. For the cat, -1 + 0.16 + 0.26 / 2 = -0.71
    // is the torso's centre and -0.84 its underside, leaving 0.16 for the legs.
    auto& body = Pivot("Body", model, {0, -1 + legLength + torso.y / 2, 0});
    Box("Torso", body, {0, 0, 0}, torso, d.main);
    // Hips sit 0.02 inside the torso and the legs are 0.02 longer to make up for it, which hides
    // the joint without moving the feet. For the cat the hips are at -0.71 - 0.11 = -0.82, and a
    // 0.18 leg ends at -1. The insets of 0.06 and 0.08 keep the 0.1 thick legs within the torso's
    // outline.
    Legs(body, torso.x / 2 - 0.06f, -torso.y / 2 + 0.02f, torso.z / 2 - 0.08f, -torso.z / 2 + 0.08f,
         {0.1f, legLength + 0.02f, 0.1f}, d.main);
    // headY and headZ are measured from the torso's centre, not from the model's root. The head is
    // returned for the caller to decorate; the body is reached as its parent.
    auto& h = Pivot("Head", body, {0, headY, headZ});
    Box("Skull", h, {0, 0, 0}, head, d.main);
    return h;
  }

  // Picks the body plan by d.body alone; d.fly is not read. The chick, bee, owl, bat and dragon
  // are centred on the model's root, while the plans that go through Quadruped stand with their
  // feet at y = -1. A catalogue entry should pair its "fly" value with a body of the matching
  // kind, or the pet will float or hang low.
  void Build(sky::GameObject& model) {
    const std::string& b = d.body;
    if (b == "chick") {
      auto& body = Pivot("Body", model, {0, 0, 0});
      Box("Torso", body, {0, 0, 0}, {0.44f, 0.42f, 0.42f}, d.main);
      // Reaches z = 0.22, just past the torso's front at 0.21. Overlays throughout these plans
      // stand out a little like this, since faces in the same plane would flicker.
      Box("Belly", body, {0, -0.06f, 0.2f}, {0.3f, 0.24f, 0.04f}, d.second);
      Box("Tuft", body, {0, 0.26f, 0.02f}, {0.06f, 0.12f, 0.14f}, d.main, {-20, 0, 0});
      Box("Beak", body, {0, 0.04f, 0.25f}, {0.12f, 0.08f, 0.1f}, d.accent);
      Eyes(body, 0.11f, 0.1f, 0.215f);
      Wings(body, 0.22f, 0.0f, {0.22f, 0.04f, 0.26f}, d.second);
      // The hips are at the torso's underside, 0.42 / 2 = 0.21 below its centre.
      TwoLegs(body, 0.09f, -0.21f, {0.05f, 0.12f, 0.05f}, d.accent);
    } else if (b == "bee") {
      auto& body = Pivot("Body", model, {0, 0, 0});
      Box("Torso", body, {0, 0, 0}, {0.34f, 0.32f, 0.46f}, d.main);
      // The stripes are bands 0.01 wider and higher than the torso, so they show 0.005 on each
      // side all the way round.
      Box("Stripe1", body, {0, 0, -0.04f}, {0.35f, 0.33f, 0.07f}, d.second);
      Box("Stripe2", body, {0, 0, -0.16f}, {0.35f, 0.33f, 0.07f}, d.second);
      Box("Stinger", body, {0, -0.02f, -0.27f}, {0.06f, 0.06f, 0.1f}, d.second);
      Box("AntennaL", body, {-0.08f, 0.22f, 0.18f}, {0.03f, 0.16f, 0.03f}, d.second, {25, 0, 15});
      Box("AntennaR", body, {0.08f, 0.22f, 0.18f}, {0.03f, 0.16f, 0.03f}, d.second, {25, 0, -15});
      Eyes(body, 0.08f, 0.05f, 0.235f);
      // The wings have a fixed pale colour instead of one from the catalogue, and their roots sit
      // at y = 0.17, just above the torso's top at 0.16.
      Wings(body, 0.1f, 0.17f, {0.28f, 0.02f, 0.2f}, Color(0.85f, 0.95f, 1.0f, 1), -0.02f);
    } else if (b == "owl") {
      auto& body = Pivot("Body", model, {0, 0, 0});
      Box("Torso", body, {0, 0, 0}, {0.46f, 0.56f, 0.4f}, d.main);
      Box("Belly", body, {0, -0.1f, 0.2f}, {0.3f, 0.28f, 0.03f}, d.second);
      // The face plate spans y from 0.04 to 0.24 and the belly ends at 0.04, so the two meet
      // without overlapping.
      Box("Face", body, {0, 0.14f, 0.201f}, {0.38f, 0.2f, 0.02f}, d.second);
      Box("TuftL", body, {-0.17f, 0.32f, 0}, {0.08f, 0.12f, 0.1f}, d.main, {0, 0, 20});
      Box("TuftR", body, {0.17f, 0.32f, 0}, {0.08f, 0.12f, 0.1f}, d.main, {0, 0, -20});
      Box("Beak", body, {0, 0.06f, 0.23f}, {0.06f, 0.08f, 0.06f}, d.accent);
      // Larger eyes than the default 0.07; at 0.1 they are 0.13 high and still fit on the face
      // plate.
      Eyes(body, 0.09f, 0.15f, 0.215f, 0.1f);
      Wings(body, 0.23f, 0.04f, {0.26f, 0.05f, 0.3f}, d.main);
      TwoLegs(body, 0.1f, -0.28f, {0.06f, 0.08f, 0.08f}, d.accent);
    } else if (b == "bat") {
      auto& body = Pivot("Body", model, {0, 0, 0});
      Box("Torso", body, {0, 0, 0}, {0.3f, 0.34f, 0.28f}, d.main);
      Box("Belly", body, {0, -0.04f, 0.141f}, {0.18f, 0.18f, 0.02f}, d.second);
      Box("EarL", body, {-0.09f, 0.24f, 0}, {0.08f, 0.16f, 0.06f}, d.main, {0, 0, 12});
      Box("EarR", body, {0.09f, 0.24f, 0}, {0.08f, 0.16f, 0.06f}, d.main, {0, 0, -12});
      Box("FangL", body, {-0.04f, -0.03f, 0.145f}, {0.025f, 0.04f, 0.01f}, kShine);
      Box("FangR", body, {0.04f, -0.03f, 0.145f}, {0.025f, 0.04f, 0.01f}, kShine);
      Eyes(body, 0.07f, 0.06f, 0.145f);
      // The widest part of this plan: with roots at 0.15 and blades of 0.46, the span is 2 * 0.61
      // = 1.22 at rest.
      Wings(body, 0.15f, 0.06f, {0.46f, 0.03f, 0.3f}, d.accent);
    } else if (b == "dragon") {
      auto& body = Pivot("Body", model, {0, 0, 0});
      Box("Torso", body, {0, 0, 0}, {0.38f, 0.36f, 0.56f}, d.main);
      Box("Belly", body, {0, -0.1f, 0.05f}, {0.28f, 0.18f, 0.46f}, d.second);
      // The head has its own pivot, so the snout, horns and eyes below are placed relative to the
      // head, not the body.
      auto& head = Pivot("Head", body, {0, 0.2f, 0.34f});
      Box("Skull", head, {0, 0, 0}, {0.3f, 0.28f, 0.3f}, d.main);
      Box("Snout", head, {0, -0.04f, 0.2f}, {0.2f, 0.14f, 0.14f}, d.main);
      Box("Nostril", head, {0, 0.0f, 0.272f}, {0.1f, 0.03f, 0.01f}, kEye);
      Box("HornL", head, {-0.09f, 0.2f, -0.06f}, {0.05f, 0.16f, 0.05f}, d.accent, {-25, 0, 0});
      Box("HornR", head, {0.09f, 0.2f, -0.06f}, {0.05f, 0.16f, 0.05f}, d.accent, {-25, 0, 0});
      Eyes(head, 0.08f, 0.05f, 0.152f);
      Box("Tail", body, {0, -0.02f, -0.38f}, {0.14f, 0.12f, 0.28f}, d.main, {-15, 0, 0});
      Box("TailTip", body, {0, 0.03f, -0.54f}, {0.12f, 0.12f, 0.1f}, d.accent);
      Box("Spike1", body, {0, 0.21f, 0.05f}, {0.05f, 0.08f, 0.08f}, d.accent);
      Box("Spike2", body, {0, 0.21f, -0.14f}, {0.05f, 0.08f, 0.08f}, d.accent);
      Wings(body, 0.19f, 0.12f, {0.5f, 0.03f, 0.34f}, d.accent, -0.04f);
      // Short legs on a body centred on the root: they end at -0.16 - 0.12 = -0.28, far above the
      // y = -1 that walking plans stand on.
      Legs(body, 0.13f, -0.16f, 0.16f, -0.16f, {0.09f, 0.12f, 0.09f}, d.main);
    } else if (b == "bunny") {
      auto& head = Quadruped(model, {0.34f, 0.3f, 0.42f}, 0.14f, {0.3f, 0.28f, 0.28f}, 0.24f, 0.18f);
      Box("EarL", head, {-0.07f, 0.3f, -0.02f}, {0.07f, 0.34f, 0.05f}, d.main, {0, 0, 6});
      Box("EarR", head, {0.07f, 0.3f, -0.02f}, {0.07f, 0.34f, 0.05f}, d.main, {0, 0, -6});
      // The inner strips carry the same tilt as the ears and sit on the ear's front face at z =
      // -0.02 + 0.025 = 0.005, half of their thickness showing. Change an ear's angle or place and
      // its strip must follow.
      Box("InnerL", head, {-0.07f, 0.3f, 0.005f}, {0.035f, 0.26f, 0.01f}, d.accent, {0, 0, 6});
      Box("InnerR", head, {0.07f, 0.3f, 0.005f}, {0.035f, 0.26f, 0.01f}, d.accent, {0, 0, -6});
      Box("Nose", head, {0, -0.03f, 0.145f}, {0.05f, 0.04f, 0.01f}, d.accent);
      Eyes(head, 0.075f, 0.04f, 0.142f);
      // Quadruped created the head directly under "Body", so this parent is always there. The tail
      // belongs on the torso and is placed in the body's coordinates; the other four-legged plans
      // with a tail do the same.
      auto& body = *head.transform().parent();
      Box("Tail", body.gameObject(), {0, 0.06f, -0.23f}, {0.13f, 0.13f, 0.1f}, d.second);
    } else if (b == "pig") {
      auto& head = Quadruped(model, {0.44f, 0.34f, 0.56f}, 0.14f, {0.34f, 0.3f, 0.26f}, 0.36f, 0.06f);
      Box("Snout", head, {0, -0.04f, 0.15f}, {0.16f, 0.11f, 0.06f}, d.accent);
      Box("NostrilL", head, {-0.035f, -0.04f, 0.182f}, {0.03f, 0.04f, 0.01f}, kEye);
      Box("NostrilR", head, {0.035f, -0.04f, 0.182f}, {0.03f, 0.04f, 0.01f}, kEye);
      Box("EarL", head, {-0.12f, 0.17f, 0.02f}, {0.1f, 0.08f, 0.04f}, d.accent, {20, 0, 20});
      Box("EarR", head, {0.12f, 0.17f, 0.02f}, {0.1f, 0.08f, 0.04f}, d.accent, {20, 0, -20});
      Eyes(head, 0.09f, 0.06f, 0.132f);
      auto& body = *head.transform().parent();
      Box("Tail", body.gameObject(), {0, 0.08f, -0.3f}, {0.05f, 0.05f, 0.08f}, d.accent, {-40, 0, 0});
    } else if (b == "bear") {
      auto& head = Quadruped(model, {0.46f, 0.4f, 0.58f}, 0.16f, {0.38f, 0.34f, 0.32f}, 0.38f, 0.14f);
      Box("Muzzle", head, {0, -0.06f, 0.17f}, {0.18f, 0.13f, 0.06f}, d.second);
      // The muzzle's front is at 0.17 + 0.03 = 0.2, so the nose, centred at 0.205, stands 0.015
      // proud of it.
      Box("Nose", head, {0, -0.02f, 0.205f}, {0.07f, 0.05f, 0.02f}, kEye);
      Box("EarL", head, {-0.14f, 0.2f, -0.02f}, {0.1f, 0.1f, 0.06f}, d.main);
      Box("EarR", head, {0.14f, 0.2f, -0.02f}, {0.1f, 0.1f, 0.06f}, d.main);
      Box("InnerL", head, {-0.14f, 0.2f, 0.012f}, {0.05f, 0.05f, 0.01f}, d.second);
      Box("InnerR", head, {0.14f, 0.2f, 0.012f}, {0.05f, 0.05f, 0.01f}, d.second);
      Eyes(head, 0.09f, 0.07f, 0.162f);
    } else if (b == "dog") {
      auto& head = Quadruped(model, {0.36f, 0.3f, 0.56f}, 0.2f, {0.32f, 0.3f, 0.3f}, 0.36f, 0.18f);
      Box("Snout", head, {0, -0.06f, 0.19f}, {0.18f, 0.13f, 0.12f}, d.second);
      Box("Nose", head, {0, -0.02f, 0.255f}, {0.07f, 0.05f, 0.02f}, kEye);
      Box("EarL", head, {-0.18f, 0.02f, -0.02f}, {0.06f, 0.22f, 0.12f}, d.accent, {0, 0, -10});
      Box("EarR", head, {0.18f, 0.02f, -0.02f}, {0.06f, 0.22f, 0.12f}, d.accent, {0, 0, 10});
      // A fixed colour, as a PetDef has just three colours and the tongue should not follow any of
      // them.
      Box("Tongue", head, {0.03f, -0.14f, 0.2f}, {0.06f, 0.05f, 0.04f}, Color::Hex(0xF2727F));
      Eyes(head, 0.08f, 0.07f, 0.152f);
      auto& body = *head.transform().parent();
      Box("Tail", body.gameObject(), {0, 0.16f, -0.32f}, {0.06f, 0.2f, 0.06f}, d.main, {-35, 0, 0});
      // Wraps the torso's upper edge on the +x side: it reaches x = 0.2 and y = 0.16 where the
      // torso ends at 0.18 and 0.15.
      Box("Patch", body.gameObject(), {0.1f, 0.1f, -0.05f}, {0.2f, 0.12f, 0.2f}, d.accent);
    } else if (b == "fox") {
      auto& head = Quadruped(model, {0.32f, 0.28f, 0.56f}, 0.2f, {0.3f, 0.26f, 0.28f}, 0.36f, 0.16f);
      Box("Snout", head, {0, -0.05f, 0.19f}, {0.14f, 0.1f, 0.14f}, d.second);
      Box("Nose", head, {0, -0.02f, 0.265f}, {0.05f, 0.04f, 0.02f}, kEye);
      Box("EarL", head, {-0.09f, 0.19f, -0.02f}, {0.09f, 0.14f, 0.05f}, d.main, {0, 0, 10});
      Box("EarR", head, {0.09f, 0.19f, -0.02f}, {0.09f, 0.14f, 0.05f}, d.main, {0, 0, -10});
      // At 0.32 wide it stands out 0.01 on both sides of the 0.3 wide skull, and 0.01 in front of
      // it.
      Box("Cheeks", head, {0, -0.06f, 0.08f}, {0.32f, 0.1f, 0.14f}, d.second);
      Eyes(head, 0.07f, 0.05f, 0.142f);
      auto& body = *head.transform().parent();
      Box("Tail", body.gameObject(), {0, 0.08f, -0.42f}, {0.16f, 0.16f, 0.34f}, d.main, {-25, 0, 0});
      Box("TailTip", body.gameObject(), {0, 0.17f, -0.58f}, {0.14f, 0.14f, 0.1f}, d.second, {-25, 0, 0});
    } else if (b == "unicorn") {
      // The longest legs of the walking plans, 0.3, lift the torso's centre to -1 + 0.3 + 0.16 =
      // -0.54.
      auto& head = Quadruped(model, {0.32f, 0.32f, 0.6f}, 0.3f, {0.24f, 0.3f, 0.3f}, 0.36f, 0.28f);
      Box("Muzzle", head, {0, -0.08f, 0.18f}, {0.2f, 0.14f, 0.12f}, d.main);
      Box("Horn", head, {0, 0.24f, 0.08f}, {0.05f, 0.2f, 0.05f}, Color::Hex(0xFFD93D), {20, 0, 0});
      Box("EarL", head, {-0.08f, 0.18f, -0.06f}, {0.05f, 0.1f, 0.04f}, d.main);
      Box("EarR", head, {0.08f, 0.18f, -0.06f}, {0.05f, 0.1f, 0.04f}, d.main);
      Box("Mane1", head, {0, 0.1f, -0.17f}, {0.1f, 0.24f, 0.08f}, d.accent);
      Box("Mane2", head, {0, -0.08f, -0.18f}, {0.1f, 0.16f, 0.08f}, d.second);
      Eyes(head, 0.125f, 0.04f, 0.0f, 0.07f);
      auto& body = *head.transform().parent();
      Box("Tail", body.gameObject(), {0, 0.02f, -0.34f}, {0.1f, 0.3f, 0.1f}, d.accent, {-20, 0, 0});
      Box("TailTip", body.gameObject(), {0, -0.12f, -0.4f}, {0.1f, 0.14f, 0.1f}, d.second, {-20, 0, 0});
    } else {  // cat
      // The last branch has no test, so a PetDef with an unknown body that did not come through
      // ParsePetCatalogue is built as a cat as well.
      auto& head = Quadruped(model, {0.32f, 0.26f, 0.5f}, 0.16f, {0.32f, 0.28f, 0.28f}, 0.32f, 0.16f);
      Box("EarL", head, {-0.1f, 0.18f, 0}, {0.09f, 0.11f, 0.05f}, d.main, {0, 0, 12});
      Box("EarR", head, {0.1f, 0.18f, 0}, {0.09f, 0.11f, 0.05f}, d.main, {0, 0, -12});
      Box("InnerL", head, {-0.1f, 0.17f, 0.027f}, {0.045f, 0.06f, 0.01f}, d.accent, {0, 0, 12});
      Box("InnerR", head, {0.1f, 0.17f, 0.027f}, {0.045f, 0.06f, 0.01f}, d.accent, {0, 0, -12});
      Box("Muzzle", head, {0, -0.06f, 0.145f}, {0.14f, 0.08f, 0.02f}, d.second);
      Box("Nose", head, {0, -0.03f, 0.158f}, {0.04f, 0.03f, 0.01f}, d.accent);
      Eyes(head, 0.08f, 0.04f, 0.142f);
      auto& body = *head.transform().parent();
      Box("Tail", body.gameObject(), {0, 0.16f, -0.3f}, {0.06f, 0.32f, 0.06f}, d.main, {-20, 0, 0});
      // Centred at 0.131 on a torso whose top is at 0.13, so a thin 0.006 of it shows.
      Box("Stripe", body.gameObject(), {0, 0.131f, -0.05f}, {0.2f, 0.01f, 0.06f}, d.accent);
    }
  }
};

// Takes the form "#rrggbb", so "#ffd93d" becomes 0xFFD93D. A value that is not text, or has
// another length such as "#fff", gives the fallback; so does text from which std::stoul can read
// no number, as it then throws.
Color ReadColor(const sky::Json& j, const Color& fallback) {
  if (!j.is_string()) return fallback;
  std::string s = j.get<std::string>();
  if (s.size() != 7 || s[0] != '#') return fallback;
  try {
    return Color::Hex(static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
  } catch (...) {
    return fallback;
  }
}

}  // namespace

// The cache holds weak pointers, so it does not keep a material alive: once the last user lets go,
// the next request for that colour makes a new one and refills the slot. The map is shared and has
// no lock, so calls must come from one thread.
std::shared_ptr<sky::Material> PetMaterial(const Color& c) {
  static std::map<std::uint32_t, std::weak_ptr<sky::Material>> cache;
  auto& slot = cache[c.PackedRGBA()];
  if (auto m = slot.lock()) return m;
  auto m = sky::Material::Create(sky::ShaderKind::Lit);
  m->SetColor("_Color", c);
  slot = m;
  return m;
}

// ParsePetCatalogue checks bodies against this list. A new body needs both a name here and a
// branch in Maker::Build; with either one missing, a catalogue pet of that body comes out as a
// cat.
const std::vector<std::string>& PetBodyNames() {
  static const std::vector<std::string> names = {"chick", "cat", "dog", "bunny", "bee", "pig",
                                                 "owl", "bear", "bat", "fox", "unicorn", "dragon"};
  return names;
}

std::vector<PetDef> ParsePetCatalogue(const std::string& text) {
  std::vector<PetDef> out;
  sky::Result<sky::Json> parsed = sky::ParseJson(text);
  sky::Json& j = parsed.value;
  // Each test protects the one after it: the lookup of "pets" is reached only for a parsed object
  // that contains that key.
  if (!parsed || !j.is_object() || !j.contains("pets") || !j["pets"].is_array()) {
    sky::Log::Error("PetCatalogue: the catalogue cannot be read (" + (parsed ? "no \"pets\" list" : parsed.reason) + ")");
    return out;
  }
  std::set<std::string> names;
  const auto& bodies = PetBodyNames();
  for (const sky::Json& e : j["pets"]) {
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
      sky::Log::Error("PetCatalogue: a pet without a name is skipped");
      continue;
    }
    PetDef d;
    d.name = e["name"].get<std::string>();
    // insert reports false for a name already in the set, so with two entries called "Chirpy" the
    // first one stays and the second is dropped whole.
    if (!names.insert(d.name).second) {
      sky::Log::Error("PetCatalogue: the name " + d.name + " is used twice; the second pet is skipped");
      continue;
    }
    // A missing key or a value of another type keeps PetDef's default: a multiplier written as the
    // text "2" stays 1. Numbers are taken as written, without limits.
    auto num = [&e](const char* key, float fallback) {
      return e.contains(key) && e[key].is_number() ? e[key].get<float>() : fallback;
    };
    d.multiplier = num("multiplier", d.multiplier);
    d.price = num("price", d.price);
    d.rarity = num("rarity", d.rarity);
    if (e.contains("fly") && e["fly"].is_boolean()) d.fly = e["fly"].get<bool>();
    if (e.contains("body") && e["body"].is_string()) d.body = e["body"].get<std::string>();
    // An unknown body does not cost the pet its place in the list; a missing one needs no warning,
    // since PetDef already starts as "cat".
    if (std::find(bodies.begin(), bodies.end(), d.body) == bodies.end()) {
      sky::Log::Warning("PetCatalogue: unknown body " + d.body + " for " + d.name + "; built as a cat");
      d.body = "cat";
    }
    if (e.contains("colors") && e["colors"].is_object()) {
      const sky::Json& c = e["colors"];
      // The colours are independent: one bad value keeps its own default and the others are still
      // read.
      if (c.contains("main")) d.main = ReadColor(c["main"], d.main);
      if (c.contains("second")) d.second = ReadColor(c["second"], d.second);
      if (c.contains("accent")) d.accent = ReadColor(c["accent"], d.accent);
    }
    out.push_back(std::move(d));
  }
  return out;
}

std::string PetCataloguePath() { return std::string(SKYHOP_ASSETS_DIR) + "/pets/pets.json"; }

// An empty path stands for the shipped catalogue. A file that cannot be read gives an empty list,
// as does a broken one, so callers can tell the two apart only by the log.
std::vector<PetDef> LoadPetCatalogue(const std::string& path) {
  const std::string file = path.empty() ? PetCataloguePath() : path;
  sky::TextResult r = sky::Files::ReadAllText(file);
  if (!r.ok) {
    sky::Log::Error("PetCatalogue: the catalogue file cannot be read; no pets");
    return {};
  }
  return ParsePetCatalogue(r.value);
}

sky::GameObject& BuildPetModel(sky::World& world, sky::GameObject& parent, const PetDef& def, int layer) {
  auto& model = world.CreateObject("Model", &parent);
  model.SetLayer(layer);
  Maker{world, layer, def}.Build(model);
  return model;
}

// The order matters. The model comes before PetAnimator, whose Awake collects the wings, legs and
// body from the children present, and PetAnimator comes before PetController, whose Awake looks it
// up.
PetController& BuildPet(sky::World& world, sky::GameObject& petsParent, const PetDef& def, sky::Transform& player) {
  auto& go = world.CreateObject(def.name, &petsParent);
  go.SetLayer(game::Layers::Player);
  BuildPetModel(world, go, def, game::Layers::Player);
  go.AddComponent<PetAnimator>();
  auto& pet = go.AddComponent<PetController>();
  // These values arrive after AddComponent, so PetController's Awake must not rely on them; it
  // reads them in OnEnable, Start and later.
  pet.playerTransform = &player;
  pet.petName = def.name;
  pet.petMultiplier = def.multiplier;
  pet.petPrice = def.price;
  pet.petRarity = def.rarity;
  pet.fly = def.fly;
  // The pet stays hidden until PetManager::AssignPetToPosition gives it a slot and switches it on.
  go.SetActive(false);
  return pet;
}

}  // namespace game
