#pragma once
// The body of a bot: walks along the horizontal direction its behaviour sets,
// turns towards it, falls, and jumps within its own jump count and jump height.
// Heights are world units (the player's game metres / 100); a bot has no share
// in the player's counters and no link to GameManager.
//
//   moveSpeed 4 units/s, rotationSpeed 10 (slerp factor per second), gravity
//   -9.81 units/s² while airborne, jumpCooldown 0.1 s; a jump sets the upward
//   speed to sqrt(2 · maxJumpHeight · |gravity|), replacing any vertical speed;
//   landing (grounded with a downward speed) sets it to -2 and refills the jumps.
//
// Identity: a generated nickname (11 patterns over four word lists, cut to 16
// characters; "Bot123" when a list is empty), wins earned on roofs and a random
// rebirth count (0..7 with 26/30/20/9/7/5/2/1 per cent), fixed before the first
// frame (in Awake: a bot copied from its template has its name before anyone
// can rank it). Three labels above the bot: the name, "Jumps left {maxJumpCount}" and
// "Height {maxJumpHeight:F1}m".
//
// A non-positive or non-finite jump height refuses the jump (no NaN speed);
// a non-finite direction counts as none.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/ui/components.h"
#include "game/world/world_links.h"

namespace game {

class BotAnimator;
class BotController;

// The world's live bot bodies in creation order (the order a scene search
// lists them), kept by the bodies themselves: the boards read it at every
// refresh instead of searching the whole scene.
class BotRoster : public sky::WorldSystem {
 public:
  explicit BotRoster(sky::World&) {}
  static BotRoster& Of(sky::World& world) { return world.System<BotRoster>(); }
  const std::vector<BotController*>& bots() const { return bots_; }

 private:
  friend class BotController;
  std::vector<BotController*> bots_;
};

class BotController : public BotControllerBase {
 public:
  std::string randomName;
  std::int32_t botWins = 0;
  std::int32_t maxJumpCount = 1;
  float maxJumpHeight = 1;
  std::int32_t rebirthCount = 0;
  float moveSpeed = 4;
  float rotationSpeed = 10;
  bool enableGravity = true;
  float gravity = -9.81f;
  bool enableJump = true;
  float jumpCooldown = 0.1f;
  std::int32_t currentJumpCount = 0;
  bool canJump = true;
  sky::Ref<sky::CharacterController> characterController;
  sky::Vec3 velocity{0};
  bool isGrounded = false;
  sky::Vec2 aiMoveDirection{0};
  sky::Ref<BotAnimator> botAnimator;
  sky::Ref<sky::Label> botNameText;
  sky::Ref<sky::Label> maxJumpCountText;
  sky::Ref<sky::Label> maxJumpHeightText;
  std::vector<std::string> firstNames = DefaultFirstNames();
  std::vector<std::string> lastNames = DefaultLastNames();
  std::vector<std::string> nicknameParts = DefaultNicknameParts();
  std::vector<std::string> coolNumbers = DefaultCoolNumbers();
  // Height bonuses this bot has entered (each raised its jump height): how its
  // behaviour tells a bonus it got from one that went to someone else.
  std::int32_t bonusesTaken = 0;

  sky::Vec2 AIMoveDirection() const { return aiMoveDirection; }
  void SetAIMoveDirection(sky::Vec2 direction);
  void ClearAIMoveDirection() { aiMoveDirection = sky::Vec2(0); }
  void Jump();
  void EnableJump() { canJump = true; }
  void SetMaxJumpCount(int count) override;
  void SetMaxJumpHeight(float height) override;
  void IncreaseMaxJumpCount(int amount);
  void IncreaseMaxJumpHeight(float amount) override;
  // A roof's win; it also tells the bot's behaviour that its tower is conquered.
  void IncreaseWins(int addWin) override;
  void UpdateJumpCountUI();
  void UpdateJumpHeightUI();
  std::string GenerateRandomName() const;
  void AssignRandomRebirthCount();
  void InitializeUI();

  // One frame's walk and fall (the frame step; public for the benchmarks).
  void HandleMovement(float dt);

  void Awake() override;
  void Update() override;
  void OnDestroy(bool sceneUnloading) override;

  static std::vector<std::string> DefaultFirstNames();
  static std::vector<std::string> DefaultLastNames();
  static std::vector<std::string> DefaultNicknameParts();
  static std::vector<std::string> DefaultCoolNumbers();
  // The rebirth count for a draw r in [0, 100].
  static std::int32_t RebirthCountFor(float r);

 private:
  void UpdateAnimation();
};

}  // namespace game
