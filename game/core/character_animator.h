#pragma once
// The character's animation state machine: driven by named bool and real
// parameters, it picks a state (idle, run, take-off, rise, fall, landing),
// cross-fades between procedural poses and lays the pose onto the body
// pieces of a blocky character.
//
// Pieces: every visual block carries a BodyPiece naming the bone it rides on
// and its rest pose relative to that bone. Pieces sit below `model` through
// objects with identity transforms (the outfit's parts/category/item objects),
// so their local pose is the pose in model space.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace game {

enum class Bone { Hips, Chest, Head, ArmL, ArmR, LegL, LegR };

class BodyPiece : public sky::Component {
 public:
  Bone bone = Bone::Chest;
  sky::Vec3 restPosition{0};
  sky::Quat restRotation = sky::QuatIdentity();
};

// A pose in angles (degrees) and offsets (world units).
struct Pose {
  float bob = 0;        // hips height offset
  float lean = 0;       // forward lean of the body
  float chestYaw = 0;
  float headPitch = 0, headYaw = 0, headRoll = 0;
  float armLPitch = 0, armLRoll = 0, armRPitch = 0, armRRoll = 0;
  float legLPitch = 0, legRPitch = 0;
  float squash = 1;     // vertical scale of the whole model (volume kept)

  static Pose Lerp(const Pose& a, const Pose& b, float t);
};

enum class AnimState { Idle, Run, TakeOff, Rise, Fall, Land };
const char* AnimStateName(AnimState s);

class CharacterAnimator : public sky::Component {
 public:
  static constexpr int kIdleVariations = 5;

  sky::Ref<sky::Transform> model;  // the visual root (scaled for squash)
  float crossFade = 0.12f;
  float takeOffDuration = 0.15f;
  float landDuration = 0.22f;
  float runCycleSpeed = 14;        // radians of stride phase per second

  void SetBool(std::string_view name, bool value) { SetFloat(name, value ? 1.0f : 0.0f); }
  void SetFloat(std::string_view name, float value);
  bool GetBool(std::string_view name) const { return GetFloat(name) != 0.0f; }
  float GetFloat(std::string_view name) const;

  AnimState state() const { return state_; }
  const Pose& pose() const { return pose_; }

  // The procedural poses (time t in seconds, phase in radians).
  static Pose IdlePose(int variation, float t);
  static Pose IdleBlend(float variation, float t);
  static Pose RunPose(float phase);
  static Pose AirPose(AnimState s, bool moving, float t, float stateTime);
  static Pose LandPose(float progress);

  // Bone placement in model space for a pose.
  struct BonePose {
    sky::Vec3 position{0};
    sky::Quat rotation = sky::QuatIdentity();
  };
  static BonePose BoneFor(Bone b, const Pose& p);

  void Start() override;
  void LateUpdate() override;
  // Advances the state machine by dt and lays the pose on the pieces.
  void Step(float dt);

 private:
  void Enter(AnimState s);
  Pose TargetPose() const;
  void Apply();

  struct Param {
    std::string name;
    float value;
  };
  std::vector<Param> params_;
  std::vector<sky::Ref<BodyPiece>> pieces_;
  AnimState state_ = AnimState::Idle;
  Pose pose_;
  Pose fadeFrom_;
  float fade_ = 1;
  float stateTime_ = 0;
  float clock_ = 0;
  float runPhase_ = 0;
  float lastY_ = 0;
  float verticalSpeed_ = 0;
  bool haveLastY_ = false;
};

}  // namespace game
