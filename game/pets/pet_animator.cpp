/*
 * Poses a pet from code by turning and moving named child objects. Awake walks the hierarchy once
 * and records each part's rest pose; Update then computes a pose from the time since the last
 * SetBool and applies it on top of the rest pose, so errors do not build up. Parts added after
 * Awake are not animated.
 */
#include "game/pets/pet_animator.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace game {

void PetAnimator::SetBool(std::string_view name, bool value) {
  if (name != "Fly") return;
  fly_ = value;
  // The clock restarts on each "Fly" call, even with an unchanged value, so a repeated call starts
  // the beat or hop again.
  phaseStart_ = sky::Time::time();
}

bool PetAnimator::GetBool(std::string_view name) const { return name == "Fly" && fly_; }

void PetAnimator::Collect(sky::Transform& t) {
  for (sky::Transform* c : t.children()) {
    const std::string& n = c->gameObject().name();
    Part part{c, c->localPosition(), c->localRotation(), 1};
    if (n == "WingL" || n == "WingR") {
      // The sign mirrors the beat, so both wings rise and fall together.
      part.side = n == "WingR" ? 1.0f : -1.0f;
      wings_.push_back(part);
    } else if (n.rfind("Leg", 0) == 0) {
      // Diagonal pairs swing together (front left with back right).
      part.side = (n == "LegFL" || n == "LegBR") ? 1.0f : -1.0f;
      legs_.push_back(part);
    } else if (n == "Body") {
      body_ = part;
    }
    Collect(*c);
  }
}

void PetAnimator::Awake() { Collect(transform()); }

void PetAnimator::Update() {
  const float t = static_cast<float>(sky::Time::time() - phaseStart_);
  constexpr float kTau = 6.2831853f;
  if (fly_) {
    const float beat = std::sin(t * wingBeatsPerSecond * kTau) * wingAngle;
    for (Part& w : wings_)
      if (w.t) w.t->SetLocalRotation(w.restRotation * sky::AngleAxis(beat * w.side, sky::kForward));
    for (Part& l : legs_)
      if (l.t) l.t->SetLocalRotation(l.restRotation * sky::AngleAxis(20, sky::kRight));
    if (body_.t) body_.t->SetLocalPosition(body_.restPosition);
  } else {
    // One full turn of phase is one hop, because the body uses |sin| of half the phase. At 2 hops
    // per second and t = 0.25 s the phase is pi, so the body is at its full 0.08 while sin(phase)
    // brings the leg swing through zero.
    const float phase = t * hopsPerSecond * kTau;
    if (body_.t) body_.t->SetLocalPosition(body_.restPosition + sky::Vec3(0, std::fabs(std::sin(phase * 0.5f)) * hopHeight, 0));
    for (Part& l : legs_)
      if (l.t) l.t->SetLocalRotation(l.restRotation * sky::AngleAxis(std::sin(phase) * legAngle * l.side, sky::kRight));
    for (Part& w : wings_)
      if (w.t) w.t->SetLocalRotation(w.restRotation);
  }
}

}  // namespace game
