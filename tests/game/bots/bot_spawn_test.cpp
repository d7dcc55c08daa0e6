// The bot spawner: its limit and pauses, the random dress, the hair colour and
// the pets.
#include <map>
#include <set>

#include "engine/core/random.h"
#include "engine/render/components.h"
#include "engine/render/mesh.h"
#include "game/bots/bot_spawn_manager.h"
#include "game/pets/pet_animator.h"
#include "tests/game/bots/bots_fixture.h"

namespace game::testing {
namespace {

// The spawner runs against a template built by hand, and the tests read the bots it puts into the
// world, its counters and the log. The first bot comes on the first frame, so the template, the
// spawn point and the settings must be in place before any step. Equal shortest and longest pauses
// fix the spawn times, and chances of 0 or 1 fix a draw; where a draw stays random, the checks use
// sets or ranges. The message constants must match the spawner's texts.
constexpr const char* kLimit = "Достигнут максимальный лимит ботов.";
constexpr const char* kIntervals =
    "minSpawnInterval больше, чем maxSpawnInterval. Устанавливаем minSpawnInterval равным maxSpawnInterval.";
constexpr const char* kNoTemplate = "Bot Template не назначен в BotSpawnManager!";
constexpr const char* kNoPoint = "Teleport Point не назначен в BotSpawnManager!";
constexpr const char* kNoCharacters = "BotSpawnManager: Папка 'Characters' не найдена в шаблоне бота!";
constexpr const char* kNoHairColours = "BotSpawnManager: список hairColors пуст; цвет волос не меняется.";
constexpr const char* kNoPetsFolder = "Папка питомцев по пути 'Bot/Pets' не найдена!";
constexpr const char* kNoPets = "В папке питомцев нет объектов!";

// These are folder names under Characters/Parts, which the spawner looks up by path, and they also
// serve as keys when worn pieces are counted.
const char* kCategories[] = {"Bag", "Glove", "Bottom", "Shoes", "Top", "Face", "Eyewear", "Hair"};

class Spawning : public BotsTest {
 protected:
  void SetUp() override { Ground(); }

  // A template with the spawner's layout: Characters/Parts/<Category>/<Piece>
  // (three pieces each, grey, the first one worn) and Bot/Pets with `pets` pets.
  sky::GameObject& Template(int pets = 2, bool characters = true) {
    auto& t = world().CreateTemplate("BotTemplate");
    // The copies carry this tag, and Bots finds them by it. The template itself does not turn up
    // there: after the first spawn the search gives one object, not two.
    t.SetTag("Bot");
    if (characters) {
      auto& model = world().CreateObject("Characters", &t);
      auto& parts = world().CreateObject("Parts", &model);
      for (const char* cat : kCategories) {
        auto& folder = world().CreateObject(cat, &parts);
        for (int i = 1; i <= 3; ++i) {
          auto& piece = world().CreateObject(std::string(cat) + std::to_string(i), &folder);
          // Every copy starts with the first piece of each category on. Dressing it therefore
          // means switching that piece off as well as another one on, and an empty category needs
          // the same.
          piece.SetActive(i == 1);
          auto& block = world().CreateObject("Block", &piece);
          auto& r = block.AddComponent<sky::MeshRenderer>();
          r.mesh = sky::Mesh::Primitive(sky::PrimitiveType::Box);
          // All pieces share one material, so a colour written into it directly would show on
          // every piece of every bot.
          r.sharedMaterial = grey_;
        }
      }
    }
    auto& folder = world().CreateObject("Bot", &t);
    auto& petFolder = world().CreateObject("Pets", &folder);
    for (int i = 1; i <= pets; ++i) world().CreateObject("Pet" + std::to_string(i), &petFolder);
    // This removes a bot that has dropped too low, which the limit test relies on to free a place.
    t.AddComponent<BotDestroy>();
    return t;
  }
  BotSpawnManager& Spawner(sky::GameObject* tmpl) {
    auto& point = world().CreateObject("BotSpawnPoint");
    point.transform().SetPosition({0, 0, 5});
    auto& s = world().CreateObject("BotSpawnManager").AddComponent<BotSpawnManager>();
    // A null template is accepted here; the tests without one pass it on purpose.
    s.botTemplate = tmpl;
    s.teleportPoint = &point;
    return s;
  }
  std::vector<sky::GameObject*> Bots() {
    std::vector<sky::GameObject*> out;
    // An object already asked to go can still be found by its tag until the world removes it, so
    // it is left out of the count.
    for (auto* b : world().FindGameObjectsWithTag("Bot"))
      if (!b->destroyRequested()) out.push_back(b);
    return out;
  }
  // The worn piece of a category, or null.
  static sky::GameObject* Worn(sky::GameObject& bot, const char* category) {
    sky::GameObject* folder = bot.FindChild(std::string("Characters/Parts/") + category);
    sky::GameObject* worn = nullptr;
    // The active pieces are counted too, so that a bot wearing two pieces of one category fails
    // instead of passing with the last one found.
    int n = 0;
    for (sky::Transform* c : folder->transform().children())
      if (c->gameObject().activeSelf()) worn = &c->gameObject(), ++n;
    EXPECT_LE(n, 1) << category;
    return worn;
  }
  // The material is made anew with the fixture, so a colour changed in one test cannot carry over
  // to the next.
  std::shared_ptr<sky::Material> grey_ = [] {
    auto m = sky::Material::Create();
    m->SetColor("_Color", sky::Color(0.5f, 0.5f, 0.5f, 1));
    return m;
  }();
};

TEST_F(Spawning, TheFirstBotComesAtOnceThenOneAfterEachPauseUpToTheLimit) {
  auto& s = Spawner(&Template());
  s.minSpawnInterval = s.maxSpawnInterval = 1;
  s.maxBots = 3;
  StepFrames(1);
  EXPECT_EQ(Bots().size(), 1u);
  EXPECT_NEAR(Bots()[0]->transform().position().z, 5.0f, 1e-4f);
  // Bots come at 0, 1 and 2 s; the extra 0.05 s makes sure that the third attempt has run.
  // Reaching the limit logs nothing yet.
  StepSeconds(2.05);
  EXPECT_EQ(Bots().size(), 3u);
  EXPECT_EQ(s.currentBots, 3);
  EXPECT_EQ(log().Count(kLimit), 0);
  // The attempts at 3 and 4 s find the world full. Each logs the limit once and the pauses go on,
  // which is why a freed place can be filled later.
  StepSeconds(2);
  EXPECT_EQ(Bots().size(), 3u);
  EXPECT_EQ(log().Count(kLimit), 2);
  // One falls out of the world: the next attempt fills its place.
  sky::GameObject* faller = Bots()[1];
  faller->transform().SetPosition({0, -60, 0});
  StepFrames(1);
  // The count drops as soon as the bot is removed, before the next attempt looks at it.
  EXPECT_EQ(s.currentBots, 2);
  StepSeconds(1);
  EXPECT_EQ(Bots().size(), 3u);
  EXPECT_EQ(s.currentBots, 3);
  // This counter never goes down: three bots at first and one replacement make 4, while
  // currentBots holds the living three.
  EXPECT_EQ(s.spawnedCount(), 4);
}

TEST_F(Spawning, ALongerShortestPauseIsCutToTheLongestOne) {
  auto& s = Spawner(&Template());
  // Once the shortest pause is cut from 70 to 60, both bounds are equal and every pause lasts
  // exactly 60 s.
  s.minSpawnInterval = 70;
  s.maxSpawnInterval = 60;
  StepFrames(1);
  EXPECT_EQ(log().Count(kIntervals), 1);
  EXPECT_FLOAT_EQ(s.minSpawnInterval, 60.0f);
  // Each pause is checked just before and just after its end: 59.9 and 60.1 s for the second bot,
  // 119.9 and 120.1 s for the third.
  StepSeconds(59.9);
  EXPECT_EQ(s.spawnedCount(), 1);
  StepSeconds(0.2);
  EXPECT_EQ(s.spawnedCount(), 2);
  StepSeconds(59.8);
  EXPECT_EQ(s.spawnedCount(), 2);
  StepSeconds(0.2);
  EXPECT_EQ(s.spawnedCount(), 3);
  // The corrected value is kept, so later pauses find nothing to cut and the message stays single.
  EXPECT_EQ(log().Count(kIntervals), 1);
}

TEST_F(Spawning, EachCategoryWearsOnePieceAndTheOptionalOnesNoneAFifthOfTheTime) {
  auto& s = Spawner(&Template());
  s.maxBots = 100000;
  // The pause is so long that the timer makes only the first bot; the loop makes the other 999 by
  // calling SpawnBot itself, starting at 1 for that reason. The limit is raised out of their way.
  s.minSpawnInterval = s.maxSpawnInterval = 1e6f;
  StepFrames(1);
  constexpr int kBots = 1000;
  for (int i = 1; i < kBots; ++i) ASSERT_TRUE(s.SpawnBot());
  std::map<std::string, int> empty;
  std::map<std::string, std::map<std::string, int>> pieces;
  for (sky::GameObject* bot : Bots())
    for (const char* cat : kCategories) {
      sky::GameObject* worn = Worn(*bot, cat);
      if (!worn) ++empty[cat];
      else ++pieces[cat][worn->name()];
    }
  struct Case {
    const char* category;
    bool mayBeEmpty;
  };
  for (const Case& c : {Case{"Bag", true}, Case{"Glove", false}, Case{"Bottom", false}, Case{"Shoes", false},
                        Case{"Top", false}, Case{"Face", false}, Case{"Eyewear", true}, Case{"Hair", true}}) {
    SCOPED_TRACE(c.category);
    if (c.mayBeEmpty) {
      // With a chance of 0.2 over 1000 bots the share has a standard deviation of about 0.013, so
      // bounds 0.08 away on either side are not met by bad luck.
      EXPECT_GT(empty[c.category], kBots * 0.12);
      EXPECT_LT(empty[c.category], kBots * 0.28);
    } else {
      EXPECT_EQ(empty[c.category], 0);
    }
    EXPECT_EQ(pieces[c.category].size(), 3u);  // every piece is drawn
  }
  // Three categories pooled give 3000 draws and a standard deviation of about 0.007, which allows
  // a much narrower range than for one category.
  const double share = (empty["Bag"] + empty["Eyewear"] + empty["Hair"]) / (3.0 * kBots);
  EXPECT_NEAR(share, 0.2, 0.03);
}

TEST_F(Spawning, OnlyTheHairPieceTakesAColourFromTheList) {
  auto& s = Spawner(&Template());
  // Otherwise about a fifth of the bots would have no hair, and there would be no piece to read a
  // colour from.
  s.allowNoHair = false;
  s.hairColors = {sky::Color(1, 0, 0, 1), sky::Color(0, 0, 1, 1)};
  StepFrames(1);
  sky::GameObject* bot = Bots().at(0);
  auto colourOf = [](sky::GameObject* piece) {
    return piece->GetComponentInChildren<sky::MeshRenderer>(true)->sharedMaterial->GetColor("_Color");
  };
  // The hair must get a material of its own before it is coloured, since it starts with the grey
  // one that the top keeps.
  sky::Color hair = colourOf(Worn(*bot, "Hair"));
  EXPECT_TRUE(hair == sky::Color(1, 0, 0, 1) || hair == sky::Color(0, 0, 1, 1));
  EXPECT_TRUE(colourOf(Worn(*bot, "Top")) == sky::Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_TRUE(grey_->GetColor("_Color") == sky::Color(0.5f, 0.5f, 0.5f, 1));  // the shared material is untouched
}

TEST_F(Spawning, AnEmptyColourListLeavesTheHairAsItIs) {
  auto& s = Spawner(&Template());
  s.allowNoHair = false;
  s.hairColors.clear();
  StepFrames(1);
  sky::GameObject* hair = Worn(*Bots().at(0), "Hair");
  ASSERT_TRUE(hair);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNoHairColours));
  // The pointers are compared, not the colours: with nothing to choose from, the hair keeps the
  // shared material and gets no copy.
  EXPECT_EQ(hair->GetComponentInChildren<sky::MeshRenderer>(true)->sharedMaterial, grey_);
}

TEST_F(Spawning, PetsAreShownOnceEachUpToTheDrawnCount) {
  struct Case {
    const char* what;
    int pets;
    float petChance, allPetsChance;
    int shown;
    const char* warning;
  };
  // An allPetsChance of 1 always draws the largest count, four, which is then held to the slots
  // there are: two of two, four of six. A petChance of 0 is decided first and shows none, whatever
  // the other chance says.
  for (const Case& c : {Case{"four drawn, two there: both", 2, 1, 1, 2, nullptr},
                        Case{"four drawn, six there: four", 6, 1, 1, 4, nullptr},
                        Case{"no pets this time", 3, 0, 1, 0, nullptr},
                        Case{"an empty folder", 0, 1, 1, 0, kNoPets}}) {
    SCOPED_TRACE(c.what);
    log().Clear();
    auto& tmpl = Template(c.pets);
    auto& s = Spawner(&tmpl);
    s.petChance = c.petChance;
    s.allPetsChance = c.allPetsChance;
    s.minSpawnInterval = s.maxSpawnInterval = 1e6f;
    StepFrames(1);
    sky::GameObject* bot = Bots().at(0);
    int shown = 0;
    for (sky::Transform* p : bot->FindChild("Bot/Pets")->transform().children()) shown += p->gameObject().activeSelf();
    EXPECT_EQ(shown, c.shown);
    if (c.warning) {
      EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, c.warning));
    }
    // The bot and its spawner both go before the next case, so that Bots().at(0) is the new case's
    // bot and no old spawner is left running.
    world().Destroy(bot);
    world().Destroy(&s.gameObject());
    StepFrames(1);
  }
  // One to three when the largest count is not drawn.
  auto& s = Spawner(&Template(6));
  s.petChance = 1;
  s.allPetsChance = 0;
  // The limit must leave room for the first bot and the sixty made below, or SpawnBot would return
  // null.
  s.maxBots = 100;
  StepFrames(1);
  std::map<int, int> counts;
  for (int i = 0; i < 60; ++i) {
    sky::GameObject* bot = s.SpawnBot();
    ASSERT_TRUE(bot);
    int shown = 0;
    for (sky::Transform* p : bot->FindChild("Bot/Pets")->transform().children()) shown += p->gameObject().activeSelf();
    ++counts[shown];
  }
  // Three different counts must turn up, 1 and 3 among them. If they are equally likely, sixty
  // draws miss a given one with a chance of (2/3)^60, about 3e-11.
  EXPECT_EQ(counts.size(), 3u);
  EXPECT_GT(counts[1], 0);
  EXPECT_GT(counts[3], 0);
}

TEST_F(Spawning, ShownSlotsGetDifferentCataloguePetsThatAnimate) {
  struct Case {
    const char* what;
    int catalogue;
    int modelled;
  };
  // Four slots are shown in every case. Six kinds must fill them with four different pets, so a
  // repeated kind would make the set smaller; with two kinds both must appear.
  for (const Case& c : {Case{"more kinds than slots", 6, 4}, Case{"fewer kinds than slots", 2, 2},
                        Case{"no catalogue: slots as they are", 0, 0}}) {
    SCOPED_TRACE(c.what);
    auto& s = Spawner(&Template(4));
    s.petChance = 1;
    s.allPetsChance = 1;
    s.minSpawnInterval = s.maxSpawnInterval = 1e6f;
    const char* bodies[] = {"chick", "cat", "dog", "bee", "owl", "fox"};
    for (int i = 0; i < c.catalogue; ++i) {
      PetDef d;
      d.name = std::string("Pet") + bodies[i];
      d.body = bodies[i];
      // Every second kind flies, beginning with the first: chick, dog and owl. The check of the
      // animator's flag below names the same three, so the order of the bodies matters.
      d.fly = i % 2 == 0;
      s.petCatalogue.push_back(d);
    }
    StepFrames(1);
    sky::GameObject* bot = Bots().at(0);
    std::set<std::string> kinds;
    for (sky::Transform* slot : bot->FindChild("Bot/Pets")->transform().children()) {
      EXPECT_TRUE(slot->gameObject().activeSelf());
      // With no catalogue the slots have no children, so this loop does nothing and the set of
      // kinds stays empty.
      for (sky::Transform* pet : slot->children()) {
        kinds.insert(pet->gameObject().name());
        EXPECT_TRUE(pet->gameObject().FindChild("Model"));
        const PetAnimator* animator = pet->gameObject().GetComponent<PetAnimator>();
        ASSERT_TRUE(animator);
        EXPECT_EQ(animator->GetBool("Fly"), pet->gameObject().name() == "Petchick" ||
                                                pet->gameObject().name() == "Petdog" ||
                                                pet->gameObject().name() == "Petowl");
      }
    }
    EXPECT_EQ(static_cast<int>(kinds.size()), c.modelled);
    world().Destroy(bot);
    world().Destroy(&s.gameObject());
    StepFrames(1);
  }
}

TEST_F(Spawning, WithoutATemplateTheBuilderMakesOneAtTheFirstSpawnOnly) {
  auto& s = Spawner(nullptr);
  s.minSpawnInterval = s.maxSpawnInterval = 1;
  int built = 0;
  // The builder counts its calls. It runs while the world is being stepped, so what it captures
  // has to live until the last step.
  s.templateBuilder = [this, &built](sky::World&) -> sky::GameObject& {
    ++built;
    return Template();
  };
  EXPECT_EQ(built, 0);  // nothing made before the spawner runs
  // Spawns at 0, 1 and 2 s all use the template built for the first one; a second call would mean
  // that the result was not kept.
  StepSeconds(2.5f);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(s.currentBots, 3);
  EXPECT_FALSE(log().Contains(sky::LogLevel::Error, kNoTemplate));
}

TEST_F(Spawning, MissingPiecesAreLoggedAndSkipped) {
  struct Case {
    const char* what;
    bool tmpl, point, characters;
    const char* error;
    int bots;
  };
  for (const Case& c : {Case{"no template", false, true, true, kNoTemplate, 0},
                        Case{"no spawn point", true, false, true, kNoPoint, 0},
                        Case{"no Characters folder", true, true, false, kNoCharacters, 0}}) {
    SCOPED_TRACE(c.what);
    log().Clear();
    // No builder is set here, so a null template stays missing and leads to the error.
    auto& s = Spawner(c.tmpl ? &Template(2, c.characters) : nullptr);
    if (!c.point) s.teleportPoint = nullptr;
    StepFrames(2);
    EXPECT_TRUE(log().Contains(sky::LogLevel::Error, c.error));
    // Without the Characters folder no bot may be left in the world or in the count, although the
    // template itself was there to copy.
    EXPECT_EQ(static_cast<int>(Bots().size()), c.bots);
    EXPECT_EQ(s.currentBots, 0);
    world().Destroy(&s.gameObject());
    StepFrames(1);
  }
  // A category folder missing or empty: a warning, the rest dressed.
  auto& tmpl = Template();
  // A missing folder and an empty one are different cases with different messages; neither keeps
  // the bot from being made, unlike a missing Characters folder.
  world().Destroy(tmpl.FindChild("Characters/Parts/Bag"));
  for (sky::Transform* c : tmpl.FindChild("Characters/Parts/Glove")->transform().children())
    world().Destroy(&c->gameObject());
  // The removals take effect during this step, before the spawner exists and can copy the
  // template.
  StepFrames(1);
  auto& s = Spawner(&tmpl);
  s.petsPath = "Bot/Pets";
  StepFrames(2);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, "Категория по пути 'Parts/Bag' не найдена!"));
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, "В категории 'Parts/Glove' нет дочерних объектов!"));
  EXPECT_EQ(s.currentBots, 1);
  // And the pets folder.
  s.petsPath = "Nowhere";
  s.SpawnBot();
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, "Папка питомцев по пути 'Nowhere' не найдена!"));
  (void)kNoPetsFolder;
}

TEST_F(Spawning, TheSameSeedMakesTheSameBots) {
  // Each run builds everything from nothing, since the first run's objects do not survive
  // ResetWorld. Template, labels and settings must be made the same way both times for the results
  // to be comparable.
  auto run = [this] {
    Ground();
    auto& tmpl = Template(3);
    tmpl.AddComponent<sky::CharacterController>();
    // The body is added because its random name is part of what is compared. All three labels have
    // to be assigned as well, since a bot lacking one stays without a name.
    auto& body = tmpl.AddComponent<BotController>();
    for (const char* label : {"Name", "Jumps", "Height"}) {
      auto& go = world().CreateObject(label, &tmpl);
      go.AddComponent<sky::RectTransform>();
      go.AddComponent<sky::Label>();
    }
    body.botNameText = tmpl.FindChild("Name")->GetComponent<sky::Label>();
    body.maxJumpCountText = tmpl.FindChild("Jumps")->GetComponent<sky::Label>();
    body.maxJumpHeightText = tmpl.FindChild("Height")->GetComponent<sky::Label>();
    auto& s = Spawner(&tmpl);
    s.minSpawnInterval = s.maxSpawnInterval = 1;
    s.petChance = 0.5f;
    StepSeconds(5);
    std::vector<std::string> out;
    for (sky::GameObject* bot : Bots()) {
      // Each bot becomes one string: its name, the worn piece per category or "-", then "+" or "."
      // for each pet slot, such as "...|Hair2+.+". A single different draw makes the strings
      // differ.
      std::string d = bot->GetComponent<BotController>()->randomName;
      for (const char* cat : kCategories) {
        sky::GameObject* worn = Worn(*bot, cat);
        d += std::string("|") + (worn ? worn->name() : "-");
      }
      for (sky::Transform* p : bot->FindChild("Bot/Pets")->transform().children())
        d += p->gameObject().activeSelf() ? "+" : ".";
      out.push_back(d);
    }
    return out;
  };
  std::vector<std::string> first = run();
  // The second run can only match if this also puts the random numbers back to the same start,
  // besides emptying the world.
  ResetWorld();
  std::vector<std::string> second = run();
  // The size is checked too, because two empty lists would also be equal.
  EXPECT_EQ(first.size(), 5u);  // at 0, 1, 2, 3 and 4 s
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace game::testing
