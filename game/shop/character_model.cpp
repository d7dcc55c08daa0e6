#include "game/shop/character_model.h"

#include <map>
#include <memory>
#include <utility>

#include "engine/render/render.h"

namespace game {
namespace {

// One material per colour for every character of a world, so the player, the
// bots and the previews draw in shared batches. Recolouring code never writes
// these: it gives the renderer its own copy first (Material::Clone).
class CharacterPaints : public sky::WorldSystem {
 public:
  explicit CharacterPaints(sky::World&) {}
  std::shared_ptr<sky::Material> Get(const sky::Color& c) {
    auto& m = cache_[c.PackedRGBA()];
    if (!m) {
      m = sky::Material::Create(sky::ShaderKind::Lit);
      m->SetColor("_Color", c);
    }
    return m;
  }

 private:
  std::map<std::uint32_t, std::shared_ptr<sky::Material>> cache_;
};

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
        r.sharedMaterial = w.System<CharacterPaints>().Get(block.color);
      }
      it.SetActive(item.worn);
    }
  }
  return cm;
}

}  // namespace game
