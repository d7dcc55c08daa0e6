#pragma once
// Tweens: values that move from where they are to an end value over time.
//
//   sky::Tween::Scale(label.transform(), 1.6f, 0.3f).SetEase(sky::Ease::OutBack);
//   sky::Tween::To(rect, [&rect] { return rect.anchoredPosition; },
//                  [&rect](sky::Vec2 p) { rect.anchoredPosition = p; }, target, 2.0f)
//       .SetEase(sky::Ease::InQuad).OnComplete([this] { OnMovementComplete(); });
//   sky::Sequence s = sky::Sequence::Create();
//   s.Append(grow).Join(turn).AppendInterval(0.5f).AppendCallback([] { ... });
//   sky::Tweens::Kill(label);          // every tween of that target, not completed
//   if (sky::Tweens::IsTweening(wheel)) ...
//
// When tweens run: every world has a TweenSystem that advances all tweens once
// per frame in FramePhase::AfterUpdate (after Update, routines and delayed
// calls, before LateUpdate), by the frame's game time step (scaled, so time
// scale 0 freezes them) or, for tweens set to real time, by the unscaled step.
// A tween made before that phase moves in the same frame by that frame's step,
// so a 1 s tween made in Start or Update ends 60 frames later at 1/60 s. A
// tween made inside another tween's callback starts moving the next frame.
//
// Start values are read when a tween first moves (after its delay), not when
// it is made; a tween inside a sequence reads them when the sequence reaches it.
//
// Defaults: the world's default ease (Tweens::SetDefaultEase; out-quad) for
// tweens; linear for sequences (their ease maps their whole timeline). One
// loop. Game time.
//
// Worlds: a tween runs in the world of its owner (the Transform, the owner
// passed to To, an object given to SetLink or SetTarget before it starts), on
// that world's clock, whichever world is current. A sequence runs in the world
// current when it is created until it takes the owner of its first tween, and
// then in that tween's world.
//
// Targets and life: a tween has a target (a key for Kill/IsTweening: the
// Transform, or the owner passed to To) and usually an owner Object. When the
// owner is destroyed the tween goes inert at once: it writes nothing, calls
// no callbacks (they would reach a destroyed object) and is dropped in the
// next update. A sequence without an owner of its own takes the owner of the
// first tween put into it. SetLink binds any tween to another object's life.
//
// Loops: SetLoops(n) plays n times, -1 for ever; LoopType::Restart jumps back
// to the start values, LoopType::Yoyo plays forwards then backwards (the ease
// mirrored in time), so an even count ends where it started.
//
// Callbacks: OnStart (first move), OnUpdate (every frame it moves),
// OnStepComplete (each loop), OnComplete, then OnKill (whenever it ends:
// completed, killed, or killed with completion). A sequence's callbacks at a
// time fire when the timeline passes that time, forwards or backwards.
// Killing a shake puts the target back at rest.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/ease.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/pool_allocator.h"
#include "engine/core/world.h"

namespace sky {

class Transform;
class TweenSystem;
class Sequence;

enum class LoopType { Restart, Yoyo };
enum class TweenTime { Game, Real };
// How an Euler-angle end value is reached:
//   Fast           each angle the shortest way (350 -> 10 turns +20)
//   FastBeyond360  the full difference from the current angles (0 -> 720 is two turns)
//   LocalAxisAdd   the end value is added, about the object's own axes
//   WorldAxisAdd   the end value is added, about the world axes
enum class RotateMode { Fast, FastBeyond360, LocalAxisAdd, WorldAxisAdd };

// The key a target is known by: the address of the whole object, whichever
// base class it is seen through. Accepts an object, a pointer or a shared_ptr.
template <class T>
const void* TweenTargetKey(const T* p) {
  if constexpr (std::is_polymorphic_v<T>)
    return p ? dynamic_cast<const void*>(p) : nullptr;
  else
    return p;
}

namespace detail {
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
const auto* TargetPointer(const T& t) {
  if constexpr (std::is_pointer_v<T>)
    return static_cast<const std::remove_pointer_t<T>*>(t);
  else if constexpr (IsSharedPtr<T>::value)
    return static_cast<const typename T::element_type*>(t.get());
  else
    return &t;
}
}  // namespace detail

template <class T>
const void* AnyTargetKey(const T& t) {
  return TweenTargetKey(detail::TargetPointer(t));
}

namespace detail {

class SequenceCore;

// Cores come from the pooled blocks (pool_allocator.h): a tween made again and
// again, such as a pulse restarted every few seconds, reuses the same storage.
template <class C>
std::shared_ptr<C> MakeCore() {
  return std::allocate_shared<C>(PoolAllocator<C>{});
}

class TweenCore {
 public:
  virtual ~TweenCore() = default;

  // Settings
  float duration = 0;  // one loop; a sequence's is the end of its last item
  float delay = 0;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Unset;
  float easeParam = kEaseDefaultParam;
  std::function<float(float)> customEase;
  TweenTime time = TweenTime::Game;
  bool relative = false;
  bool snapping = false;
  const void* target = nullptr;
  std::shared_ptr<Life> link;  // set: inert once that object is gone
  TweenSystem* system = nullptr;  // the world's system that runs it
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  // State
  std::weak_ptr<TweenCore> parent;  // the sequence it is nested in
  bool nested = false;
  bool started = false;  // start values read
  bool playedOnce = false;
  bool renderedOnce = false;
  bool killed = false;
  bool completed = false;
  bool paused = false;
  bool isSequence = false;
  double delayElapsed = 0;
  double position = 0;  // time played, without the delay, loops included
  int completedLoops = 0;

  bool Linked() const { return !link || link->alive; }
  bool Active() const;
  double FullDuration() const {
    if (duration <= 0) return 0;
    return loops < 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(duration) * loops;
  }
  // Span inside a sequence: delay plus every loop (an endless one counts once).
  double SpanInSequence() const { return delay + static_cast<double>(duration) * (loops < 0 ? 1 : loops); }
  float Eased(float t) const;

  // Moves from position `from` to `to` (loops included).
  virtual void Render(double from, double to, bool inclusiveStart);
  // Back to the start values (a sequence restarting its loop).
  virtual void Rewind();
  virtual bool HasTarget(const void* key) const { return target == key; }
  // Put the target back where the tween found it, when that makes sense (shakes).
  virtual void OnKilledEarly() {}
  // Drops callbacks, accessors and children once the tween is over, so a
  // callback that holds its own handle does not keep the tween alive for ever.
  virtual void Release() {
    onStart = onUpdate = onStepComplete = onComplete = onKill = nullptr;
    customEase = nullptr;
  }

 protected:
  virtual void Startup() {}
  virtual void Apply(float eased) { (void)eased; }
  void RenderAt(double pos);
};

template <class V>
V TweenLerp(const V& a, const V& b, float t) {
  if constexpr (std::is_same_v<V, Color>) {
    return LerpColorUnclamped(a, b, t);
  } else if constexpr (std::is_integral_v<V>) {
    return static_cast<V>(std::lround(static_cast<double>(a) + (static_cast<double>(b) - a) * t));
  } else {
    return a + (b - a) * t;
  }
}

template <class V>
V TweenSnap(const V& v) {
  if constexpr (std::is_floating_point_v<V>) {
    return std::round(v);
  } else if constexpr (std::is_same_v<V, Color> || std::is_integral_v<V>) {
    return v;
  } else {
    return glm::round(v);
  }
}

template <class V>
class ValueCore : public TweenCore {
 public:
  std::function<V()> getter;
  std::function<void(V)> setter;
  V endInput{};
  V start{}, end{};
  // Angles in degrees: how `endInput` is reached (floats only).
  bool angle = false;
  RotateMode rotateMode = RotateMode::Fast;

  void Release() override {
    TweenCore::Release();
    getter = nullptr;
    setter = nullptr;
  }

 protected:
  void Startup() override {
    start = getter();
    if constexpr (std::is_same_v<V, float>) {
      if (angle) {
        if (relative || rotateMode == RotateMode::LocalAxisAdd || rotateMode == RotateMode::WorldAxisAdd)
          end = start + endInput;
        else if (rotateMode == RotateMode::Fast)
          end = start + DeltaAngle(start, endInput);
        else
          end = endInput;
        return;
      }
    }
    end = relative ? start + endInput : endInput;
  }
  void Apply(float e) override {
    V v = TweenLerp(start, end, e);
    setter(snapping ? TweenSnap(v) : v);
  }
};

// Offsets around the rest value, one per vibration, ending at rest.
std::vector<Vec3> MakeShakePoints(float duration, const Vec3& strength, int vibrato, float randomness, bool fadeOut);

template <class V>
class ShakeCore : public TweenCore {
 public:
  std::function<V()> getter;
  std::function<void(V)> setter;
  Vec3 strength{0};
  int vibrato = 10;
  float randomness = 90;
  bool fadeOut = true;
  V rest{};
  std::vector<Vec3> points;  // points[0] = 0 and points.back() = 0

  void OnKilledEarly() override {
    if (started && Linked() && setter) setter(rest);
  }
  void Release() override {
    TweenCore::Release();
    getter = nullptr;
    setter = nullptr;
  }

 protected:
  void Startup() override {
    rest = getter();
    points = MakeShakePoints(duration, strength, vibrato, randomness, fadeOut);
  }
  void Apply(float e) override {
    float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(points.size() - 1);
    std::size_t i = std::min(static_cast<std::size_t>(x), points.size() - 2);
    Vec3 off = points[i] + (points[i + 1] - points[i]) * (x - static_cast<float>(i));
    V v;
    if constexpr (std::is_same_v<V, Vec2>)
      v = rest + Vec2(off.x, off.y);
    else
      v = rest + off;
    setter(snapping ? TweenSnap(v) : v);
  }
};

class RotationCore : public TweenCore {
 public:
  Transform* transform = nullptr;
  bool local = false;
  RotateMode mode = RotateMode::Fast;
  Vec3 endInput{0};

 protected:
  void Startup() override;
  void Apply(float e) override;

 private:
  Vec3 startEuler_{0}, endEuler_{0};
  Quat startQ_ = QuatIdentity();
};

class SequenceCore : public TweenCore {
 public:
  struct Item {
    double at = 0;
    std::shared_ptr<TweenCore> tween;  // null for a callback
    std::function<void()> callback;
    // The tween's slot, fixed when added: [at + delay, at + span].
    double delay = 0, span = 0;
  };
  PoolVector<Item> items;  // sorted by `at`, insertion order among equals
  double lastInsert = 0;

  void Add(double at, std::shared_ptr<TweenCore> t, std::function<void()> cb);
  void Render(double from, double to, bool inclusiveStart) override;
  void Rewind() override;
  bool HasTarget(const void* key) const override;
  void Release() override;

 private:
  void RenderLocal(double from, double to, bool inclusiveStart);
  void RenderChild(const Item& item, double from, double to, bool forward, bool inclusive);
};

// Ends `c`: with `complete`, first jumps to the end and completes it.
void KillCore(TweenCore& c, bool complete);

}  // namespace detail

// Logged when a tween's loops are set once it has started moving (ignored then).
inline constexpr std::string_view kSetLoopsAfterStart =
    "Tween: SetLoops after the tween has started is ignored; set the loops right after making it.";

// A handle to a tween (or a sequence). Cheap to copy; an empty or finished
// handle is harmless to use. Setters return the handle for chaining and are
// meant to be called right after the tween is made.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  // Any value through a getter and a setter: float, double, int, Vec2, Vec3,
  // Vec4, Color. The owner's life ends the tween; the owner is also the target.
  template <class G, class S, class E>
  static Tween To(const Object& owner, G getter, S setter, const E& end, float duration);
  // A plain field of the owner: Tween::To(rect, &RectTransform::anchoredPosition, target, 2).
  template <class O, class V, class E>
    requires std::is_base_of_v<Object, O>
  static Tween To(O& owner, V O::*field, const E& end, float duration) {
    O* p = &owner;
    return To(owner, [p, field] { return p->*field; }, [p, field](V v) { p->*field = v; }, end, duration);
  }
  // An angle in degrees (a UI element's z rotation): Fast takes the shortest
  // way, FastBeyond360 the full difference, the Add modes add `end`.
  template <class G, class S>
  static Tween ToAngle(const Object& owner, G getter, S setter, float end, float duration,
                       RotateMode mode = RotateMode::Fast);
  // Calls `onValue` with a value going from `from` to `to`.
  static Tween Float(const Object& owner, float from, float to, float duration, std::function<void(float)> onValue);
  // Calls `callback` after `delay` seconds (owner's life ends it).
  static Tween DelayedCall(const Object& owner, float delay, std::function<void()> callback);

  // Transforms (the target is the Transform).
  static Tween Move(Transform& t, const Vec3& end, float duration, bool snapping = false);
  static Tween MoveX(Transform& t, float end, float duration);
  static Tween MoveY(Transform& t, float end, float duration);
  static Tween MoveZ(Transform& t, float end, float duration);
  static Tween LocalMove(Transform& t, const Vec3& end, float duration, bool snapping = false);
  static Tween LocalMoveX(Transform& t, float end, float duration);
  static Tween LocalMoveY(Transform& t, float end, float duration);
  static Tween LocalMoveZ(Transform& t, float end, float duration);
  static Tween Scale(Transform& t, const Vec3& end, float duration);
  static Tween Scale(Transform& t, float end, float duration);
  static Tween Rotate(Transform& t, const Vec3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
  static Tween LocalRotate(Transform& t, const Vec3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
  // Shakes the local position around where it is and ends exactly there.
  // `vibrato` swings per second; `randomness` 0..180 degrees of scatter in
  // each swing's direction; `fadeOut` shrinks the swings to nothing. The
  // strength is per axis (10, 0, 0 shakes along x only). Linear unless eased.
  static Tween ShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato = 10,
                             float randomness = 90, bool snapping = false, bool fadeOut = true);
  static Tween ShakePosition(Transform& t, float duration, float strength = 1, int vibrato = 10,
                             float randomness = 90, bool snapping = false, bool fadeOut = true) {
    return ShakePosition(t, duration, Vec3(strength), vibrato, randomness, snapping, fadeOut);
  }
  // The same shake for any Vec2 / Vec3 position (a UI element's anchored position).
  template <class G, class S>
  static Tween Shake(const Object& owner, G getter, S setter, float duration, const Vec3& strength,
                     int vibrato = 10, float randomness = 90, bool snapping = false, bool fadeOut = true);

  // Settings
  Tween& SetEase(Ease ease, float param = kEaseDefaultParam);
  Tween& SetEase(std::function<float(float)> ease);
  Tween& SetEase(const Curve& curve);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  Tween& SetRelative(bool relative = true);
  Tween& SetSnapping(bool snapping = true);
  Tween& SetTime(TweenTime time);
  Tween& SetRealTime(bool realTime = true) { return SetTime(realTime ? TweenTime::Real : TweenTime::Game); }
  // The key Kill/IsTweening find it by: an object, a pointer or a shared_ptr
  // (a material). An Object target also becomes the owner when there is none.
  template <class T>
  Tween& SetTarget(const T& target);
  Tween& SetLink(const Object& owner);

  Tween& OnStart(std::function<void()> f);
  Tween& OnUpdate(std::function<void()> f);
  Tween& OnStepComplete(std::function<void()> f);
  Tween& OnComplete(std::function<void()> f);
  Tween& OnKill(std::function<void()> f);

  // Control
  // Ends the tween; with `complete` it first jumps to its end and completes.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  void Pause();
  void Play();

  // State
  bool valid() const { return core_ != nullptr; }
  // Not yet finished, killed or inert (a nested tween: while its sequence is).
  bool active() const;
  bool playing() const;  // active and not paused
  bool completed() const { return core_ && core_->completed; }
  float elapsed() const;  // seconds played, delay excluded, loops included
  float duration(bool includeLoops = true) const;
  int completedLoops() const { return core_ ? core_->completedLoops : 0; }
  const void* target() const { return core_ ? core_->target : nullptr; }

  const std::shared_ptr<detail::TweenCore>& core() const { return core_; }
  bool operator==(const Tween& o) const { return core_ == o.core_; }

 protected:
  // Hands the tween to the world of `owner` (World::Current() without one).
  static void Register(const std::shared_ptr<detail::TweenCore>& c, const Object* owner);
  // Moves a tween that has not started to the world of `owner`.
  static void JoinWorldOf(const std::shared_ptr<detail::TweenCore>& c, const Object& owner);
  std::shared_ptr<detail::TweenCore> core_;
};

// A timeline of tweens, intervals and callbacks, itself a tween.
class Sequence : public Tween {
 public:
  Sequence() = default;
  static Sequence Create();

  // At the end of the timeline.
  Sequence& Append(const Tween& t);
  // At the same time as the last item appended, inserted or joined.
  Sequence& Join(const Tween& t);
  // At `at` seconds from the start.
  Sequence& Insert(float at, const Tween& t);
  // At the start, moving everything else later by its length.
  Sequence& Prepend(const Tween& t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> f);
  Sequence& InsertCallback(float at, std::function<void()> f);
  Sequence& JoinCallback(std::function<void()> f);

  // The Tween setters, returning the sequence.
  Sequence& SetEase(Ease e, float param = kEaseDefaultParam) { Tween::SetEase(e, param); return *this; }
  Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
  Sequence& SetDelay(float s) { Tween::SetDelay(s); return *this; }
  Sequence& SetTime(TweenTime t) { Tween::SetTime(t); return *this; }
  Sequence& SetRealTime(bool r = true) { Tween::SetRealTime(r); return *this; }
  template <class T>
  Sequence& SetTarget(const T& t) { Tween::SetTarget(t); return *this; }
  Sequence& SetLink(const Object& o) { Tween::SetLink(o); return *this; }
  Sequence& OnStart(std::function<void()> f) { Tween::OnStart(std::move(f)); return *this; }
  Sequence& OnUpdate(std::function<void()> f) { Tween::OnUpdate(std::move(f)); return *this; }
  Sequence& OnStepComplete(std::function<void()> f) { Tween::OnStepComplete(std::move(f)); return *this; }
  Sequence& OnComplete(std::function<void()> f) { Tween::OnComplete(std::move(f)); return *this; }
  Sequence& OnKill(std::function<void()> f) { Tween::OnKill(std::move(f)); return *this; }

 private:
  detail::SequenceCore* seq() const;
  bool Adopt(const Tween& t);
};

// The tweens of one world, advanced in FramePhase::AfterUpdate.
class TweenSystem : public WorldSystem {
 public:
  explicit TweenSystem(World& world) : world_(world) {}
  ~TweenSystem() override;
  void OnPhase(FramePhase phase) override;

  void Add(const std::shared_ptr<detail::TweenCore>& core);
  // Takes over a tween another world's system ran (it may have run here before).
  void Adopt(const std::shared_ptr<detail::TweenCore>& core);
  // Advances every tween by these steps (OnPhase does this with the world's clock).
  void Update(float gameDelta, float realDelta);
  int Kill(const void* target, bool complete);
  int KillAll(bool complete);
  bool IsTweening(const void* target, bool alsoCheckPlaying) const;
  int ActiveCount() const;
  void KillCore(detail::TweenCore& c, bool complete);

  // The ease of this world's tweens that set none (sequences excepted).
  Ease defaultEase = Ease::OutQuad;

 private:
  World& world_;
  std::vector<std::shared_ptr<detail::TweenCore>> roots_;
  bool updating_ = false;
};

// Static helpers. Kill, Complete and IsTweening find a target's tweens in
// whichever world runs them; KillAll, ActiveCount and the default ease act on
// World::Current()'s tweens.
class Tweens {
 public:
  // The ease of the current world's tweens that set none (sequences
  // excepted): out-quad unless changed.
  static Ease DefaultEase();
  static void SetDefaultEase(Ease ease);

  // Every tween whose target is `target` (or a sequence holding one), not
  // completed unless asked. Returns how many were killed.
  template <class T>
  static int Kill(const T& target, bool complete = false) { return KillKey(AnyTargetKey(target), complete); }
  template <class T>
  static int Complete(const T& target) { return KillKey(AnyTargetKey(target), true); }
  static int KillAll(bool complete = false);
  // Is a live tween (paused ones too unless alsoCheckPlaying) working on `target`?
  template <class T>
  static bool IsTweening(const T& target, bool alsoCheckPlaying = false) {
    return IsTweeningKey(AnyTargetKey(target), alsoCheckPlaying);
  }
  static int ActiveCount();

  static int KillKey(const void* key, bool complete);
  static bool IsTweeningKey(const void* key, bool alsoCheckPlaying);
};

// --- templates -------------------------------------------------------------

template <class G, class S, class E>
Tween Tween::To(const Object& owner, G getter, S setter, const E& end, float duration) {
  using V = std::decay_t<decltype(getter())>;
  auto c = detail::MakeCore<detail::ValueCore<V>>();
  c->getter = std::move(getter);
  c->setter = std::move(setter);
  c->endInput = static_cast<V>(end);
  c->duration = std::max(0.0f, duration);
  c->target = TweenTargetKey(&owner);
  c->link = owner.life();
  Register(c, &owner);
  return Tween(c);
}

template <class G, class S>
Tween Tween::ToAngle(const Object& owner, G getter, S setter, float end, float duration, RotateMode mode) {
  Tween t = To(owner, std::move(getter), std::move(setter), end, duration);
  auto* c = static_cast<detail::ValueCore<float>*>(t.core_.get());
  c->angle = true;
  c->rotateMode = mode;
  return t;
}

template <class G, class S>
Tween Tween::Shake(const Object& owner, G getter, S setter, float duration, const Vec3& strength, int vibrato,
                   float randomness, bool snapping, bool fadeOut) {
  using V = std::decay_t<decltype(getter())>;
  static_assert(std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3>, "shakes move a Vec2 or a Vec3");
  auto c = detail::MakeCore<detail::ShakeCore<V>>();
  c->getter = std::move(getter);
  c->setter = std::move(setter);
  c->duration = std::max(0.0f, duration);
  c->strength = strength;
  c->vibrato = vibrato;
  c->randomness = randomness;
  c->snapping = snapping;
  c->fadeOut = fadeOut;
  c->ease = Ease::Linear;
  c->target = TweenTargetKey(&owner);
  c->link = owner.life();
  Register(c, &owner);
  return Tween(c);
}

template <class T>
Tween& Tween::SetTarget(const T& target) {
  if (!core_) return *this;
  const auto* p = detail::TargetPointer(target);
  core_->target = TweenTargetKey(p);
  using P = std::remove_cv_t<std::remove_pointer_t<decltype(p)>>;
  if constexpr (std::is_base_of_v<Object, P>) {
    if (p && !core_->link) {
      core_->link = static_cast<const Object*>(p)->life();
      JoinWorldOf(core_, *p);
    }
  }
  return *this;
}

}  // namespace sky
