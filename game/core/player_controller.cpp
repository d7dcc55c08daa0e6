#include "game/core/player_controller.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/core/game_manager.h"
#include "game/core/player_animator.h"
#include "game/core/player_audio.h"
#include "game/core/player_input_manager.h"

namespace game {
namespace {
sky::Vec3 FlatNormalized(sky::Vec3 v) {
  float len = glm::length(v);
  return len > 0.00001f ? v / len : sky::Vec3(0);
}
}  // namespace

void PlayerController::Awake() { ClaimInstance(*this); }

void PlayerController::OnDestroy(bool) { ReleaseInstance(*this); }

void PlayerController::Start() {
  controller = GetComponent<sky::CharacterController>();
  playerAnimator = GetComponent<PlayerAnimator>();
  if (!playerAnimator) sky::Log::Error("PlayerController: Компонент PlayerAnimator не найден на объекте.");
  if (!groundCheckPoint1 || !groundCheckPoint2)
    sky::Log::Error("PlayerController: Точки GroundCheckPoint1 и GroundCheckPoint2 должны быть назначены в Inspector.");
}

void PlayerController::Update() {
  sky::Vec2 input(0);
  if (auto* pim = PlayerInputManager::Instance()) input = pim->GetMovementInput();
  Move(input);
}

void PlayerController::Move(sky::Vec2 moveInput) {
  const float dt = sky::Time::deltaTime();
  PlayerAnimator* anim = playerAnimator.get();
  sky::CharacterController* cc = controller.get();

  // 1. Ground check: the feet's check, or the mover having come to rest on
  // walkable ground in its last move. The feet's check is narrower than the
  // capsule, so a capsule resting on a step's edge by its rim is held up by the
  // edge while the check finds nothing below the feet; without the mover's word
  // the player would hang there, falling ever faster, with no jumps given back.
  bool wasGrounded = isGrounded;
  isGrounded = (groundCheckPoint1 && groundCheckPoint2 &&
                sky::Physics::CheckCapsule(groundCheckPoint1->position(), groundCheckPoint2->position(),
                                           groundCheckRadius, groundMask, sky::QueryTriggers::Ignore)) ||
               (cc && cc->isGrounded());
  // 2. Landing sound.
  if (!wasGrounded && isGrounded && velocity.y < -2 && playerAudio) playerAudio->PlayLandingSound();
  // 3. Ground response.
  if (isGrounded && velocity.y < 0) {
    velocity.y = -2;
    jumpCount = 0;
    if (anim) {
      anim->SetGrounded(true);
      anim->SetInAir(false);
    }
  } else if (anim) {
    anim->SetGrounded(false);
    anim->SetInAir(true);
  }
  // 4. Camera-relative direction; the input's magnitude never changes the speed.
  sky::Vec3 forward = sky::kForward, right = sky::kRight;
  if (sky::Camera* cam = sky::Camera::main()) {
    forward = cam->transform().forward();
    right = cam->transform().right();
  }
  forward.y = 0;
  right.y = 0;
  forward = FlatNormalized(forward);
  right = FlatNormalized(right);
  sky::Vec3 direction = FlatNormalized(forward * moveInput.y + right * moveInput.x);

  if (glm::dot(direction, direction) < 1e-10f) {
    // 5. No input.
    if (cc) cc->Move(sky::Vec3(0));
    if (anim) {
      anim->SetRunning(false);
      if (isGrounded)
        anim->SetIdle(true);
      else
        anim->SetInAirMove(false);
    }
  } else {
    // 6. Turn toward the direction and walk.
    sky::Quat target = sky::LookRotation(direction);
    transform().SetRotation(sky::Slerp(transform().rotation(), target, std::min(1.0f, rotationSpeed * dt)));
    if (cc) cc->Move(direction * moveSpeed * dt);
    if (anim) {
      anim->SetRunning(true);
      anim->SetIdle(false);
    }
    if (isGrounded)
      FootstepStep();
    else if (anim)
      anim->SetInAirMove(true);
  }
  // 7. Gravity.
  velocity.y += gravity * dt;
  if (cc) cc->Move(velocity * dt);
}

void PlayerController::FootstepStep() {
  float speed = 0;
  if (controller) {
    sky::Vec3 v = controller->velocity();
    speed = std::sqrt(v.x * v.x + v.z * v.z);
  }
  float ratio = moveSpeed > 0 ? sky::Clamp01(speed / moveSpeed) : 0.0f;
  float interval = baseFootstepInterval + (minFootstepInterval - baseFootstepInterval) * ratio;
  float now = static_cast<float>(sky::Time::time());
  if (now - lastFootstepTime >= interval) {
    if (playerAudio) playerAudio->PlayFootstep();
    lastFootstepTime = now;
  }
}

void PlayerController::Jump() {
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    sky::Log::Error("PlayerController: GameManager.Instance is null.");
    return;
  }
  if (jumpCount >= gm->MaxJumpCount || !canJump) {
    sky::Log::Info("Jump not executed. Max jump count reached or cooldown active.");
    return;
  }
  // A negative, zero or non-finite maximum height (or a non-negative gravity)
  // would give no real take-off speed: refuse instead of moving by NaN.
  float squared = -2.0f * gravity * gm->MaxJumpHeight / 100.0f;
  float takeOff = std::sqrt(squared > 0.0f ? squared : 0.0f);
  if (!(takeOff > 0.0f) || !std::isfinite(takeOff)) {
    sky::Log::Warning("PlayerController: Jump not executed. MaxJumpHeight gives no take-off speed: " +
                      std::to_string(gm->MaxJumpHeight));
    return;
  }
  jumpCount += 1;
  velocity.y = takeOff;
  canJump = false;
  if (playerAudio) playerAudio->PlayJumpSound();
  if (playerAnimator) playerAnimator->SetInAir(true);
  int jumpsLeft = std::max(0, gm->JumpsLeft - 1);
  gm->UpdateJumpsLeft(jumpsLeft);
  if (auto* ui = Link<IUIManager>::Get()) ui->UpdateJumpsLeftDuringJump(jumpsLeft, gm->MaxJumpCount);
  Invoke("EnableJump", jumpCooldown, [this] { EnableJump(); });
}

void PlayerController::ResetState() {
  jumpCount = 0;
  canJump = true;
  GameManager* gm = GameManager::Instance();
  auto* ui = Link<IUIManager>::Get();
  if (gm && ui) ui->UpdateJumpsLeftDuringJump(gm->JumpsLeft, gm->MaxJumpCount);
}

// PlayerRestore -------------------------------------------------------------

void PlayerRestore::Start() {
  controller = GetComponent<sky::CharacterController>();
  if (!teleportPoint) sky::Log::Error("Teleport Point не задан в инспекторе для скрипта PlayerRestore.");
  if (!controller) sky::Log::Error("PlayerRestore: CharacterController не найден на объекте игрока.");
}

void PlayerRestore::Update() {
  if (transform().position().y >= minY) return;
  if (!teleportPoint || !controller) {
    sky::Log::Warning(
        "PlayerRestore: Teleport Point или CharacterController не назначены, игрок не может быть телепортирован.");
    return;
  }
  controller->SetEnabled(false);
  transform().SetPosition(teleportPoint->position());
  controller->SetEnabled(true);
  sky::Log::Info("Игрок был телепортирован на точку: " + teleportPoint->gameObject().name());
}

}  // namespace game
