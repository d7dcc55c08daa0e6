// Tween cores: how one tween renders a position, rotations, shakes, and ending.

#include <algorithm>
#include <climits>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/tween_internal.h"

namespace sky::detail {

// A nested tween is active only while its parent is too. The weak parent link is locked and asked
// in turn, so a child of a killed, completed or vanished sequence counts as inactive at whatever
// depth it sits.
bool TweenCore::Active() const {
  if (killed || completed || !Linked()) return false;
  if (nested) {
    auto p = parent.lock();
    return p && p->Active();
  }
  return true;
}

// A custom ease wins outright. Unset is resolved on each call: linear for a sequence, so its
// children keep their own timing, else the system's default, else OutQuad when no system runs the
// tween.
float TweenCore::Eased(float t) const {
  if (customEase) return customEase(t);
  Ease e = ease;
  if (e == Ease::Unset) e = isSequence ? Ease::Linear : system ? system->defaultEase : Ease::OutQuad;
  return EaseValue(e, t, easeParam);
}

// Startup waits for the first render, so start values are read when the tween first moves.
void TweenCore::RenderAt(double pos) {
  if (!Linked()) return;
  if (!started) {
    started = true;
    Startup();
  }
  double t;
  int loop;
  if (duration <= 0) {
    loop = loops < 0 ? 0 : loops - 1;
    t = 1;
  } else {
    double d = duration;
    // With duration 0.5 and pos 1.2 this gives loop 2, local 0.2 and t 0.4.
    double l = std::floor((pos + kTimeEpsilon) / d);
    loop = l > INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(l);
    // The tolerance can pick a loop that pos has not quite reached, which would leave local
    // slightly negative.
    double local = std::max(0.0, pos - loop * d);
    // The exact end belongs to the last loop: with two loops of 0.5 s, pos 1.0 gives loop 1 at t =
    // 1, not the start of a third.
    if (loops > 0 && loop >= loops) {
      loop = loops - 1;
      local = d;
    }
    t = std::clamp(local / d, 0.0, 1.0);
  }
  if (loopType == LoopType::Yoyo && (loop % 2) == 1) t = 1 - t;
  Apply(Eased(static_cast<float>(t)));
}

void TweenCore::Render(double from, double to, bool inclusiveStart) {
  (void)from;
  (void)inclusiveStart;
  RenderAt(to);
}

void TweenCore::Rewind() {
  // Without the started test, a rewind would run Startup and fix the start values too early.
  if (started && !Gone(*this)) RenderAt(0);
}

std::vector<Vec3> MakeShakePoints(float duration, const Vec3& strength, int vibrato, float randomness, bool fadeOut) {
  // A vibrato of 10 over 0.5 s gives 5 swings, hence 6 points, of which the first and last stay
  // zero so the shake begins and ends at rest.
  int swings = std::max(2, static_cast<int>(std::lround(std::max(0, vibrato) * std::max(0.0f, duration))));
  swings = std::min(swings, 10000);
  randomness = std::clamp(randomness, 0.0f, 180.0f);
  // Axes without strength are masked out before normalising, so the remaining ones still form a
  // unit direction.
  const Vec3 mask(strength.x != 0 ? 1.0f : 0.0f, strength.y != 0 ? 1.0f : 0.0f, strength.z != 0 ? 1.0f : 0.0f);
  auto fallback = [&](int k) {
    Vec3 d(0);
    for (int a = 0; a < 3; ++a)
      if (mask[a] != 0) {
        d[a] = (k % 2) ? -1.0f : 1.0f;
        break;
      }
    return d;
  };
  std::vector<Vec3> pts(static_cast<std::size_t>(swings) + 1, Vec3(0));
  Vec3 dir = SafeNormalize(Random::InsideUnitSphere() * mask);
  if (dir == Vec3(0)) dir = fallback(0);
  for (int k = 1; k < swings; ++k) {
    if (k > 1) {
      // Roughly opposite the previous swing, scattered by up to `randomness` degrees.
      Vec3 back = -dir;
      Vec3 axis = glm::cross(back, Random::InsideUnitSphere());
      if (glm::length(axis) > 1e-4f && randomness > 0)
        back = AngleAxis(Random::Real(-randomness, randomness), axis) * back;
      Vec3 d = SafeNormalize(back * mask);
      dir = d == Vec3(0) ? -dir : d;
      if (dir == Vec3(0)) dir = fallback(k);
    }
    // With 5 swings the factor falls from 0.8 at k = 1 to 0.2 at k = 4.
    float fade = fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(swings) : 1.0f;
    pts[static_cast<std::size_t>(k)] = dir * strength * fade;
  }
  return pts;
}

void RotationCore::Startup() {
  startQ_ = local ? transform->localRotation() : transform->rotation();
  startEuler_ = ToEuler(startQ_);
  switch (mode) {
    case RotateMode::Fast:
      if (relative) {
        endEuler_ = startEuler_ + endInput;
      } else {
        for (int a = 0; a < 3; ++a) endEuler_[a] = startEuler_[a] + DeltaAngle(startEuler_[a], endInput[a]);
      }
      break;
    // The angles are taken as given, so an endInput of 720 from 0 is travelled in full.
    case RotateMode::FastBeyond360: endEuler_ = relative ? startEuler_ + endInput : endInput; break;
    case RotateMode::LocalAxisAdd:
    case RotateMode::WorldAxisAdd: break;
  }
}

void RotationCore::Apply(float e) {
  Quat q;
  switch (mode) {
    // Multiplying on the right turns about the rotated axes; the case below multiplies on the
    // left, for the axes outside.
    case RotateMode::LocalAxisAdd: q = startQ_ * Euler(endInput * e); break;
    case RotateMode::WorldAxisAdd: q = Euler(endInput * e) * startQ_; break;
    default: q = Euler(startEuler_ + (endEuler_ - startEuler_) * e); break;
  }
  if (local)
    transform->SetLocalRotation(q);
  else
    transform->SetRotation(q);
}

// Ending ---------------------------------------------------------------------

void KillCore(TweenCore& c, bool complete) {
  // Callbacks may kill the tween again or destroy its owner, hence the checks after them; killed
  // is set before onKill runs, so a kill from inside it returns here.
  if (c.killed) return;
  if (!c.Linked()) {
    c.killed = true;  // inert: its callbacks would reach a destroyed object
    return;
  }
  if (c.nested) {
    c.killed = true;
    Call(c.onKill);
    return;
  }
  if (complete && !c.completed) {
    if (c.loops < 0) {
      // Endless: finish the loop under way (a yoyo ends going forwards).
      int l = c.duration > 0 ? static_cast<int>(std::min(std::floor(c.position / c.duration), 1e9)) : 0;
      if (c.loopType == LoopType::Yoyo && (l % 2) == 1) ++l;
      c.loops = l + 1;
    }
    const double full = c.FullDuration();
    if (!c.playedOnce) {
      c.playedOnce = true;
      Call(c.onStart);
      if (Gone(c)) return;
    }
    c.Render(c.position, full, !c.renderedOnce);
    c.renderedOnce = true;
    c.position = full;
    if (Gone(c)) return;
    c.completed = true;
    Call(c.onComplete);
    if (c.killed) return;
  } else if (!complete && !c.completed) {
    c.OnKilledEarly();
  }
  if (c.killed) return;
  c.killed = true;
  Call(c.onKill);
}

}  // namespace sky::detail
