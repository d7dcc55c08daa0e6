// The per-world tween system and the `Tweens` helpers that reach it.

#include <algorithm>
#include <climits>

#include "engine/core/tween_internal.h"

namespace sky {

using detail::Call;
using detail::kTimeEpsilon;

// The system --------------------------------------------------------------------

TweenSystem::~TweenSystem() {
  // The world is going away with its objects: end every tween without callbacks.
  for (auto& c : roots_) {
    if (c->system != this) continue;  // moved to another world
    c->killed = true;
    c->Release();
    c->system = nullptr;
  }
}

void TweenSystem::OnPhase(FramePhase phase) {
  if (phase == FramePhase::AfterUpdate) Update(world_.time().deltaTime, world_.time().unscaledDeltaTime);
}

void TweenSystem::Add(const std::shared_ptr<detail::TweenCore>& core) {
  core->system = this;
  roots_.push_back(core);
}

void TweenSystem::Adopt(const std::shared_ptr<detail::TweenCore>& core) {
  core->system = this;
  if (std::find(roots_.begin(), roots_.end(), core) == roots_.end()) roots_.push_back(core);
}

void TweenSystem::Update(float gameDelta, float realDelta) {
  const std::size_t n = roots_.size();  // tweens made during this pass start next time
  for (std::size_t i = 0; i < n; ++i) {
    // The owners' life flags live apart from the tweens: fetch a few ahead.
    if (i + 4 < n) {
      if (const auto& l = roots_[i + 4]->link) __builtin_prefetch(l.get());
    }
    detail::TweenCore& c = *roots_[i];
    if (c.killed || c.completed || c.nested || c.system != this) continue;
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
    Call(c.onUpdate);
    if (detail::Gone(c)) continue;
    if (next >= full) {
      c.completed = true;
      Call(c.onComplete);
      if (!c.killed) {
        c.killed = true;
        Call(c.onKill);
      }
    }
  }
  std::erase_if(roots_, [this](const std::shared_ptr<detail::TweenCore>& c) {
    if (c->nested) return true;       // its sequence drives it now
    if (c->system != this) return true;  // another world runs it now
    if (!c->killed && !c->completed) return false;
    c->Release();
    return true;
  });
}

// The tweens to end are listed first (their callbacks may make or end
// others); the list's storage is pooled, so a kill takes nothing from the heap.
int TweenSystem::Kill(const void* target, bool complete) {
  PoolVector<std::shared_ptr<detail::TweenCore>> hit;
  for (auto& c : roots_)
    if (!c->nested && c->system == this && c->Active() && c->HasTarget(target)) hit.push_back(c);
  for (auto& c : hit) detail::KillCore(*c, complete);
  return static_cast<int>(hit.size());
}

int TweenSystem::KillAll(bool complete) {
  PoolVector<std::shared_ptr<detail::TweenCore>> hit;
  for (auto& c : roots_)
    if (!c->nested && c->system == this && c->Active()) hit.push_back(c);
  for (auto& c : hit) detail::KillCore(*c, complete);
  return static_cast<int>(hit.size());
}

bool TweenSystem::IsTweening(const void* target, bool alsoCheckPlaying) const {
  for (auto& c : roots_)
    if (!c->nested && c->system == this && c->Active() && (!alsoCheckPlaying || !c->paused) && c->HasTarget(target)) return true;
  return false;
}

int TweenSystem::ActiveCount() const {
  int n = 0;
  for (auto& c : roots_)
    if (!c->nested && c->system == this && c->Active()) ++n;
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

// A target lives in one world: its tweens are found in whichever world runs them.
int Tweens::KillKey(const void* key, bool complete) {
  if (!key) return 0;
  int n = 0;
  const PoolVector<World*> worlds(World::Live().begin(), World::Live().end());  // a callback may make or end a world
  for (World* w : worlds)
    if (TweenSystem* s = w->FindSystem<TweenSystem>()) n += s->Kill(key, complete);
  return n;
}

bool Tweens::IsTweeningKey(const void* key, bool alsoCheckPlaying) {
  if (!key) return false;
  for (World* w : World::Live())
    if (TweenSystem* s = w->FindSystem<TweenSystem>(); s && s->IsTweening(key, alsoCheckPlaying)) return true;
  return false;
}

int Tweens::KillAll(bool complete) {
  TweenSystem* s = CurrentSystem();
  return s ? s->KillAll(complete) : 0;
}

int Tweens::ActiveCount() {
  TweenSystem* s = CurrentSystem();
  return s ? s->ActiveCount() : 0;
}

Ease Tweens::DefaultEase() {
  TweenSystem* s = CurrentSystem();
  return s ? s->defaultEase : Ease::OutQuad;
}

void Tweens::SetDefaultEase(Ease ease) {
  if (World* w = World::Current()) w->System<TweenSystem>().defaultEase = ease;
}

}  // namespace sky
