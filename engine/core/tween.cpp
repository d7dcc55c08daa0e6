// The builders: `Tween` factories, settings and handle queries.

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"

namespace sky {

// Tween handle -------------------------------------------------------------------

namespace {
// The world an object lives in; null for one that is not in a world yet.
World* WorldOf(const Object& o) {
  // A GameObject knows its world directly, while a Transform reaches it through its GameObject.
  // The casts are tried in turn because Object alone gives no world.
  if (const auto* g = dynamic_cast<const GameObject*>(&o)) return &g->world();
  if (const auto* t = dynamic_cast<const Transform*>(&o)) return &t->gameObject().world();
  // A component that is not attached yet gives null instead of asking for its world, so Register
  // falls back to the current world and JoinWorldOf leaves the tween where it is.
  if (const auto* c = dynamic_cast<const Component*>(&o)) return c->attached() ? &c->world() : nullptr;
  return nullptr;
}
}  // namespace

// The factories call this last, once duration, target and link are filled in. The owner's world
// wins over World::Current(), so a tween made while another world is current still runs beside its
// object.
void Tween::Register(const std::shared_ptr<detail::TweenCore>& c, const Object* owner) {
  World* w = owner ? WorldOf(*owner) : nullptr;
  if (!w) w = World::Current();
  if (!w) {
    Log::Warning("Tween: no world exists; the tween will not run.");
    // The caller still gets a non-empty handle, so chained setters work. Being marked killed, the
    // core is also passed over by JoinWorldOf, so a later SetLink does not bring it to life.
    c->killed = true;
    return;
  }
  w->System<TweenSystem>().Add(c);
}

void Tween::JoinWorldOf(const std::shared_ptr<detail::TweenCore>& c, const Object& owner) {
  // Once started, a tween stays on the clock it began with, and a nested one is driven by its
  // sequence, so neither changes system.
  if (c->started || c->killed || c->nested) return;
  World* w = WorldOf(owner);
  if (!w) return;
  TweenSystem& s = w->System<TweenSystem>();
  if (c->system != &s) s.Adopt(c);  // the previous system drops it in its next pass
}

// The getter returns the constant `from`, which becomes the start value. With SetRelative, `to` is
// therefore an offset: from 2 to 5 ends at 7.
Tween Tween::Float(const Object& owner, float from, float to, float duration, std::function<void(float)> onValue) {
  return To(owner, [from] { return from; }, std::move(onValue), to, duration);
}

// A bare TweenCore has empty Startup and Apply, so it only lets time pass. The wait is stored as
// the duration, so SetDelay adds to it: a delay of 2 with SetDelay(1) takes 3 seconds.
Tween Tween::DelayedCall(const Object& owner, float delay, std::function<void()> callback) {
  auto c = detail::MakeCore<detail::TweenCore>();
  c->duration = std::max(0.0f, delay);
  c->ease = Ease::Linear;
  // The callback occupies the completion slot, so calling OnComplete on the returned handle
  // replaces it.
  c->onComplete = std::move(callback);
  c->target = TweenTargetKey(&owner);
  c->link = owner.life();
  Register(c, &owner);
  return Tween(c);
}

// The accessors hold a plain pointer and rely on the link that To takes from the Transform, which
// makes the tween inert once it is destroyed.
Tween Tween::Move(Transform& t, const Vec3& end, float duration, bool snapping) {
  Transform* p = &t;
  return To(t, [p] { return p->position(); }, [p](Vec3 v) { p->SetPosition(v); }, end, duration)
      .SetSnapping(snapping);
}

namespace {
template <int Axis, bool Local>
Tween MoveAxis(Transform& t, float end, float duration) {
  Transform* p = &t;
  return Tween::To(
      t, [p] { return (Local ? p->localPosition() : p->position())[Axis]; },
      [p](float v) {
        // The whole position is read again on every write and one axis replaced, so tweens on
        // different axes can run together. With Axis 1 and v = 5, (1, 2, 3) becomes (1, 5, 3).
        Vec3 pos = Local ? p->localPosition() : p->position();
        pos[Axis] = v;
        if (Local)
          p->SetLocalPosition(pos);
        else
          p->SetPosition(pos);
      },
      end, duration);
}
}  // namespace

Tween Tween::MoveX(Transform& t, float end, float duration) { return MoveAxis<0, false>(t, end, duration); }
Tween Tween::MoveY(Transform& t, float end, float duration) { return MoveAxis<1, false>(t, end, duration); }
Tween Tween::MoveZ(Transform& t, float end, float duration) { return MoveAxis<2, false>(t, end, duration); }
Tween Tween::LocalMoveX(Transform& t, float end, float duration) { return MoveAxis<0, true>(t, end, duration); }
Tween Tween::LocalMoveY(Transform& t, float end, float duration) { return MoveAxis<1, true>(t, end, duration); }
Tween Tween::LocalMoveZ(Transform& t, float end, float duration) { return MoveAxis<2, true>(t, end, duration); }

Tween Tween::LocalMove(Transform& t, const Vec3& end, float duration, bool snapping) {
  Transform* p = &t;
  return To(t, [p] { return p->localPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); }, end, duration)
      .SetSnapping(snapping);
}

Tween Tween::Scale(Transform& t, const Vec3& end, float duration) {
  Transform* p = &t;
  return To(t, [p] { return p->localScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, end, duration);
}

Tween Tween::Scale(Transform& t, float end, float duration) { return Scale(t, Vec3(end), duration); }

namespace {
// Builds the core without registering it, since Register is a protected member of Tween; Rotate
// and LocalRotate do that themselves.
Tween MakeRotation(Transform& t, const Vec3& endEuler, float duration, RotateMode mode, bool local) {
  auto c = detail::MakeCore<detail::RotationCore>();
  c->transform = &t;
  c->local = local;
  c->mode = mode;
  c->endInput = endEuler;
  c->duration = std::max(0.0f, duration);
  c->target = TweenTargetKey(&t);
  c->link = t.life();
  return Tween(c);
}
}  // namespace

Tween Tween::Rotate(Transform& t, const Vec3& endEuler, float duration, RotateMode mode) {
  Tween h = MakeRotation(t, endEuler, duration, mode, false);
  Register(h.core_, &t);
  return h;
}

Tween Tween::LocalRotate(Transform& t, const Vec3& endEuler, float duration, RotateMode mode) {
  Tween h = MakeRotation(t, endEuler, duration, mode, true);
  Register(h.core_, &t);
  return h;
}

// Works on the local position, so a moving parent does not disturb the shake. The rest point is
// read when the shake starts, not here.
Tween Tween::ShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut) {
  Transform* p = &t;
  return Shake(t, [p] { return p->localPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); }, duration, strength,
               vibrato, randomness, snapping, fadeOut);
}

Tween& Tween::SetEase(Ease ease, float param) {
  if (core_) {
    core_->ease = ease;
    core_->easeParam = param;
    // Drops a function set by an earlier call, so the named ease is not left competing with it.
    core_->customEase = nullptr;
  }
  return *this;
}

Tween& Tween::SetEase(std::function<float(float)> ease) {
  if (core_) core_->customEase = std::move(ease);
  return *this;
}

Tween& Tween::SetEase(const Curve& curve) {
  // The closure keeps its own Curve object, so the caller's may go out of scope while the tween
  // runs.
  return SetEase([curve](float t) { return curve.Evaluate(t); });
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (!core_) return *this;
  if (core_->started) {
    Log::Warning(kSetLoopsAfterStart);
    return *this;
  }
  // Any negative count becomes -1 (endless) and 0 becomes 1, so the stored value is either -1 or
  // at least 1.
  core_->loops = loops < 0 ? -1 : std::max(1, loops);
  core_->loopType = type;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (core_) core_->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (core_) core_->relative = relative;
  return *this;
}

Tween& Tween::SetSnapping(bool snapping) {
  if (core_) core_->snapping = snapping;
  return *this;
}

Tween& Tween::SetTime(TweenTime time) {
  if (core_) core_->time = time;
  return *this;
}

// Replaces the link set by the factory, so the tween now follows this object's life. The target
// key is unchanged, and Kill and IsTweening still find it by the old one.
Tween& Tween::SetLink(const Object& owner) {
  if (!core_) return *this;
  core_->link = owner.life();
  JoinWorldOf(core_, owner);
  return *this;
}

// Each callback slot holds one function: setting it again replaces the earlier one, and an empty
// function clears it.
Tween& Tween::OnStart(std::function<void()> f) {
  if (core_) core_->onStart = std::move(f);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> f) {
  if (core_) core_->onUpdate = std::move(f);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> f) {
  if (core_) core_->onStepComplete = std::move(f);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> f) {
  if (core_) core_->onComplete = std::move(f);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> f) {
  if (core_) core_->onKill = std::move(f);
  return *this;
}

void Tween::Kill(bool complete) {
  if (!core_) return;
  // Callbacks run during the kill may reset or destroy this very handle; the local copy keeps the
  // core alive until KillCore returns.
  auto keep = core_;
  detail::KillCore(*keep, complete);
}

void Tween::Pause() {
  if (core_) core_->paused = true;
}
void Tween::Play() {
  if (core_) core_->paused = false;
}

bool Tween::active() const { return core_ && core_->Active(); }
bool Tween::playing() const { return active() && !core_->paused; }
float Tween::elapsed() const { return core_ ? static_cast<float>(core_->position) : 0.0f; }
// With 3 loops of 1.5 seconds this gives 4.5, or 1.5 without loops. An endless tween with a
// positive duration gives infinity, and the delay is never counted.
float Tween::duration(bool includeLoops) const {
  if (!core_) return 0;
  return includeLoops ? static_cast<float>(core_->FullDuration()) : core_->duration;
}

}  // namespace sky
