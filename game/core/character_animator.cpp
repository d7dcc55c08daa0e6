/*
 * Animates a character built from separate pieces by computing its poses from sine waves and fixed
 * angles, with no animation clips. Each step reads the parameters and the body's vertical speed,
 * picks a state, blends from the pose held at the last state change towards the new state's pose,
 * and places the pieces. Poses are plain values, so any two can be mixed. Step must run once a
 * frame, because speed, fades and the run cycle all build on the previous step.
 */
#include "game/core/character_animator.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace game {
namespace {
float Mix(float a, float b, float t) { return a + (b - a) * t; }
float Smooth(float t) {
  t = sky::Clamp01(t);
  return t * t * (3 - 2 * t);
}
}  // namespace

const char* AnimStateName(AnimState s) {
  switch (s) {
    case AnimState::Idle: return "Idle";
    case AnimState::Run: return "Run";
    case AnimState::TakeOff: return "TakeOff";
    case AnimState::Rise: return "Rise";
    case AnimState::Fall: return "Fall";
    case AnimState::Land: return "Land";
  }
  return "";
}

// Each field is mixed by hand, so a field added to Pose needs a line here or it keeps its default
// during playback.
Pose Pose::Lerp(const Pose& a, const Pose& b, float t) {
  Pose r;
  r.bob = Mix(a.bob, b.bob, t);
  r.lean = Mix(a.lean, b.lean, t);
  r.chestYaw = Mix(a.chestYaw, b.chestYaw, t);
  r.headPitch = Mix(a.headPitch, b.headPitch, t);
  r.headYaw = Mix(a.headYaw, b.headYaw, t);
  r.headRoll = Mix(a.headRoll, b.headRoll, t);
  r.armLPitch = Mix(a.armLPitch, b.armLPitch, t);
  r.armLRoll = Mix(a.armLRoll, b.armLRoll, t);
  r.armRPitch = Mix(a.armRPitch, b.armRPitch, t);
  r.armRRoll = Mix(a.armRRoll, b.armRRoll, t);
  r.legLPitch = Mix(a.legLPitch, b.legLPitch, t);
  r.legRPitch = Mix(a.legRPitch, b.legRPitch, t);
  r.squash = Mix(a.squash, b.squash, t);
  return r;
}

// Creates the parameter on first use, so callers need not declare it.
void CharacterAnimator::SetFloat(std::string_view name, float value) {
  for (auto& p : params_)
    if (p.name == name) {
      p.value = value;
      return;
    }
  params_.push_back({std::string(name), value});
}

// A name that was never set reads as 0.
float CharacterAnimator::GetFloat(std::string_view name) const {
  for (auto& p : params_)
    if (p.name == name) return p.value;
  return 0;
}

// Poses -----------------------------------------------------------------------
// Signs: a positive limb pitch swings the limb backwards, a positive roll moves
// it towards +x (the character's right); arms hang down at zero.

Pose CharacterAnimator::IdlePose(int variation, float t) {
  Pose p;
  // One breath takes about 2.9 seconds, and the cases below add to or replace this base.
  float breathe = std::sin(t * 2.2f);
  p.bob = 0.012f * breathe;
  p.armLRoll = -5 - 2 * breathe;
  p.armRRoll = 5 + 2 * breathe;
  switch (variation) {
    // An unknown variation falls back to calm breathing.
    default:
    case 0:  // calm breathing
      p.headPitch = 3 * std::sin(t * 0.8f);
      break;
    case 1:  // looking around
      p.headYaw = 40 * std::sin(t * 1.1f);
      p.headPitch = -6;
      p.chestYaw = 8 * std::sin(t * 1.1f);
      break;
    case 2:  // waving with the right hand
      p.armRRoll = 150 + 22 * std::sin(t * 9.0f);
      p.armRPitch = -10;
      p.headRoll = 6;
      p.headYaw = 10;
      break;
    case 3:  // a big stretch
      p.armLRoll = -165 + 6 * breathe;
      p.armRRoll = 165 - 6 * breathe;
      p.lean = -6;
      p.headPitch = -12;
      p.bob = 0.03f + 0.01f * breathe;
      break;
    case 4: {  // a little dance
      float beat = std::sin(t * 6.0f);
      // The absolute value makes the body bounce twice in each sway.
      p.bob = 0.06f * std::fabs(beat);
      p.chestYaw = 12 * beat;
      p.headRoll = 8 * beat;
      p.armLPitch = -25 * beat;
      p.armRPitch = 25 * beat;
      p.armLRoll = -25;
      p.armRRoll = 25;
      // The legs take turns: the left swings forward on the positive half of the beat, the right
      // on the negative half.
      p.legLPitch = -10 * std::max(0.0f, beat);
      p.legRPitch = 10 * std::min(0.0f, beat);
      break;
    }
  }
  return p;
}

// The whole part picks a variation and the fraction mixes in the next one, so 0.25 is three
// quarters calm breathing and one quarter looking around. Clamping and the min keep both indices
// in range.
Pose CharacterAnimator::IdleBlend(float variation, float t) {
  float v = std::clamp(variation, 0.0f, static_cast<float>(kIdleVariations - 1));
  int i = static_cast<int>(std::floor(v));
  float f = v - static_cast<float>(i);
  if (f <= 0.0f) return IdlePose(i, t);
  return Pose::Lerp(IdlePose(i, t), IdlePose(std::min(i + 1, kIdleVariations - 1), t), f);
}

// Each arm swings against the leg on its side. At a quarter cycle the left leg is 45 degrees back,
// the right 45 forward and the bob is 0. The bob peaks twice a cycle, when the legs pass each
// other.
Pose CharacterAnimator::RunPose(float phase) {
  Pose p;
  float s = std::sin(phase);
  p.legLPitch = 45 * s;
  p.legRPitch = -45 * s;
  p.armLPitch = -40 * s;
  p.armRPitch = 40 * s;
  p.armLRoll = -8;
  p.armRRoll = 8;
  p.bob = 0.07f * std::fabs(std::cos(phase));
  p.lean = 12;
  p.chestYaw = -8 * s;
  p.headPitch = -8;
  return p;
}

Pose CharacterAnimator::AirPose(AnimState s, bool moving, float t, float stateTime) {
  Pose p;
  switch (s) {
    case AnimState::TakeOff:  // tuck the legs, throw the arms up
      p.legLPitch = -55;
      p.legRPitch = -25;
      p.armLRoll = -150;
      p.armRRoll = 150;
      p.bob = 0.12f;
      p.squash = 1.1f;
      break;
    case AnimState::Rise:
      p.armLRoll = -160 + 6 * std::sin(t * 7);
      p.armRRoll = 160 - 6 * std::sin(t * 7);
      p.legLPitch = -25;
      p.legRPitch = 15;
      p.lean = -4;
      p.headPitch = -10;
      // A stretch of 6 percent on entering the state that fades quickly, with under 1 percent left
      // after half a second.
      p.squash = 1.0f + 0.06f * std::exp(-stateTime * 4);
      break;
    default:  // Fall: arms out and flapping, legs apart, looking down
      p.armLRoll = -95 + 15 * std::sin(t * 10);
      p.armRRoll = 95 - 15 * std::sin(t * 10);
      p.legLPitch = -15 + 8 * std::sin(t * 5);
      p.legRPitch = 20 - 8 * std::sin(t * 5);
      p.headPitch = 12;
      break;
  }
  if (moving) {  // striding through the air
    float stride = std::sin(t * 8);
    // Keeps 40 percent of the air pose under the stride, so the states still look different while
    // moving. A rising left leg at -25 with a full stride of 35 ends at 11 degrees.
    p.legLPitch = Mix(p.legLPitch, 35 * stride, 0.6f);
    p.legRPitch = Mix(p.legRPitch, -35 * stride, 0.6f);
    p.lean += 14;
  }
  return p;
}

Pose CharacterAnimator::LandPose(float progress) {
  Pose p;
  // Runs from 1 at touchdown to 0 at the end, and scales each offset below. Squash thus goes from
  // 0.72 through 0.86 halfway to 1, and the pose ends neutral.
  float k = 1 - Smooth(progress);
  p.squash = 1 - 0.28f * k;
  p.bob = -0.15f * k;
  p.armLRoll = -35 * k;
  p.armRRoll = 35 * k;
  p.armLPitch = p.armRPitch = -30 * k;
  p.legLPitch = p.legRPitch = -12 * k;
  p.lean = 10 * k;
  return p;
}

CharacterAnimator::BonePose CharacterAnimator::BoneFor(Bone b, const Pose& p) {
  using sky::Euler;
  BonePose hips{{0, 0.85f + p.bob, 0}, Euler(p.lean, 0, 0)};
  // The chest turns about the hips' own position and inherits their lean. Head and arms are built
  // on the chest and follow its yaw, while the legs hang from the hips and do not.
  BonePose chest{hips.position, hips.rotation * Euler(0, p.chestYaw, 0)};
  switch (b) {
    case Bone::Hips: return hips;
    case Bone::Chest: return chest;
    case Bone::Head:
      return {chest.position + chest.rotation * sky::Vec3(0, 0.62f, 0),
              chest.rotation * Euler(p.headPitch, p.headYaw, p.headRoll)};
    case Bone::ArmL:
      return {chest.position + chest.rotation * sky::Vec3(-0.47f, 0.55f, 0),
              chest.rotation * Euler(p.armLPitch, 0, p.armLRoll)};
    case Bone::ArmR:
      return {chest.position + chest.rotation * sky::Vec3(0.47f, 0.55f, 0),
              chest.rotation * Euler(p.armRPitch, 0, p.armRRoll)};
    case Bone::LegL:
      return {hips.position + hips.rotation * sky::Vec3(-0.18f, 0, 0), hips.rotation * Euler(p.legLPitch, 0, 0)};
    case Bone::LegR:
      return {hips.position + hips.rotation * sky::Vec3(0.18f, 0, 0), hips.rotation * Euler(p.legRPitch, 0, 0)};
  }
  return hips;
}

// State machine ---------------------------------------------------------------

void CharacterAnimator::Start() {
  pieces_.clear();
  // Without a model, the pieces are looked up under this object.
  const sky::GameObject& root = model ? model->gameObject() : gameObject();
  for (BodyPiece* piece : root.GetComponentsInChildren<BodyPiece>(true)) pieces_.emplace_back(piece);
  pose_ = IdlePose(0, 0);
  Apply();
}

void CharacterAnimator::LateUpdate() { Step(sky::Time::deltaTime()); }

void CharacterAnimator::Enter(AnimState s) {
  // Step asks for the current state again on many frames. Returning here keeps those calls from
  // restarting the fade and the state's clock.
  if (s == state_) return;
  // Fading starts from the pose on screen, even in the middle of another fade, so an interrupted
  // change does not jump.
  fadeFrom_ = pose_;
  fade_ = 0;
  state_ = s;
  stateTime_ = 0;
}

void CharacterAnimator::Step(float dt) {
  // This clock runs on across states and drives the idle and air waves, while the state clock
  // restarts on each change.
  clock_ += dt;
  stateTime_ += dt;
  // The body's own vertical motion tells rising from falling.
  float y = transform().position().y;
  // The first step has no earlier height to compare, and a zero step would divide by zero.
  if (haveLastY_ && dt > 0) {
    float vy = (y - lastY_) / dt;
    // Compares with the speed of the previous step, so it must come before that is overwritten.
    // Going from -2 to 4 is a gain of 6 and starts a new take-off, while gravity only lowers the
    // speed and does not trigger it.
    if (state_ != AnimState::TakeOff && vy - verticalSpeed_ > 3.0f && GetBool("isInAir"))
      Enter(AnimState::TakeOff);  // another jump in mid-air
    verticalSpeed_ = vy;
  }
  lastY_ = y;
  haveLastY_ = true;

  bool inAir = GetBool("isInAir");
  bool airborne = state_ == AnimState::TakeOff || state_ == AnimState::Rise || state_ == AnimState::Fall;
  if (inAir) {
    if (!airborne) {
      Enter(AnimState::TakeOff);
    } else if (state_ == AnimState::TakeOff) {
      // The take-off pose is held for its full time, unless the body lands first, and then the
      // direction of motion chooses the next state.
      if (stateTime_ >= takeOffDuration) Enter(verticalSpeed_ > 0 ? AnimState::Rise : AnimState::Fall);
    } else if (state_ == AnimState::Rise && verticalSpeed_ < 0) {
      // Falling starts below 0 but rising again needs more than 1, so small changes in speed near
      // the top do not make the state flicker.
      Enter(AnimState::Fall);
    } else if (state_ == AnimState::Fall && verticalSpeed_ > 1) {
      Enter(AnimState::Rise);
    }
  } else if (airborne) {
    // Any airborne state goes through the landing pose before running or standing.
    Enter(AnimState::Land);
  } else if (state_ != AnimState::Land || stateTime_ >= landDuration) {
    // Reached once the landing time is over, or straight away when already on the ground.
    Enter(GetBool("isRunning") ? AnimState::Run : AnimState::Idle);
  }

  // Wrapping at a full cycle keeps the phase small without a visible jump, as the run pose repeats
  // there.
  if (state_ == AnimState::Run) runPhase_ = std::fmod(runPhase_ + runCycleSpeed * dt, 2 * sky::kPi);
  // A fade time of zero or less switches at once instead of dividing by it.
  fade_ = crossFade > 0 ? std::min(1.0f, fade_ + dt / crossFade) : 1.0f;
  // The target is computed anew each step, so the new motion already plays while the old pose
  // fades out.
  pose_ = Pose::Lerp(fadeFrom_, TargetPose(), Smooth(fade_));
  Apply();
}

Pose CharacterAnimator::TargetPose() const {
  switch (state_) {
    case AnimState::Idle: return IdleBlend(GetFloat("IdleVariation"), clock_);
    case AnimState::Run: return RunPose(runPhase_);
    // A landing time of zero counts as finished and avoids the division.
    case AnimState::Land: return LandPose(landDuration > 0 ? stateTime_ / landDuration : 1.0f);
    default: return AirPose(state_, GetBool("isInAirMove"), clock_, stateTime_);
  }
}

void CharacterAnimator::Apply() {
  if (model) {
    float s = std::max(0.2f, pose_.squash);
    // Widening by the inverse square root keeps the volume constant: a squash of 0.72 makes the
    // body about 1.18 times as wide. The lower limit of 0.2 above keeps the root and the division
    // valid.
    float side = 1.0f / std::sqrt(s);
    model->SetLocalScale(sky::Vec3(side, s, side));
  }
  BonePose bones[7];
  // Each bone is computed once, as several pieces may share it. The array is indexed by the Bone
  // value, so its size must grow with that enum.
  for (int i = 0; i < 7; ++i) bones[i] = BoneFor(static_cast<Bone>(i), pose_);
  for (auto& ref : pieces_) {
    BodyPiece* piece = ref.get();
    if (!piece || !piece->gameObject().activeInHierarchy()) continue;
    const BonePose& b = bones[static_cast<int>(piece->bone)];
    // The rest position and rotation are relative to the bone, so a piece away from the joint
    // swings around it instead of turning on the spot.
    piece->transform().SetLocalPosition(b.position + b.rotation * piece->restPosition);
    piece->transform().SetLocalRotation(b.rotation * piece->restRotation);
  }
}

}  // namespace game
