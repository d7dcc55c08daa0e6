#pragma once
// The player's character: camera-relative walking with turning, its own
// ground check, gravity and the multi-jump.
#include "engine/core/component.h"
#include "engine/core/singleton.h"
#include "engine/core/transform.h"
#include "game/core/engine_api.h"

namespace game {

class PlayerAnimator;
class PlayerAudio;

class PlayerController : public sky::Component, public sky::Singleton<PlayerController> {
 public:
  float moveSpeed = 5;
  float rotationSpeed = 10;
  float gravity = -9.81f;
  sky::Ref<sky::Transform> groundCheckPoint1;
  sky::Ref<sky::Transform> groundCheckPoint2;
  float groundCheckRadius = 0.2f;
  sky::LayerMask groundMask = 0;
  float baseFootstepInterval = 0.5f;
  float minFootstepInterval = 0.3f;
  float lastFootstepTime = 0;
  sky::Ref<PlayerAudio> playerAudio;
  sky::Ref<sky::CharacterController> controller;
  sky::Vec3 velocity{0};
  bool isGrounded = false;
  int jumpCount = 0;
  bool canJump = true;
  float jumpCooldown = 0.1f;
  sky::Ref<PlayerAnimator> playerAnimator;

  int JumpCount() const { return jumpCount; }
  bool IsGrounded() const { return isGrounded; }
  float CurrentYPosition() const { return transform().position().y; }
  float VelocityY() const { return velocity.y; }

  // One full movement step with the frame's delta time (x sideways, y forward).
  void Move(sky::Vec2 moveInput);
  // Tries one jump.
  void Jump();
  void ResetState();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  void EnableJump() { canJump = true; }
  void FootstepStep();
};

// Puts the character back on a fixed point when it falls out of the world.
class PlayerRestore : public sky::Component {
 public:
  float minY = -50;
  sky::Ref<sky::Transform> teleportPoint;
  sky::Ref<sky::CharacterController> controller;

  void Start() override;
  void Update() override;
};

}  // namespace game
