#include "engine/core/tween.h"

#include <algorithm>
#include <climits>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"

namespace sky {

namespace {
// Frame steps are floats: a position within this of a loop's end counts as
// there, so a 0.7 s timeline ends on frame 42 at 1/60 s whatever the rounding.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

namespace detail {

namespace {

template <class F>
void Call(const F& f) {
  if (f) {
    F copy = f;  // the callback may replace itself
    copy();
  }
}

bool Gone(const TweenCore& c) { return c.killed || !c.Linked(); }

}  // namespace

bool TweenCore::Active() const {
  if (killed || completed || !Linked()) return false;
  if (nested) {
    auto p = parent.lock();
    return p && p->Active();
  }
  return true;
}

float TweenCore::Eased(float t) const {
  if (customEase) return customEase(t);
  Ease e = ease;
  if (e == Ease::Unset) e = isSequence ? Ease::Linear : Tweens::defaultEase;
  return EaseValue(e, t, easeParam);
}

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
    double l = std::floor((pos + kTimeEpsilon) / d);
    loop = l > INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(l);
    double local = std::max(0.0, pos - loop * d);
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
  if (started && !Gone(*this)) RenderAt(0);
}

std::vector<Vec3> MakeShakePoints(float duration, const Vec3& strength, int vibrato, float randomness, bool fadeOut) {
  int swings = std::max(2, static_cast<int>(std::lround(std::max(0, vibrato) * std::max(0.0f, duration))));
  swings = std::min(swings, 10000);
  randomness = std::clamp(randomness, 0.0f, 180.0f);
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
    case RotateMode::FastBeyond360: endEuler_ = relative ? startEuler_ + endInput : endInput; break;
    case RotateMode::LocalAxisAdd:
    case RotateMode::WorldAxisAdd: break;
  }
}

void RotationCore::Apply(float e) {
  Quat q;
  switch (mode) {
    case RotateMode::LocalAxisAdd: q = startQ_ * Euler(endInput * e); break;
    case RotateMode::WorldAxisAdd: q = Euler(endInput * e) * startQ_; break;
    default: q = Euler(startEuler_ + (endEuler_ - startEuler_) * e); break;
  }
  if (local)
    transform->SetLocalRotation(q);
  else
    transform->SetRotation(q);
}

// Sequences ------------------------------------------------------------------

void SequenceCore::Add(double at, std::shared_ptr<TweenCore> t, std::function<void()> cb) {
  at = std::max(0.0, at);
  double span = t ? t->SpanInSequence() : 0;
  double delayIn = t ? t->delay : 0;
  auto it = std::upper_bound(items.begin(), items.end(), at, [](double x, const Item& i) { return x < i.at; });
  items.insert(it, Item{at, std::move(t), std::move(cb), delayIn, span});
  duration = static_cast<float>(std::max<double>(duration, at + span));
  lastInsert = at;
}

bool SequenceCore::HasTarget(const void* key) const {
  if (target == key) return true;
  for (const Item& i : items)
    if (i.tween && !Gone(*i.tween) && i.tween->HasTarget(key)) return true;
  return false;
}

void SequenceCore::Release() {
  TweenCore::Release();
  auto children = std::move(items);
  items.clear();
  for (Item& i : children)
    if (i.tween) i.tween->Release();
}

void SequenceCore::Rewind() {
  for (std::size_t i = items.size(); i-- > 0;) {
    TweenCore* c = items[i].tween.get();
    if (c && c->started && !Gone(*c)) c->Rewind();
  }
  renderedOnce = false;
}

void SequenceCore::Render(double from, double to, bool inclusiveStart) {
  if (!Linked()) return;
  started = true;
  if (duration <= 0) {
    if (!renderedOnce || inclusiveStart) RenderLocal(0, 0, true);
    renderedOnce = true;
    return;
  }
  const double d = duration;
  const int loopCount = loops < 0 ? INT_MAX : std::max(1, loops);
  auto loopOf = [&](double p) {
    double l = std::floor((p + kTimeEpsilon) / d);
    if (l < 0) l = 0;
    if (l >= loopCount - 1.0) return loopCount - 1;
    return static_cast<int>(l);
  };
  const int first = loopOf(from), last = loopOf(to);
  auto map = [&](double local) {
    if (ease == Ease::Linear || (ease == Ease::Unset && !customEase)) return local;
    return d * static_cast<double>(Eased(static_cast<float>(local / d)));
  };
  for (int l = first; l <= last; ++l) {
    double a = l == first ? from - l * d : 0;
    double b = l == last ? to - l * d : d;
    a = std::clamp(a, 0.0, d);
    b = std::clamp(b, 0.0, d);
    const bool back = loopType == LoopType::Yoyo && (l % 2) == 1;
    bool inclusive = (inclusiveStart || !renderedOnce) && l == first && a == 0;
    if (l != first && loopType == LoopType::Restart) {
      Rewind();
      inclusive = true;
    }
    double la = back ? d - a : a, lb = back ? d - b : b;
    RenderLocal(map(la), map(lb), inclusive);
    renderedOnce = true;
    if (Gone(*this)) return;
  }
}

void SequenceCore::RenderLocal(double from, double to, bool inclusive) {
  const bool forward = to >= from;
  if (forward) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!items[i].tween) {
        // Shifted by the tolerance on both sides: due a hair early, never twice.
        double at = items[i].at - kTimeEpsilon;
        if ((at > from || (inclusive && at <= from)) && at <= to) {
          Call(items[i].callback);
          if (Gone(*this)) return;
        }
        continue;
      }
      // Items never change once a sequence plays, and it holds its children.
      RenderChild(items[i], from, to, true, inclusive);
      if (Gone(*this)) return;
    }
  } else {
    for (std::size_t i = items.size(); i-- > 0;) {
      if (!items[i].tween) {
        double at = items[i].at + kTimeEpsilon;  // going back the other way
        if (at < from && at >= to) {
          Call(items[i].callback);
          if (Gone(*this)) return;
        }
        continue;
      }
      // Items never change once a sequence plays, and it holds its children.
      RenderChild(items[i], from, to, false, false);
      if (Gone(*this)) return;
    }
  }
}

void SequenceCore::RenderChild(const Item& item, double from, double to, bool forward, bool inclusive) {
  // The window test first: children outside it are not even looked at.
  const double s = item.at + item.delay;
  const double full = item.span - item.delay;
  const double e = s + full;
  if (forward) {
    if (to < s || e < from) return;
  } else {
    if (from < s || e < to) return;
  }
  TweenCore& c = *item.tween;
  if (Gone(c)) return;
  const double cf = std::clamp(from - s, 0.0, full), ct = std::clamp(to - s, 0.0, full);
  const bool firstTime = !c.renderedOnce;
  if (!c.playedOnce) {
    c.playedOnce = true;
    Call(c.onStart);
    if (Gone(c) || Gone(*this)) return;
  }
  // A child with loops plays them inside its span (an endless one plays once).
  const int savedLoops = c.loops;
  if (c.loops < 0) c.loops = 1;
  c.Render(cf, ct, firstTime || (inclusive && cf == 0));
  c.loops = savedLoops;
  c.renderedOnce = true;
  c.position = ct;
  if (c.onUpdate) c.onUpdate();
  if (forward && ct >= full && (cf < full || firstTime)) Call(c.onComplete);
}

// Ending ---------------------------------------------------------------------

void KillCore(TweenCore& c, bool complete) {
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

}  // namespace detail

// Tween handle -------------------------------------------------------------------

void Tween::Register(const std::shared_ptr<detail::TweenCore>& c) {
  World* w = World::Current();
  if (!w) {
    Log::Warning("Tween: no world exists; the tween will not run.");
    c->killed = true;
    return;
  }
  w->System<TweenSystem>().Add(c);
}

Tween Tween::Float(const Object& owner, float from, float to, float duration, std::function<void(float)> onValue) {
  return To(owner, [from] { return from; }, std::move(onValue), to, duration);
}

Tween Tween::DelayedCall(const Object& owner, float delay, std::function<void()> callback) {
  auto c = std::make_shared<detail::TweenCore>();
  c->duration = std::max(0.0f, delay);
  c->ease = Ease::Linear;
  c->onComplete = std::move(callback);
  c->target = TweenTargetKey(&owner);
  c->link = owner.life();
  Register(c);
  return Tween(c);
}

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
Tween MakeRotation(Transform& t, const Vec3& endEuler, float duration, RotateMode mode, bool local) {
  auto c = std::make_shared<detail::RotationCore>();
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
  Register(h.core_);
  return h;
}

Tween Tween::LocalRotate(Transform& t, const Vec3& endEuler, float duration, RotateMode mode) {
  Tween h = MakeRotation(t, endEuler, duration, mode, true);
  Register(h.core_);
  return h;
}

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
    core_->customEase = nullptr;
  }
  return *this;
}

Tween& Tween::SetEase(std::function<float(float)> ease) {
  if (core_) core_->customEase = std::move(ease);
  return *this;
}

Tween& Tween::SetEase(const Curve& curve) {
  return SetEase([curve](float t) { return curve.Evaluate(t); });
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (core_ && !core_->started) {
    core_->loops = loops < 0 ? -1 : std::max(1, loops);
    core_->loopType = type;
  }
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

Tween& Tween::SetLink(const Object& owner) {
  if (core_) core_->link = owner.life();
  return *this;
}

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
float Tween::duration(bool includeLoops) const {
  if (!core_) return 0;
  return includeLoops ? static_cast<float>(core_->FullDuration()) : core_->duration;
}

// Sequence --------------------------------------------------------------------

Sequence Sequence::Create() {
  auto c = std::make_shared<detail::SequenceCore>();
  c->isSequence = true;
  Sequence s;
  s.core_ = c;
  Register(s.core_);
  return s;
}

detail::SequenceCore* Sequence::seq() const { return static_cast<detail::SequenceCore*>(core_.get()); }

bool Sequence::Adopt(const Tween& t) {
  detail::SequenceCore* s = seq();
  const auto& c = t.core();
  if (!s || !c || c == core_ || c->nested || c->killed) return false;
  if (s->started) {
    Log::Warning("Sequence: cannot add to a sequence that has already started.");
    return false;
  }
  c->nested = true;
  c->parent = core_;
  if (!s->link && c->link) s->link = c->link;
  return true;
}

Sequence& Sequence::Append(const Tween& t) {
  if (Adopt(t)) seq()->Add(seq()->duration, t.core(), nullptr);
  return *this;
}

Sequence& Sequence::Join(const Tween& t) {
  if (Adopt(t)) seq()->Add(seq()->lastInsert, t.core(), nullptr);
  return *this;
}

Sequence& Sequence::Insert(float at, const Tween& t) {
  if (Adopt(t)) seq()->Add(at, t.core(), nullptr);
  return *this;
}

Sequence& Sequence::Prepend(const Tween& t) {
  if (!Adopt(t)) return *this;
  double span = t.core()->SpanInSequence();
  for (auto& i : seq()->items) i.at += span;
  seq()->duration = static_cast<float>(seq()->duration + span);
  seq()->Add(0, t.core(), nullptr);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = seq(); s && !s->started) {
    s->lastInsert = s->duration;
    s->duration += std::max(0.0f, seconds);
  }
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = seq(); s && !s->started) {
    seconds = std::max(0.0f, seconds);
    for (auto& i : s->items) i.at += seconds;
    s->duration += seconds;
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> f) {
  if (auto* s = seq(); s && !s->started) s->Add(s->duration, nullptr, std::move(f));
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> f) {
  if (auto* s = seq(); s && !s->started) s->Add(at, nullptr, std::move(f));
  return *this;
}

Sequence& Sequence::JoinCallback(std::function<void()> f) {
  if (auto* s = seq(); s && !s->started) s->Add(s->lastInsert, nullptr, std::move(f));
  return *this;
}

// The system --------------------------------------------------------------------

TweenSystem::~TweenSystem() {
  // The world is going away with its objects: end every tween without callbacks.
  for (auto& c : roots_) {
    c->killed = true;
    c->Release();
  }
}

void TweenSystem::OnPhase(FramePhase phase) {
  if (phase == FramePhase::AfterUpdate) Update(world_.time().deltaTime, world_.time().unscaledDeltaTime);
}

void TweenSystem::Add(const std::shared_ptr<detail::TweenCore>& core) { roots_.push_back(core); }

void TweenSystem::Update(float gameDelta, float realDelta) {
  using detail::Call;
  const std::size_t n = roots_.size();  // tweens made during this pass start next time
  for (std::size_t i = 0; i < n; ++i) {
    // The owners' life flags live apart from the tweens: fetch a few ahead.
    if (i + 4 < n) {
      if (const auto& l = roots_[i + 4]->link) __builtin_prefetch(l.get());
    }
    detail::TweenCore& c = *roots_[i];
    if (c.killed || c.completed || c.nested) continue;
    if (!c.Linked()) {
      c.killed = true;
      continue;
    }
    if (c.paused) continue;
    double d = c.time == TweenTime::Real ? realDelta : gameDelta;
    if (c.delayElapsed < c.delay) {
      c.delayElapsed += d;
      if (c.delayElapsed < c.delay) continue;
      d = c.delayElapsed - c.delay;
      c.delayElapsed = c.delay;
    }
    if (!c.playedOnce) {
      c.playedOnce = true;
      Call(c.onStart);
      if (detail::Gone(c)) continue;
    }
    const double full = c.FullDuration();
    double next = std::min(c.position + d, full);
    if (full - next <= kTimeEpsilon) next = full;
    const double prev = c.position;
    c.position = next;
    c.Render(prev, next, !c.renderedOnce);
    c.renderedOnce = true;
    if (detail::Gone(c)) continue;
    int done;
    if (next >= full)
      done = c.loops < 0 ? INT_MAX : c.loops;
    else
      done = static_cast<int>(std::min(std::floor((next + kTimeEpsilon) / c.duration), static_cast<double>(INT_MAX)));
    bool gone = false;
    while (c.completedLoops < done && !gone) {
      ++c.completedLoops;
      Call(c.onStepComplete);
      gone = detail::Gone(c);
    }
    if (gone) continue;
    if (c.onUpdate) {
      c.onUpdate();
      if (detail::Gone(c)) continue;
    }
    if (next >= full) {
      c.completed = true;
      Call(c.onComplete);
      if (!c.killed) {
        c.killed = true;
        Call(c.onKill);
      }
    }
  }
  std::erase_if(roots_, [](const std::shared_ptr<detail::TweenCore>& c) {
    if (c->nested) return true;  // its sequence drives it now
    if (!c->killed && !c->completed) return false;
    c->Release();
    return true;
  });
}

int TweenSystem::Kill(const void* target, bool complete) {
  std::vector<std::shared_ptr<detail::TweenCore>> hit;
  for (auto& c : roots_)
    if (!c->nested && c->Active() && c->HasTarget(target)) hit.push_back(c);
  for (auto& c : hit) detail::KillCore(*c, complete);
  return static_cast<int>(hit.size());
}

int TweenSystem::KillAll(bool complete) {
  std::vector<std::shared_ptr<detail::TweenCore>> hit;
  for (auto& c : roots_)
    if (!c->nested && c->Active()) hit.push_back(c);
  for (auto& c : hit) detail::KillCore(*c, complete);
  return static_cast<int>(hit.size());
}

bool TweenSystem::IsTweening(const void* target, bool alsoCheckPlaying) const {
  for (auto& c : roots_)
    if (!c->nested && c->Active() && (!alsoCheckPlaying || !c->paused) && c->HasTarget(target)) return true;
  return false;
}

int TweenSystem::ActiveCount() const {
  int n = 0;
  for (auto& c : roots_)
    if (!c->nested && c->Active()) ++n;
  return n;
}

void TweenSystem::KillCore(detail::TweenCore& c, bool complete) { detail::KillCore(c, complete); }

// Static helpers ----------------------------------------------------------------

namespace {
TweenSystem* CurrentSystem() {
  World* w = World::Current();
  return w ? w->FindSystem<TweenSystem>() : nullptr;
}
}  // namespace

int Tweens::KillKey(const void* key, bool complete) {
  TweenSystem* s = CurrentSystem();
  return s && key ? s->Kill(key, complete) : 0;
}

bool Tweens::IsTweeningKey(const void* key, bool alsoCheckPlaying) {
  TweenSystem* s = CurrentSystem();
  return s && key && s->IsTweening(key, alsoCheckPlaying);
}

int Tweens::KillAll(bool complete) {
  TweenSystem* s = CurrentSystem();
  return s ? s->KillAll(complete) : 0;
}

int Tweens::ActiveCount() {
  TweenSystem* s = CurrentSystem();
  return s ? s->ActiveCount() : 0;
}

}  // namespace sky
