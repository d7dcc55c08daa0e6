// The pet reveal: its timing on real time, the stars, the beam, the texts.
#include "engine/core/time.h"
#include "engine/render/render_texture.h"
#include "engine/ui/components.h"
#include "game/pets/pet_spawn_animator.h"
#include "tests/support/game_test_context.h"

namespace game::testing {
namespace {

constexpr const char* kNoPicture = "PetSpawnAnimator: petSprite не может быть null.";

// Builds a reveal panel by hand and plays it with fixed texts. Tests step time, then read the
// parts' positions, colours and active flags. Completions are counted, not just flagged, so a
// callback that came twice would be noticed.
class PetReveal : public sky::testing::GameTestContext {
 protected:
  PetSpawnAnimator* anim = nullptr;
  sky::RenderTextureHandle picture;  // the pet's picture, owned here as the studio would
  int completions = 0;

  sky::GameObject& Node(const std::string& name, sky::GameObject* parent) {
    auto& go = world().CreateObject(name, parent);
    go.AddComponent<sky::RectTransform>();
    return go;
  }
  sky::Image& Img(const std::string& name, sky::GameObject* parent) {
    return Node(name, parent).AddComponent<sky::Image>();
  }
  sky::Label& Text(const std::string& name, sky::GameObject* parent) {
    return Node(name, parent).AddComponent<sky::Label>();
  }
  // Called by each test rather than from a SetUp, so the number of stars can vary. All parts are
  // assigned before the one frame is stepped, since the animator hides and checks them by the end
  // of it.
  void Build(int stars = 5) {
    auto& canvas = world().CreateObject("Canvas");
    canvas.AddComponent<sky::Canvas>();
    canvas.AddComponent<sky::RectTransform>();
    auto& panel = Node("PetSpawnAnimation", &canvas);
    anim = &panel.AddComponent<PetSpawnAnimator>();
    anim->animationBackgroundImage = &Img("Background", &panel);
    anim->beamImage1 = &Img("Beam", &panel);
    anim->petImage = &Img("PetImage", &panel);
    for (int i = 0; i < stars; ++i) anim->starImages.emplace_back(&Img("Star" + std::to_string(i), &panel));
    anim->petNameText = &Text("Name", &panel);
    anim->petMultiplierText = &Text("Multiplier", &panel);
    anim->petRarityText = &Text("Rarity", &panel);
    anim->petRarityImage = &Img("RarityBadge", &panel);
    picture = sky::RenderTexture::Of(world()).Create(64, 64);
    StepFrames(1);
  }
  void Play() { Play(picture.ref()); }
  void Play(const sky::TextureRef& shown) {
    anim->PlayAnimation(shown, "Mochi", 5, "Epic", sky::Color(0.6f, 0.3f, 1, 1), [this] { ++completions; });
  }
  // Measured from the launch point, which is zero, so the vector's length is the distance flown.
  sky::Vec2 StarAt(int i) { return anim->starImages[i]->GetComponent<sky::RectTransform>()->anchoredPosition; }
};

TEST_F(PetReveal, ThePanelStartsHidden) {
  Build();
  EXPECT_FALSE(anim->petImage->gameObject().activeSelf());
  EXPECT_FALSE(anim->beamImage1->gameObject().activeSelf());
  EXPECT_FALSE(anim->petNameText->gameObject().activeSelf());
  // A waiting star is hidden by its alpha, which turns to 1 on launch.
  EXPECT_EQ(anim->starImages[2]->color.a, 0);
  EXPECT_EQ(anim->starSequences.size(), 5u);
}

// With the time scale at 0, progress can only come from real time. The panel clears at 4.4 s and
// the completion follows two seconds later, at 6.4 s, so the checks fall just before and just
// after each moment.
TEST_F(PetReveal, TheCompletionComesOnceSixPointFourRealSecondsLaterEvenWithTheGamePaused) {
  Build();
  sky::Time::SetTimeScale(0);
  Play();
  EXPECT_TRUE(anim->petImage->gameObject().activeSelf());
  EXPECT_EQ(anim->petNameText->text(), "Mochi");
  // The multiplier passed in is 5; the reveal shows a tenth of it.
  EXPECT_EQ(anim->petMultiplierText->text(), "+0.5");
  EXPECT_EQ(anim->petRarityText->text(), "Epic");
  EXPECT_EQ(anim->petImage->renderTexture, picture.ref());
  EXPECT_TRUE(log().Contains("PetSpawnAnimator: Запуск анимации для питомца Mochi."));
  StepSeconds(2.2);  // mid-way: grown, the flash running
  EXPECT_NEAR(anim->petImage->transform().localScale().x, 1, 1e-3f);
  // The picture makes one full turn while the beam makes one the opposite way, hence the two
  // signs.
  EXPECT_NEAR(anim->petImage->GetComponent<sky::RectTransform>()->localRotationZ, 360, 1e-2f);
  EXPECT_NEAR(anim->beamImage1->GetComponent<sky::RectTransform>()->localRotationZ, -360, 1e-2f);
  StepSeconds(2.15);  // 4.35 s
  EXPECT_TRUE(anim->petImage->gameObject().activeSelf());
  StepSeconds(0.1);  // 4.45 s
  EXPECT_FALSE(anim->petImage->gameObject().activeSelf()) << "the panel clears at 4.4 s";
  EXPECT_FALSE(anim->petNameText->gameObject().activeSelf());
  EXPECT_TRUE(log().Contains("PetSpawnAnimator: Анимация завершена."));
  StepSeconds(1.9);  // 6.35 s
  EXPECT_EQ(completions, 0);
  StepSeconds(0.1);
  EXPECT_EQ(completions, 1);
  // Waits well past the end to show that the callback does not repeat.
  StepSeconds(10);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(anim->busy());
}

TEST_F(PetReveal, AnticlockwiseBeamTurnsThePositiveWay) {
  Build();
  anim->beamClockwiseRotation = false;
  Play();
  StepSeconds(2.05);
  EXPECT_NEAR(anim->beamImage1->GetComponent<sky::RectTransform>()->localRotationZ, 360, 1e-2f);
}

TEST_F(PetReveal, StarsLaunchOneTenthOfASecondApart) {
  struct Case {
    int stars;
    int last;
    double silentUntil;
  };
  // Star number 4 waits four tenths of a second, so it is still at the centre at 0.38 s and moving
  // by 0.48 s. A single star has no wait, so its first check is skipped.
  const Case cases[] = {{1, 0, 0}, {5, 4, 0.38}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    ResetWorld();
    Build(c.stars);
    Play();
    StepSeconds(c.silentUntil);
    if (c.silentUntil > 0) {
      EXPECT_EQ(StarAt(c.last), sky::Vec2(0)) << "not yet launched";
    }
    StepSeconds(0.1);
    EXPECT_GT(glm::length(StarAt(c.last)), 0.1f);
    EXPECT_EQ(anim->starImages[c.last]->color.a, 1);
  }
}

TEST_F(PetReveal, AStarFliesItsDistanceThenStartsOverFromTheCentre) {
  Build(1);
  // Equal limits take the randomness out of the speed, so the distance can be worked out from the
  // time.
  anim->minStarSpeed = anim->maxStarSpeed = 250;  // 500 units in 2 s
  Play();
  StepSeconds(1.0);
  EXPECT_NEAR(glm::length(StarAt(0)), 250, 10);  // launched on the frame after the start
  StepSeconds(0.98);
  EXPECT_NEAR(glm::length(StarAt(0)), 500, 10);
  StepSeconds(0.1);
  // At about 2.08 s the second flight is less than 0.1 s old, which at 250 units a second is under
  // 25 units.
  EXPECT_LT(glm::length(StarAt(0)), 30) << "a new flight from the start point";
}

// With flights of 500 units, these limits mean speeds from 200 down to 100 units a second.
TEST_F(PetReveal, StarFlightsLastBetweenTwoAndAHalfAndFiveSeconds) {
  Build(3);
  Play();
  StepFrames(1);
  for (auto& t : anim->starSequences) {
    // Delays share the list with flights and are told apart by length: with three stars the
    // longest wait is 0.2 s, far below the shortest flight.
    if (!t.active() || t.duration() <= 0.5f) continue;  // a launch delay
    EXPECT_GE(t.duration(), 2.5f - 1e-4f);
    EXPECT_LE(t.duration(), 5.0f + 1e-4f);
  }
}

TEST_F(PetReveal, WithoutAPictureOrWithAReleasedOneNothingIsShownAndNoCompletionComes) {
  struct Case {
    const char* name;
    bool released;  // a picture that was made, then let go by its owner
  };
  Build();
  for (const Case& c : {Case{"no picture", false}, Case{"released picture", true}}) {
    SCOPED_TRACE(c.name);
    log().Clear();
    sky::TextureRef shown;
    if (c.released) {
      // The reference is taken before the owner lets go, so it is not an empty one but one whose
      // picture has gone. It must be refused in the same way as no picture at all.
      shown = picture.ref();
      picture.Reset();
    }
    Play(shown);
    EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNoPicture));
    EXPECT_FALSE(anim->petImage->gameObject().activeSelf());
    EXPECT_TRUE(anim->petImage->renderTexture.empty());
    // Longer than the 6.4 s a normal reveal takes, so a completion that was merely late would be
    // caught.
    StepSeconds(8);
    EXPECT_EQ(completions, 0);
  }
}

// Interrupting a reveal must not lose its callback, or whoever waits for it would wait for ever.
// Eight more seconds cover the whole second reveal, so both completions are in by then.
TEST_F(PetReveal, ASecondRevealFinishesTheFirstWhoseCompletionStillComes) {
  Build();
  Play();
  StepSeconds(1);
  Play();
  StepSeconds(8);
  EXPECT_EQ(completions, 2);
}

// Skips Build on purpose: the animator has no references and no stars, and one frame is enough for
// it to report that.
TEST_F(PetReveal, MissingPartsAreReported) {
  auto& go = world().CreateObject("Panel");
  go.AddComponent<PetSpawnAnimator>();
  StepFrames(1);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "PetSpawnAnimator: Убедитесь, что все ссылки установлены в инспекторе и добавлены звездочки."));
}

}  // namespace
}  // namespace game::testing
