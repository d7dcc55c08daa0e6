// The tutorial built into a city from its data section: where the points go,
// what a place that cannot be found does, the GUIDE button, and a city
// without tutorial data.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/json.h"
#include "engine/physics/colliders.h"
#include "game/city/city_layout.h"
#include "game/city/city_scene.h"
#include "game/tutorial/tutorial_setup.h"
#include "game/ui/hud_builder.h"
#include "game/ui/hud_button_bar.h"
#include "game/ui/panel_kit.h"
#include "game/world/climb_loop.h"
#include "tests/game/save/save_fakes.h"
#include "tests/game/tutorial/tutorial_fixture.h"

namespace game::testing {
namespace {

// Builds the tutorial through the same steps as the game: the data goes into a layout file, and
// loading a scene from that file creates the HUD, the climb loop and the tutorial. Load() comes
// first in each test, since there is no TutorialManager to ask for until the scene exists.
class TutorialCityTest : public TutorialTest {
 protected:
  // The tests' city with `tutorial` as its tutorial section (none when null).
  void Load(const sky::Json& tutorial) {
    std::ifstream in(CityLayoutPath("test_city.json"));
    std::stringstream text;
    text << in.rdbuf();
    sky::Result<sky::Json> parsed = sky::ParseJson(text.str());
    // A failed ASSERT returns from Load() only and the calling test carries on, which is why the
    // tests check the manager pointer again before using it.
    ASSERT_TRUE(parsed) << parsed.reason;
    sky::Json& layout = parsed.value;
    if (tutorial.is_null())
      layout["sections"].erase("tutorial");
    else
      layout["sections"]["tutorial"] = tutorial;
    const std::string path = folder.file("city.json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene load reads it.
    std::ofstream(path) << sky::DumpJson(layout);
    CityOptions city;
    city.testLayoutPath = path;
    AddHud(city);
    AddClimbLoop(city);
    AddTutorial(city);
    // The options must be complete by now: the layout path and the three Add calls have to be in
    // `city` before it is handed over.
    RegisterCityScenes(world(), city);
    ASSERT_TRUE(world().LoadScene("TestCity"));
    StepFrames(3);
  }
  // Five points, each placed in a different way: relative to the spawn, at a bonus, on a balcony,
  // on a roof, and one on a tower the test city lacks. The last kind sits in the middle of the
  // list, so the tests also see whether the points after it keep their own texts.
  static sky::Json Section() {
    return sky::Json::parse(R"({
      "points": [
        {"name": "Spot", "near": "spawn", "ahead": 6, "side": -2, "marker": true, "text": "Walk"},
        {"name": "Bonus", "bonus": "jump", "optional": true, "text": "Grab"},
        {"name": "Nowhere", "tower": 7, "balcony": 1, "text": "Lost"},
        {"name": "Balcony", "tower": 0, "balcony": 1, "marker": true, "text": "Jump"},
        {"name": "Roof", "tower": 0, "roof": true, "size": [4, 2, 4], "text": "Win"}
      ],
      "arrowSpacing": 3
    })");
  }
  savetest::TempDataFolder folder;
};

TEST_F(TutorialCityTest, PointsArePlacedFromTheDataInOrder) {
  Load(Section());
  TutorialManager* m = TutorialManager::Instance();
  ASSERT_NE(m, nullptr);
  std::vector<std::string> names;
  for (auto& p : m->tutorialPoints) names.push_back(p->name());
  // "Nowhere" is dropped together with its text "Lost". Both lists keep four entries in the same
  // order, so one index still fits a point and its instruction.
  EXPECT_EQ(names, (std::vector<std::string>{"Spot", "Bonus", "Balcony", "Roof"}));
  EXPECT_EQ(m->instructions, (std::vector<std::string>{"Walk", "Grab", "Jump", "Win"}));
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, "Tutorial: no place in this city for the point"));
  // The number counts the points that were placed, not the entries in the data: 5 entries less 1
  // without a place gives 4, one past the last index, 3.
  EXPECT_EQ(m->autoHidePointIndex, 4) << "it leads to the last point";
  EXPECT_EQ(m->tutorialBeacon->arrowSpacing, 3);

  // The spawn at the origin faces -z: 6 ahead, 2 to the left (+x).
  EXPECT_LT(glm::length(m->tutorialPoints[0]->transform().position() - sky::Vec3(2, 0, -6)), 1e-3f);
  // The jump bonus by the spawn: 9 ahead, 3 to the right, 1 up.
  EXPECT_LT(glm::length(m->tutorialPoints[1]->transform().position() - sky::Vec3(-3, 1, -9)), 1e-3f);
  // The first balcony's top, and the roof's.
  EXPECT_NEAR(m->tutorialPoints[2]->transform().position().y, 8, 1e-3f);
  EXPECT_NEAR(m->tutorialPoints[3]->transform().position().y, 25.3f, 1e-3f);
  auto* roof = m->tutorialPoints[3]->GetComponent<sky::BoxCollider>();
  ASSERT_NE(roof, nullptr);
  EXPECT_TRUE(roof->isTrigger);
  EXPECT_EQ(roof->size, sky::Vec3(4, 2, 4));
  // The centre is half the box height above the point: with a height of 2 and a centre at y = 1,
  // the trigger spans 0 to 2 above the roof instead of sinking halfway into it.
  EXPECT_EQ(roof->center, sky::Vec3(0, 1, 0)) << "standing on the roof";
  for (auto& p : m->tutorialPoints) {
    ASSERT_NE(p->GetComponent<TutorialPoint>(), nullptr);
    EXPECT_EQ(p->GetComponent<TutorialPoint>()->optional, p->name() == "Bonus") << p->name();
  }

  // The beacon rides on the character and leads to the first point.
  EXPECT_EQ(m->tutorialBeacon->transform().parent(), &world().FindWithTag("Player")->transform());
  EXPECT_EQ(m->tutorialBeacon->target.get(), m->tutorialPoints[0].get());
  EXPECT_EQ(m->instructionText->text(), "Walk");
  // Only the current point's ring shows.
  EXPECT_TRUE(m->tutorialPoints[0]->FindChild("Marker")->activeSelf());
  // Index 2 is "Balcony", the only other point whose data asks for a marker. The ring exists there
  // but stays inactive until its turn.
  EXPECT_FALSE(m->tutorialPoints[2]->FindChild("Marker")->activeSelf());
}

TEST_F(TutorialCityTest, TheGuideButtonTogglesTheTutorialAndAnOfferHidesIt) {
  Load(Section());
  TutorialManager* m = TutorialManager::Instance();
  ASSERT_NE(m, nullptr);
  // This first button only gives `guide` a value to start from. The loop replaces it with the one
  // named GuideButton, and the assertion below fails if there was none.
  auto* guide = world().FindObjectOfType<sky::Button>();
  for (auto* b : world().FindObjectsOfType<sky::Button>(true))
    if (b->gameObject().name() == "GuideButton") guide = b;
  ASSERT_EQ(guide->gameObject().name(), "GuideButton");
  // Find() serves as the visibility check for the hints: it returns the layer while they show and
  // null while they are hidden. This first look proves the path is right, so the null expected
  // later means hidden and not misspelled.
  ASSERT_NE(world().Find("TutorialHintsCanvas/Layer"), nullptr);
  guide->onClick.Invoke();
  EXPECT_FALSE(m->isTutorialVisible);
  StepFrames(1);
  EXPECT_FALSE(m->instructionPanel->activeInHierarchy());
  EXPECT_EQ(world().Find("TutorialHintsCanvas/Layer"), nullptr) << "the control hints go with the guide";
  guide->onClick.Invoke();
  StepFrames(2);
  EXPECT_TRUE(m->instructionPanel->activeInHierarchy());
  EXPECT_NE(world().Find("TutorialHintsCanvas/Layer"), nullptr) << "and come back with it";
  // The HUD hidden (an offer has the screen): the tutorial goes with it.
  sky::GameObject* hud = world().FindWithTag("GameCanvas");
  ASSERT_NE(hud, nullptr);
  // Hiding the HUD is separate from the player's own switch. Nobody presses GUIDE here, yet the
  // panel must go, and it must return by itself once the HUD is active again.
  hud->SetActive(false);
  StepFrames(1);
  EXPECT_FALSE(m->instructionPanel->activeInHierarchy());
  EXPECT_FALSE(world().Find("TutorialHintsCanvas/Layer")) << "the hints too";
  hud->SetActive(true);
  StepFrames(1);
  EXPECT_TRUE(m->instructionPanel->activeInHierarchy());
}

TEST_F(TutorialCityTest, TheTutorialGivesWayToACardOpenOverTheHudAndComesBackAfter) {
  Load(Section());
  TutorialManager* m = TutorialManager::Instance();
  ASSERT_NE(m, nullptr);
  // Both parts must be showing before any card opens, or the checks for hiding would pass on a
  // tutorial that never appeared.
  ASSERT_TRUE(m->instructionPanel->activeInHierarchy());
  ASSERT_NE(world().Find("TutorialHintsCanvas/Layer"), nullptr);
  struct Case {
    const char* what;
    // The canvas layer the card is built on. The cases cover three layers, so the tutorial can't
    // pass by giving way to just one of them.
    int order;
  };
  const Case cases[] = {{"the wheel, a shop, the rebirth card", ui_layers::kShop},
                        {"the keep-height question", ui_layers::kQuestion},
                        {"the settings", ui_layers::kSettings}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ModalCard card = kit::BuildModalCard(world(), "Card", "Card", {600, 400}, c.order);
    StepFrames(1);
    EXPECT_FALSE(m->instructionPanel->activeInHierarchy());
    EXPECT_EQ(world().Find("TutorialHintsCanvas/Layer"), nullptr) << "the hints too";
    // The card is hidden first and destroyed only after the checks, which shows that an inactive
    // card no longer holds the tutorial back even while its object still exists.
    card.root->SetActive(false);
    StepFrames(1);
    EXPECT_TRUE(m->instructionPanel->activeInHierarchy());
    EXPECT_NE(world().Find("TutorialHintsCanvas/Layer"), nullptr);
    // Every case builds a canvas with the same name, so the old one is removed and a frame run
    // before the next.
    world().Destroy(card.root);
    StepFrames(1);
  }
}

TEST_F(TutorialCityTest, TheMouseHintCoversNoButtonOrCaptionOfTheHudColumn) {
  struct Case {
    const char* name;
    int w, h;
  };
  const Case cases[] = {{"1280x720", 1280, 720}, {"1920x1080", 1920, 1080}, {"1024x768", 1024, 768}};
  Load(Section());
  // Fill the column as the shipped game does: five buttons under the cog.
  for (auto* bar : world().FindObjectsOfType<kit::HudButtonBar>(true))
    while (bar->count() < 5) bar->AddButton("Extra" + std::to_string(bar->count()), sky::Shape::Star, "OUTFIT", kit::kGold);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen changes under a HUD that is already built. The frame after it lets the layout
    // follow, and only then are the rectangles read.
    sky::UiSystem::Of(world()).SetScreenSize(c.w, c.h);
    StepFrames(1);
    sky::GameObject* mouse = world().Find("TutorialHintsCanvas/Layer/Hints/PC/Mouse");
    ASSERT_NE(mouse, nullptr);
    const sky::Rect hint = mouse->GetComponent<sky::RectTransform>()->ScreenRect();
    // Counts the buttons compared, so the test can't pass by finding none. The total of 5 matches
    // the filled column.
    int checked = 0;
    for (auto* bar : world().FindObjectsOfType<kit::HudButtonBar>(true))
      for (sky::Transform* child : bar->transform().children()) {
        auto* button = child->gameObject().GetComponent<sky::Button>();
        if (!button) continue;
        SCOPED_TRACE(child->gameObject().name());
        EXPECT_FALSE(hint.Overlaps(child->gameObject().GetComponent<sky::RectTransform>()->ScreenRect()));
        // The caption has a rectangle of its own, so a hint clear of the button could still cover
        // the text; both are compared.
        const sky::Label* caption = button->label();
        ASSERT_NE(caption, nullptr);
        EXPECT_FALSE(hint.Overlaps(caption->gameObject().GetComponent<sky::RectTransform>()->ScreenRect()));
        ++checked;
      }
    EXPECT_EQ(checked, 5);
  }
}

TEST_F(TutorialCityTest, ACityWithoutTutorialDataHasNoTutorial) {
  // A null section makes Load() erase the key, so the layout has no tutorial entry at all rather
  // than an empty one.
  Load(nullptr);
  EXPECT_EQ(TutorialManager::Instance(), nullptr);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Info, "Tutorial: the city data has no tutorial points"));
  EXPECT_EQ(world().Find("TutorialCanvas"), nullptr);
}

// A new player's first walk, from the spawn to the first tower's nearest face,
// passes no advertisement trigger point of the shipped city.
TEST(TutorialCity, TheWayFromTheSpawnToTheFirstTowerPassesNoAdvertisementPoint) {
  std::string error;
  auto layout = LoadCityLayout(CityLayoutPath("city.json"), &error);
  ASSERT_TRUE(layout) << error;
  ASSERT_FALSE(layout->buildings.empty());
  const BuildingDef& first = layout->buildings.front();
  // Works on the ground plane: the y of these 2D vectors holds the world's z, for the spawn as
  // well as for the building.
  const sky::Vec2 from(layout->spawnPosition.x, layout->spawnPosition.z);
  // Picks the tower face nearer to the spawn along z. With the spawn at z = 0 and a tower 20 deep
  // centred at z = 40, side is -0.5 and the walk ends at 30; centred at -40, side is +0.5 and it
  // ends at -30.
  const float side = from.y < first.position.y ? -0.5f : 0.5f;
  const sky::Vec2 to(first.position.x, first.position.y + side * first.size.y);
  const sky::Json& zones = layout->sections["offers"]["interstitials"]["zones"];
  // With no zones the loop below would check nothing and the test would pass for the wrong reason.
  ASSERT_FALSE(zones.empty());
  for (const sky::Json& z : zones) {
    SCOPED_TRACE(z.dump());
    const sky::Vec2 p(z["position"][0].get<float>(), z["position"][2].get<float>());
    const sky::Vec2 d = to - from;
    // Finds the point of the walk closest to the zone. For a walk from (0, 0) to (0, -30) and a
    // zone at (5, -10), t = 300 / 900 = 1/3, the closest point is (0, -10) and the distance 5. The
    // clamp keeps it on the walk: a zone at (5, 10) gives t = -1/3, which becomes 0, so the
    // distance is measured from the spawn.
    const float t = std::clamp(glm::dot(p - from, d) / glm::dot(d, d), 0.0f, 1.0f);
    // Strictly greater, so a walk that just touches the edge of a zone fails too.
    EXPECT_GT(glm::length(p - (from + d * t)), z["radius"].get<float>());
  }
}

}  // namespace
}  // namespace game::testing
