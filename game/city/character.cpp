#include "game/city/character.h"

#include <map>
#include <memory>
#include <string>

#include "game/core/character_animator.h"
#include "game/core/engine_api.h"
#include "game/core/player_animator.h"
#include "game/core/player_audio.h"
#include "game/core/player_controller.h"

namespace game {
namespace {

using sky::Color;
using sky::Vec3;

std::shared_ptr<sky::Material> Paint(const Color& c) {
  static std::map<std::uint32_t, std::shared_ptr<sky::Material>> cache;
  std::uint32_t key = c.PackedRGBA();
  auto& m = cache[key];
  if (!m) {
    m = sky::Material::Create(sky::ShaderKind::Lit);
    m->SetColor("_Color", c);
  }
  return m;
}

// One block of the body riding on a bone.
void Piece(sky::World& w, sky::GameObject& item, const char* name, Bone bone, Vec3 rest, Vec3 size,
           const Color& c) {
  auto& go = w.CreateObject(name, &item);
  go.SetLayer(sky::Layers::Player);
  auto& p = go.AddComponent<BodyPiece>();
  p.bone = bone;
  p.restPosition = rest;
  go.transform().SetLocalScale(size);
  auto& r = go.AddComponent<sky::MeshRenderer>();
  r.mesh = sky::Mesh::Primitive(sky::PrimitiveType::Box);
  r.sharedMaterial = Paint(c);
}

sky::GameObject& Item(sky::World& w, sky::GameObject& category, const char* name, bool worn) {
  auto& go = w.CreateObject(name, &category);
  go.SetActive(worn);
  return go;
}

}  // namespace

CharacterParts BuildCharacterModel(sky::World& w, sky::GameObject& parent) {
  CharacterParts cp;
  cp.root = &parent;
  cp.model = &w.CreateObject("Characters", &parent);
  cp.parts = &w.CreateObject("Parts", cp.model);
  auto cat = [&](const char* name) -> sky::GameObject& { return w.CreateObject(name, cp.parts); };

  const Color skin = Color::Hex(0xF2C49B), dark = Color::Hex(0x2B2B33), white = Color::Hex(0xFFFFFF);
  // Head: the skin block.
  auto& head = cat("Head");
  Piece(w, Item(w, head, "Head01", true), "HeadBlock", Bone::Head, {0, 0.29f, 0}, {0.58f, 0.56f, 0.56f}, skin);
  // Face: eyes with highlights and a smile, on the front (+z).
  auto& face = cat("Face");
  auto& f1 = Item(w, face, "Face01", true);
  Piece(w, f1, "EyeL", Bone::Head, {-0.13f, 0.33f, 0.285f}, {0.09f, 0.13f, 0.02f}, dark);
  Piece(w, f1, "EyeR", Bone::Head, {0.13f, 0.33f, 0.285f}, {0.09f, 0.13f, 0.02f}, dark);
  Piece(w, f1, "ShineL", Bone::Head, {-0.11f, 0.37f, 0.297f}, {0.03f, 0.04f, 0.01f}, white);
  Piece(w, f1, "ShineR", Bone::Head, {0.15f, 0.37f, 0.297f}, {0.03f, 0.04f, 0.01f}, white);
  Piece(w, f1, "Smile", Bone::Head, {0, 0.17f, 0.285f}, {0.2f, 0.045f, 0.02f}, Color::Hex(0x9E3B3B));
  Piece(w, f1, "CheekL", Bone::Head, {-0.2f, 0.2f, 0.283f}, {0.08f, 0.05f, 0.02f}, Color::Hex(0xF29B9B));
  Piece(w, f1, "CheekR", Bone::Head, {0.2f, 0.2f, 0.283f}, {0.08f, 0.05f, 0.02f}, Color::Hex(0xF29B9B));
  // Eyewear (none worn at first).
  auto& eyewear = cat("Eyewear");
  auto& g1 = Item(w, eyewear, "Glasses01", false);
  Piece(w, g1, "Frame", Bone::Head, {0, 0.33f, 0.3f}, {0.5f, 0.16f, 0.03f}, dark);
  // Hair.
  auto& hair = cat("Hair");
  auto& h1 = Item(w, hair, "Hair01", true);
  const Color brown = Color::Hex(0x6B3E26);
  Piece(w, h1, "Top", Bone::Head, {0, 0.6f, -0.02f}, {0.62f, 0.12f, 0.62f}, brown);
  Piece(w, h1, "Back", Bone::Head, {0, 0.4f, -0.27f}, {0.62f, 0.36f, 0.1f}, brown);
  Piece(w, h1, "Fringe", Bone::Head, {0.08f, 0.52f, 0.27f}, {0.46f, 0.1f, 0.1f}, brown);
  auto& h2 = Item(w, hair, "Hair02", false);
  const Color blond = Color::Hex(0xF2D16B);
  Piece(w, h2, "Spike1", Bone::Head, {-0.15f, 0.64f, 0}, {0.18f, 0.2f, 0.5f}, blond);
  Piece(w, h2, "Spike2", Bone::Head, {0.15f, 0.66f, 0}, {0.18f, 0.24f, 0.5f}, blond);
  // Headgear (none worn at first).
  auto& headgear = cat("Headgear");
  auto& cap = Item(w, headgear, "Cap01", false);
  Piece(w, cap, "Crown", Bone::Head, {0, 0.62f, 0}, {0.64f, 0.16f, 0.64f}, Color::Hex(0xD63C3C));
  Piece(w, cap, "Visor", Bone::Head, {0, 0.56f, 0.4f}, {0.5f, 0.05f, 0.26f}, Color::Hex(0xD63C3C));
  // Top: torso and sleeves.
  auto& top = cat("Top");
  auto& t1 = Item(w, top, "Top01", true);
  const Color shirt = Color::Hex(0x3FA7F5);
  Piece(w, t1, "Torso", Bone::Chest, {0, 0.31f, 0}, {0.76f, 0.62f, 0.42f}, shirt);
  Piece(w, t1, "Stripe", Bone::Chest, {0, 0.36f, 0.215f}, {0.5f, 0.1f, 0.02f}, white);
  Piece(w, t1, "SleeveL", Bone::ArmL, {0, -0.14f, 0}, {0.24f, 0.3f, 0.26f}, shirt);
  Piece(w, t1, "SleeveR", Bone::ArmR, {0, -0.14f, 0}, {0.24f, 0.3f, 0.26f}, shirt);
  auto& t2 = Item(w, top, "Top02", false);
  const Color hoodie = Color::Hex(0x8E5BD9);
  Piece(w, t2, "Torso", Bone::Chest, {0, 0.31f, 0}, {0.78f, 0.64f, 0.44f}, hoodie);
  Piece(w, t2, "SleeveL", Bone::ArmL, {0, -0.25f, 0}, {0.25f, 0.52f, 0.27f}, hoodie);
  Piece(w, t2, "SleeveR", Bone::ArmR, {0, -0.25f, 0}, {0.25f, 0.52f, 0.27f}, hoodie);
  // Glove: the hands and forearms (skin by default).
  auto& glove = cat("Glove");
  auto& hands = Item(w, glove, "Hands01", true);
  Piece(w, hands, "ArmL", Bone::ArmL, {0, -0.4f, 0}, {0.2f, 0.26f, 0.22f}, skin);
  Piece(w, hands, "ArmR", Bone::ArmR, {0, -0.4f, 0}, {0.2f, 0.26f, 0.22f}, skin);
  Piece(w, hands, "HandL", Bone::ArmL, {0, -0.58f, 0}, {0.22f, 0.14f, 0.24f}, skin);
  Piece(w, hands, "HandR", Bone::ArmR, {0, -0.58f, 0}, {0.22f, 0.14f, 0.24f}, skin);
  // Bottom: hips and legs.
  auto& bottom = cat("Bottom");
  auto& b1 = Item(w, bottom, "Bottom01", true);
  const Color jeans = Color::Hex(0x2E4A7D);
  Piece(w, b1, "Hips", Bone::Hips, {0, 0.02f, 0}, {0.74f, 0.22f, 0.42f}, jeans);
  Piece(w, b1, "LegL", Bone::LegL, {0, -0.38f, 0}, {0.32f, 0.78f, 0.34f}, jeans);
  Piece(w, b1, "LegR", Bone::LegR, {0, -0.38f, 0}, {0.32f, 0.78f, 0.34f}, jeans);
  // Shoes.
  auto& shoes = cat("Shoes");
  auto& s1 = Item(w, shoes, "Shoes01", true);
  const Color sneaker = Color::Hex(0xF25C54);
  Piece(w, s1, "ShoeL", Bone::LegL, {0, -0.79f, 0.05f}, {0.34f, 0.14f, 0.46f}, sneaker);
  Piece(w, s1, "ShoeR", Bone::LegR, {0, -0.79f, 0.05f}, {0.34f, 0.14f, 0.46f}, sneaker);
  // Bag (none worn at first).
  auto& bag = cat("Bag");
  auto& pack = Item(w, bag, "Backpack01", false);
  Piece(w, pack, "Pack", Bone::Chest, {0, 0.3f, -0.33f}, {0.56f, 0.56f, 0.24f}, Color::Hex(0xF2A93B));
  return cp;
}

CharacterParts BuildPlayerCharacter(sky::World& w, const sky::Vec3& position, float yaw) {
  auto& p = w.CreateObject("Player");
  p.SetTag("Player");
  p.SetLayer(sky::Layers::Player);
  p.transform().SetPosition(position);
  p.transform().SetRotation(sky::Euler(0, yaw, 0));
  CharacterParts cp = BuildCharacterModel(w, p);
  cp.pets = &w.CreateObject("Pets", &p);
  cp.cameraTarget = &w.CreateObject("CameraTarget", &p);
  cp.cameraTarget->transform().SetLocalPosition({0, 1.7f, 0});
  cp.groundCheck1 = &w.CreateObject("GroundCheck1", &p);
  cp.groundCheck1->transform().SetLocalPosition({0, 0.25f, 0});
  cp.groundCheck2 = &w.CreateObject("GroundCheck2", &p);
  cp.groundCheck2->transform().SetLocalPosition({0, 0.1f, 0});

  auto& cc = p.AddComponent<sky::CharacterController>();
  cc.height = 2;
  cc.radius = 0.45f;
  auto& machine = p.AddComponent<CharacterAnimator>();
  machine.model = &cp.model->transform();
  auto& src = p.AddComponent<sky::AudioSource>();
  src.group = sky::MixerGroup::SFX;
  auto& audio = p.AddComponent<PlayerAudio>();
  audio.playerAudioSource = &src;
  audio.jumpSound = sky::Sounds::Get("Jump");
  audio.landingSound = sky::Sounds::Get("Land");
  audio.footstepSounds = {sky::Sounds::Get("Footstep1"), sky::Sounds::Get("Footstep2"),
                          sky::Sounds::Get("Footstep3")};
  p.AddComponent<PlayerAnimator>();
  auto& pc = p.AddComponent<PlayerController>();
  pc.groundCheckPoint1 = &cp.groundCheck1->transform();
  pc.groundCheckPoint2 = &cp.groundCheck2->transform();
  pc.groundCheckRadius = 0.2f;
  pc.playerAudio = &audio;
  p.AddComponent<PlayerRestore>();
  return cp;
}

}  // namespace game
