// The per-world tween system and the `Tweens` helpers that reach it.

#include <algorithm>
#include <climits>

#include "engine/core/tween_internal.h"

namespace sky {

using detail::kTimeEpsilon;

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
