#include "game/shop/character_model.h"

#include <map>
#include <memory>
#include <utility>

#include "engine/render/render.h"

namespace game {
namespace {

// One material per colour: recolouring code copies its own first.
std::shared_ptr<sky::Material> Paint(const sky::Color& c) {
  static std::map<std::uint32_t, std::shared_ptr<sky::Material>> cache;
  auto& m = cache[c.PackedRGBA()];
  if (!m) {
    m = sky::Material::Create(sky::ShaderKind::Lit);
    m->SetColor("_Color", c);
  }
  return m;
}

}  // namespace

CharacterModel BuildCharacterModel(sky::World& w, sky::GameObject& parent, const Wardrobe& wardrobe, int layer) {
  CharacterModel cm;
  cm.model = &w.CreateObject("Characters", &parent);
  cm.parts = &w.CreateObject("Parts", cm.model);
  for (const WardrobeCategory& category : wardrobe.categories) {
    auto& cat = w.CreateObject(category.name, cm.parts);
    for (const WardrobeItem& item : category.items) {
      auto& it = w.CreateObject(item.name, &cat);
      for (const WardrobeBlock& block : item.blocks) {
        auto& go = w.CreateObject(block.name, &it);
        go.SetLayer(layer);
        auto& piece = go.AddComponent<BodyPiece>();
        piece.bone = block.bone;
        piece.restPosition = block.at;
        piece.restRotation = sky::Euler(block.rotation.x, block.rotation.y, block.rotation.z);
        // Stand in the neutral pose until an animator (if any) takes over.
        CharacterAnimator::BonePose b = CharacterAnimator::BoneFor(block.bone, Pose{});
        go.transform().SetLocalPosition(b.position + b.rotation * piece.restPosition);
        go.transform().SetLocalRotation(b.rotation * piece.restRotation);
        go.transform().SetLocalScale(block.size);
        auto& r = go.AddComponent<sky::MeshRenderer>();
        r.mesh = sky::Mesh::Primitive(block.shape);
        r.sharedMaterial = Paint(block.color);
      }
      it.SetActive(item.worn);
    }
  }
  return cm;
}

}  // namespace game
