#pragma once
// A pet's own animation state machine: one bool parameter, "Fly". A flying
// pet beats its wings ("WingL"/"WingR" below the pet, rotating about their
// local z, +-35 degrees at 2 beats per second); a walking pet hops its body
// ("Body", up to 0.08 units, 2 hops per second) and swings its legs
// ("Leg*", +-25 degrees about x). Runs on game time, so a paused game
// freezes the pose.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace game {

class PetAnimator : public sky::Component {
 public:
  float wingBeatsPerSecond = 2;
  float wingAngle = 35;     // degrees
  float hopsPerSecond = 2;
  float hopHeight = 0.08f;  // world units
  float legAngle = 25;      // degrees

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

  void Awake() override;
  void Update() override;

 private:
  struct Part {
    sky::Ref<sky::Transform> t;
    sky::Vec3 restPosition{0};
    sky::Quat restRotation = sky::QuatIdentity();
    float side = 1;  // +1 right wing / front-left leg pair, -1 the other
  };
  void Collect(sky::Transform& t);
  bool fly_ = false;
  double phaseStart_ = 0;
  std::vector<Part> wings_, legs_;
  Part body_;
};

}  // namespace game
