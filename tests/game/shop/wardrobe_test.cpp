// The wardrobe catalogue and the one character model builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/render/components.h"
#include "game/core/game_layers.h"
#include "game/shop/character_model.h"
#include "tests/game/shop/outfit_fixture.h"
#include "tests/support/game_test_context.h"

namespace game::testing {
namespace {

class WardrobeTest : public sky::testing::GameTestContext {};

// One block of a worn piece as it stands on a character in the rest pose.
struct PlacedBox {
  std::string name;  // "Category/Item/Block"
  std::string category;
  std::string item;
  std::uint32_t colour = 0;
  sky::Vec3 centre{0};
  std::array<sky::Vec3, 3> axes{};  // unit axes of the block
  sky::Vec3 half{0};                // half size along each axis
};

std::vector<PlacedBox> PlaceBoxes(const Wardrobe& w) {
  std::vector<PlacedBox> out;
  for (const WardrobeCategory& c : w.categories)
    for (const WardrobeItem& item : c.items)
      for (const WardrobeBlock& b : item.blocks) {
        if (b.shape != sky::PrimitiveType::Box) continue;
        const CharacterAnimator::BonePose bone = CharacterAnimator::BoneFor(b.bone, Pose{});
        const sky::Quat r = bone.rotation * sky::Euler(b.rotation);
        PlacedBox p{c.name + "/" + item.name + "/" + b.name, c.name, item.name, b.color.PackedRGBA(),
                    bone.position + bone.rotation * b.at};
        for (int i = 0; i < 3; ++i) {
          sky::Vec3 e(0);
          e[i] = 1;
          p.axes[static_cast<std::size_t>(i)] = r * e;
        }
        p.half = b.size * 0.5f;
        out.push_back(std::move(p));
      }
  return out;
}

// How far apart two faces pointing the same way must lie for the depth buffer
// to keep them apart at the distances the game shows a character from.
constexpr float kFaceGap = 0.001f;

// Whether `p` lies inside `box`, off its surface.
bool Inside(const PlacedBox& box, const sky::Vec3& p) {
  for (std::size_t k = 0; k < 3; ++k)
    if (std::abs(glm::dot(box.axes[k], p - box.centre)) > box.half[static_cast<int>(k)] - 1e-4f) return false;
  return true;
}

// Points spread over face `i` (side `s`) of `box`.
std::vector<sky::Vec3> FacePoints(const PlacedBox& box, std::size_t i, float s) {
  constexpr int kSteps = 24;
  const std::size_t u = (i + 1) % 3, v = (i + 2) % 3;
  std::vector<sky::Vec3> out;
  const sky::Vec3 centre = box.centre + box.axes[i] * (s * box.half[static_cast<int>(i)]);
  for (int x = 0; x < kSteps; ++x)
    for (int y = 0; y < kSteps; ++y) {
      const float fx = (2.0f * static_cast<float>(x) + 1) / kSteps - 1, fy = (2.0f * static_cast<float>(y) + 1) / kSteps - 1;
      out.push_back(centre + box.axes[u] * (fx * box.half[static_cast<int>(u)]) +
                    box.axes[v] * (fy * box.half[static_cast<int>(v)]));
    }
  return out;
}

// Whether `p`, a point on another block's face, lies on face `i` (side `s`) of `box` too.
bool OnFace(const PlacedBox& box, std::size_t i, float s, const sky::Vec3& p) {
  const sky::Vec3 d = p - box.centre;
  if (std::abs(glm::dot(box.axes[i], d) - s * box.half[static_cast<int>(i)]) > kFaceGap) return false;
  for (std::size_t k = 0; k < 3; ++k)
    if (k != i && std::abs(glm::dot(box.axes[k], d)) > box.half[static_cast<int>(k)] - 1e-4f) return false;
  return true;
}

// Whether the two blocks' bounding spheres meet.
bool Near(const PlacedBox& a, const PlacedBox& b) {
  return glm::length(a.centre - b.centre) <= glm::length(a.half) + glm::length(b.half);
}

// Whether a face of `a` and a face of `b` point the same way, lie in one plane
// and overlap where no other block of `around` covers them: there they
// flicker into each other on screen.
bool ShareAFace(const PlacedBox& a, const PlacedBox& b, const std::vector<const PlacedBox*>& around) {
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      const float d = glm::dot(a.axes[i], b.axes[j]);
      if (std::abs(std::abs(d) - 1) > 1e-4f) continue;
      for (float sa : {-1.0f, 1.0f}) {
        const float sb = d > 0 ? sa : -sa;
        const sky::Vec3 n = a.axes[i] * sa;
        const sky::Vec3 fa = a.centre + n * a.half[static_cast<int>(i)];
        const sky::Vec3 fb = b.centre + b.axes[j] * (sb * b.half[static_cast<int>(j)]);
        if (std::abs(glm::dot(n, fa - fb)) > kFaceGap || !Near(a, b)) continue;
        auto seen = [&](const sky::Vec3& p) {
          for (const PlacedBox* c : around)
            if (c != &a && c != &b && Inside(*c, p)) return false;
          return true;
        };
        // Spread points over each face in turn, so a thin overlap at the edge
        // of the larger one is still found.
        for (const sky::Vec3& p : FacePoints(a, i, sa))
          if (OnFace(b, j, sb, p) && seen(p)) return true;
        for (const sky::Vec3& p : FacePoints(b, j, sb))
          if (OnFace(a, i, sa, p) && seen(p)) return true;
      }
    }
  return false;
}

// Pieces that can be worn together: one item's own blocks, or items of two
// categories, on a head (every head has one shape). Faces of one colour
// shade alike, so only two colours can flicker.
std::vector<std::string> FlickeringFaces(const Wardrobe& w) {
  const std::vector<PlacedBox> boxes = PlaceBoxes(w);
  const WardrobeCategory* heads = w.Category("Head");
  const std::string head = heads && !heads->items.empty() ? heads->items.front().name : "";
  std::vector<std::string> out;
  for (std::size_t x = 0; x < boxes.size(); ++x)
    for (std::size_t y = x + 1; y < boxes.size(); ++y) {
      const PlacedBox &a = boxes[x], &b = boxes[y];
      if ((a.category == b.category && a.item != b.item) || a.colour == b.colour) continue;
      std::vector<const PlacedBox*> around;
      for (const PlacedBox& c : boxes)
        if ((c.category == a.category && c.item == a.item) || (c.category == b.category && c.item == b.item) ||
            (c.category == "Head" && c.item == head))
          around.push_back(&c);
      if (ShareAFace(a, b, around)) out.push_back(a.name + " and " + b.name);
    }
  return out;
}

TEST_F(WardrobeTest, TheShippedCatalogueIsWorthBrowsing) {
  std::string error;
  auto w = LoadWardrobe(WardrobePath(), &error);
  ASSERT_TRUE(w) << error;
  // The categories the outfit shop knows; the optional ones may hold fewer pieces.
  for (const char* name : {"Top", "Bottom", "Shoes", "Head", "Face", "Hair", "Glove", "Eyewear", "Headgear", "Bag"}) {
    SCOPED_TRACE(name);
    const WardrobeCategory* c = w->Category(name);
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->items.size(), 4u);
    for (const WardrobeItem& item : c->items) EXPECT_FALSE(item.blocks.empty()) << item.name;
  }
  ASSERT_NE(w->Look("boy"), nullptr);
  ASSERT_NE(w->Look("girl"), nullptr);
  EXPECT_NE(*w->Look("boy"), *w->Look("girl"));
}

TEST_F(WardrobeTest, SavedLooksOfEarlierVersionsStillMeanTheSamePieces) {
  // A save file names pieces; these names were shipped before the catalogue
  // became data, and a new character still wears the same look.
  const Wardrobe& w = ShippedWardrobe();
  const OutfitConfig before{{"Head", {"Head01"}}, {"Face", {"Face01"}}, {"Eyewear", {}},      {"Hair", {"Hair01"}},
                            {"Headgear", {}},     {"Top", {"Top01"}},   {"Glove", {"Hands01"}}, {"Bottom", {"Bottom01"}},
                            {"Shoes", {"Shoes01"}}, {"Bag", {}}};
  EXPECT_EQ(w.DefaultLook(), before);
  const std::pair<const char*, const char*> shipped[] = {
      {"Eyewear", "Glasses01"}, {"Hair", "Hair02"}, {"Headgear", "Cap01"}, {"Top", "Top02"}, {"Bag", "Backpack01"}};
  for (auto [cat, item] : shipped) {
    bool found = false;
    for (const WardrobeItem& i : w.Category(cat)->items) found = found || i.name == item;
    EXPECT_TRUE(found) << cat << "/" << item;
  }
}

TEST_F(WardrobeTest, BrokenCataloguesAreRefusedWithTheReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"categories": [{"name": "Top", "items": [{"name": "T1", "blocks": [
          {"name": "B", "bone": "Tail", "at": [0,0,0], "size": [1,1,1], "color": "#FFFFFF"}]}]}]})",
       "unknown bone \"Tail\""},
      {R"({"categories": [{"name": "Top", "items": [{"name": "T1", "blocks": []}, {"name": "T1", "blocks": []}]}]})",
       "Top/T1 appears twice"},
      {R"({"categories": [{"name": "Top", "items": []}, {"name": "Top", "items": []}]})", "category Top appears twice"},
      {R"({"categories": [{"name": "Top", "items": [{"name": "T1", "blocks": [
          {"name": "B", "bone": "Chest", "at": [0,0,0], "size": [1,1,1], "color": "teal"}]}]}]})",
       "expected a palette name"},
      {R"({"categories": [{"name": "Top", "items": [{"name": "T1", "blocks": []}]}],
          "looks": {"girl": {"Top": ["T2"]}}})",
       "look girl: unknown piece Top/T2"},
      {R"({"categories": [}]})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    EXPECT_FALSE(ParseWardrobe(c.json, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(WardrobeTest, TheBuilderMakesTheHierarchyTheOutfitModelReads) {
  const Wardrobe& w = ShippedWardrobe();
  auto& root = world().CreateObject("Bot");
  CharacterModel cm = BuildCharacterModel(world(), root, w, game::Layers::Bot);
  EXPECT_EQ(cm.model->path(), "Bot/Characters");
  EXPECT_EQ(cm.parts->path(), "Bot/Characters/Parts");
  EXPECT_EQ(CollectOutfit(*cm.parts), w.DefaultLook());
  ASSERT_NE(cm.model->FindChild("Parts/Top/Top01/Torso"), nullptr);
  // Every block is a lit body piece on the given layer, placed off the model's origin.
  int blocks = 0;
  for (auto* r : cm.model->GetComponentsInChildren<sky::MeshRenderer>(true)) {
    ++blocks;
    EXPECT_EQ(r->gameObject().layer(), game::Layers::Bot);
    EXPECT_NE(r->gameObject().GetComponent<BodyPiece>(), nullptr);
  }
  EXPECT_GT(blocks, 100);
  EXPECT_GT(cm.model->FindChild("Parts/Head/Head01/HeadBlock")->transform().localPosition().y, 1.0f);
}

TEST_F(WardrobeTest, ALookAppliedToABuiltModelIsWhatItCollects) {
  const Wardrobe& w = ShippedWardrobe();
  for (const auto& [name, look] : w.looks) {
    SCOPED_TRACE(name);
    auto& root = world().CreateObject(name);
    CharacterModel cm = BuildCharacterModel(world(), root, w);
    ApplyOutfit(look, *cm.parts);
    EXPECT_EQ(CollectOutfit(*cm.parts), look);
  }
}


TEST_F(WardrobeTest, NoTwoPiecesWornTogetherShareAFace) {
  // Two boxes whose faces lie in one plane flicker into each other (a top and
  // a waistband at the same depth): pieces worn together keep their faces apart.
  const Wardrobe& w = ShippedWardrobe();
  const std::vector<std::string> shared = FlickeringFaces(w);
  for (const std::string& s : shared) ADD_FAILURE() << s;
  // The check covers faces with any head, as long as every head has one shape.
  const WardrobeCategory* heads = w.Category("Head");
  ASSERT_NE(heads, nullptr);
  for (const WardrobeItem& head : heads->items) {
    SCOPED_TRACE(head.name);
    ASSERT_EQ(head.blocks.size(), heads->items.front().blocks.size());
    for (std::size_t i = 0; i < head.blocks.size(); ++i) {
      EXPECT_EQ(head.blocks[i].at, heads->items.front().blocks[i].at);
      EXPECT_EQ(head.blocks[i].size, heads->items.front().blocks[i].size);
    }
  }
}

TEST_F(WardrobeTest, TheFaceCheckFindsFlushAndTwistedFacesAndPassesGaps) {
  struct Case {
    const char* name;
    const char* second;  // a second top block against a 0.76 x 0.62 x 0.42 torso at 0.31 on the chest
    bool flickers;
  };
  const Case cases[] = {
      {"a waistband flush with the front", R"("at": [0, 0.02, 0], "size": [0.74, 0.22, 0.42])", true},
      {"a waistband a little in front", R"("at": [0, 0.02, 0], "size": [0.74, 0.22, 0.44])", false},
      {"a sticker flush with the front, turned", R"("at": [0, 0.36, 0.2], "size": [0.1, 0.1, 0.02], "rotation": [0, 0, 45])", true},
      {"a sticker standing off the front, turned", R"("at": [0, 0.36, 0.215], "size": [0.1, 0.1, 0.02], "rotation": [0, 0, 45])", false},
      {"a belt touching the hem from below", R"("at": [0, -0.05, 0], "size": [0.76, 0.1, 0.42])", false},
      {"a collar flush with one side only", R"("at": [0.3, 0.6, 0], "size": [0.16, 0.06, 0.3])", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string json = std::string(R"({"categories": [{"name": "Top", "items": [{"name": "T1", "blocks": [
        {"name": "Torso", "bone": "Chest", "at": [0, 0.31, 0], "size": [0.76, 0.62, 0.42], "color": "#FFFFFF"}]}]},
        {"name": "Bottom", "items": [{"name": "B1", "blocks": [{"name": "Second", "bone": "Hips", )") +
                             c.second + R"(, "color": "#000000"}]}]}]})";
    std::string error;
    auto w = ParseWardrobe(json, &error);
    ASSERT_TRUE(w) << error;
    EXPECT_EQ(!FlickeringFaces(*w).empty(), c.flickers);
  }
}

}  // namespace
}  // namespace game::testing
