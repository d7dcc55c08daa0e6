// The wardrobe catalogue and the one character model builder.
#include <gtest/gtest.h>

#include <set>

#include "engine/render/components.h"
#include "game/core/game_layers.h"
#include "game/shop/character_model.h"
#include "tests/game/shop/outfit_fixture.h"
#include "tests/support/game_test_context.h"

namespace game::testing {
namespace {

class WardrobeTest : public sky::testing::GameTestContext {};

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

}  // namespace
}  // namespace game::testing
