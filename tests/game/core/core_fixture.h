/*
 * Builds a small playable world in code and hands back plain pointers to its parts, so a test can
 * step frames and read the results directly. BuildStage creates the HUD double first, then ground,
 * player, camera and game manager, and fills in the references between them before any frame runs.
 * The HUD double binds itself to the two UI interfaces and keeps what it is told in plain fields.
 * Parts switched off in StageOptions leave a null pointer in Stage.
 */
#pragma once
// A small stage for the core gameplay: a ground slab, the character with its
// mover, movement, animation and sounds, the game state, the orbit camera and
// an optional HUD double that records what the game state tells it.
#include <vector>

#include "engine/core/world.h"
#include "game/core/camera_controller.h"
#include "game/core/character_animator.h"
#include "game/core/game_layers.h"
#include "game/core/game_manager.h"
#include "game/core/player_animator.h"
#include "game/core/player_audio.h"
#include "game/core/player_controller.h"
#include "game/core/player_input_manager.h"
#include "game/core/sound_set.h"
#include "tests/support/game_test_context.h"

namespace game::testing {

// Records the HUD calls of the game state.
struct HudDouble : sky::Component, IUIManager, IPlayerUIManager {
  std::vector<int> jumpsLeft;           // PlayerUIManager.UpdateJumpsLeft
  std::vector<int> winsShown;
  std::vector<float> increments;        // ShowHeightIncrement
  int resetAnimations = 0;
  void Awake() override {
    // Bound under both interfaces, so callers of either one reach this same object and its
    // records.
    Link<IUIManager>::Bind(this, *this);
    Link<IPlayerUIManager>::Bind(this, *this);
  }
  void UpdateWins(int w) override { winsShown.push_back(w); }
  // Calls with an empty body leave no trace, so a test cannot tell from this double whether they
  // were made.
  void PlayWinBonusEffects() override {}
  void UpdateMaxJumpCount(int) override {}
  void UpdateJumpsLeftDuringJump(int, int) override {}
  void PlayJumpBonusEffects(int) override {}
  void PlayHeightBonusEffects(float) override {}
  void UpdateMaxJumpHeight(float) override {}
  void UpdateJumpSettingsTexts(int, float) override {}
  // Just the number of calls is kept, not the heights passed in.
  void AnimateResetMaxJumpHeight(float, float) override { ++resetAnimations; }
  float resetHeightDuration() const override { return 0.5f; }
  void ShowHeightIncrement(float inc) override { increments.push_back(inc); }
  void UpdateJumpsLeft(int j) override { jumpsLeft.push_back(j); }
  void UpdateCurrentHeight(float) override {}
  void ShowJumpBonusMessage(int) override {}
  void ShowHeightBonusMessage(float) override {}
};

// Owns nothing: the world holds the objects, and copies of a Stage point to the same ones. A
// pointer is dead once its object is destroyed or the world is reset. The hud, game and camera
// members are null when their option is off.
struct Stage {
  sky::GameObject* ground = nullptr;
  sky::GameObject* playerObject = nullptr;
  PlayerController* player = nullptr;
  PlayerAnimator* animator = nullptr;
  GameManager* game = nullptr;
  CameraController* camera = nullptr;
  HudDouble* hud = nullptr;
};

// The position is that of the player's feet in the world. The ground does not move with it, so a
// height above 0 starts the player in the air.
struct StageOptions {
  bool hud = true;
  bool gameManager = true;
  bool camera = true;
  sky::Vec3 playerPosition{0, 0, 0};
};

inline Stage BuildStage(sky::World& w, const StageOptions& o = {}) {
  Stage s;
  if (o.hud) s.hud = &w.CreateObject("Hud").AddComponent<HudDouble>();
  s.ground = &w.CreateObject("Ground");
  s.ground->SetLayer(game::Layers::Ground);
  // One unit thick and centred at -0.5, so the top surface is at height 0.
  s.ground->transform().SetPosition({0, -0.5f, 0});
  s.ground->AddComponent<sky::BoxCollider>().size = {400, 1, 400};

  auto& p = w.CreateObject("Player");
  p.SetTag("Player");
  p.SetLayer(game::Layers::Player);
  p.transform().SetPosition(o.playerPosition);
  // Both check points are children of the player and move along with it, one 0.25 and one 0.1
  // above the feet.
  auto& g1 = w.CreateObject("GroundCheck1", &p);
  g1.transform().SetLocalPosition({0, 0.25f, 0});
  auto& g2 = w.CreateObject("GroundCheck2", &p);
  g2.transform().SetLocalPosition({0, 0.1f, 0});
  // The point the camera orbits, at head height. The same 1.6 is used for the camera's start
  // position below and must change with it.
  auto& head = w.CreateObject("CameraTarget", &p);
  head.transform().SetLocalPosition({0, 1.6f, 0});
  // Empty at first; tests find it by name and hang their pets below it.
  w.CreateObject("Pets", &p);
  p.AddComponent<sky::CharacterController>();
  p.AddComponent<CharacterAnimator>();
  auto& src = p.AddComponent<sky::AudioSource>();
  auto& audio = p.AddComponent<PlayerAudio>();
  audio.playerAudioSource = &src;
  audio.jumpSound = game::GameSound("Jump");
  audio.landingSound = game::GameSound("Land");
  audio.footstepSounds = {game::GameSound("Footstep1"), game::GameSound("Footstep2"), game::GameSound("Footstep3")};
  s.animator = &p.AddComponent<PlayerAnimator>();
  // Added last, when the mover, both animators and the sounds are already on the object.
  auto& pc = p.AddComponent<PlayerController>();
  pc.groundCheckPoint1 = &g1.transform();
  pc.groundCheckPoint2 = &g2.transform();
  // Just the Ground layer carries the player. The camera further down looks at Obstacle instead,
  // so a test picks the layer by which of the two should react.
  pc.groundMask = sky::MaskOf(game::Layers::Ground);
  pc.playerAudio = &audio;
  s.playerObject = &p;
  s.player = &pc;

  if (o.camera) {
    auto& cam = w.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    // The start matches an orbit of yaw 0, pitch 20 and distance 5 around the head, so the first
    // frames show no swing into place.
    cam.transform().SetPosition(o.playerPosition + sky::Vec3(0, 1.6f, 0) + CameraController::OrbitOffset(0, 20, 5));
    cam.transform().SetRotation(sky::Euler(20, 0, 0));
    cam.AddComponent<sky::Camera>();
    auto& cc = cam.AddComponent<CameraController>();
    cc.target = &head.transform();
    cc.obstacleLayers = sky::MaskOf(game::Layers::Obstacle);
    s.camera = &cc;
  }
  if (o.gameManager) {
    auto& gm = w.CreateObject("GameManager").AddComponent<GameManager>();
    // Has to be set before the first frame: a game manager without a player logs an error and does
    // not grow the jump height.
    gm.playerController = &pc;
    s.game = &gm;
  }
  return s;
}

}  // namespace game::testing
