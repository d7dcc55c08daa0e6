#include "engine/core/routine.h"

#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace sky {
namespace {
RoutineScheduler* g_current = nullptr;

struct CurrentScope {
  RoutineScheduler* saved;
  explicit CurrentScope(RoutineScheduler* s) : saved(g_current) { g_current = s; }
  ~CurrentScope() { g_current = saved; }
};

detail::Wait& WaitOf(Routine::Handle h) { return h.promise().wait; }

std::int64_t CurrentFrame() { return g_current ? g_current->time().frameCount : 0; }
}  // namespace

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("Routine ended by an unknown exception");
  }
}

RoutineScheduler* RoutineScheduler::Current() { return g_current; }

void NextFrame::await_suspend(Routine::Handle h) const {
  WaitOf(h) = {detail::WaitKind::NextFrame, 0, {}, 0, CurrentFrame()};
}
void WaitForSeconds::await_suspend(Routine::Handle h) const {
  double now = g_current ? g_current->time().time : 0;
  WaitOf(h) = {detail::WaitKind::GameTime, now + seconds, {}, 0, CurrentFrame()};
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  double now = g_current ? g_current->time().unscaledTime : 0;
  WaitOf(h) = {detail::WaitKind::RealTime, now + seconds, {}, 0, CurrentFrame()};
}
void WaitUntil::await_suspend(Routine::Handle h) {
  WaitOf(h) = {detail::WaitKind::Until, 0, std::move(pred), 0, CurrentFrame()};
}
void WaitWhile::await_suspend(Routine::Handle h) {
  WaitOf(h) = {detail::WaitKind::While, 0, std::move(pred), 0, CurrentFrame()};
}
void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
  WaitOf(h) = {detail::WaitKind::EndOfFrame, 0, {}, 0, CurrentFrame()};
}
bool WaitForRoutine::await_ready() const noexcept { return !g_current || !g_current->IsRunning(handle); }
void WaitForRoutine::await_suspend(Routine::Handle h) const {
  WaitOf(h) = {detail::WaitKind::Routine, 0, {}, handle.id, CurrentFrame()};
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  RoutineScheduler* s = g_current;
  if (!s) return false;
  auto* pe = s->Find(parent.promise().id);
  const Component* owner = pe ? pe->owner : nullptr;
  RoutineHandle child_h = s->Start(const_cast<Component*>(owner), std::move(child));
  if (!s->IsRunning(child_h)) return false;  // finished in its first step: go on at once
  WaitOf(parent) = {detail::WaitKind::Routine, 0, {}, child_h.id, CurrentFrame()};
  return true;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e->h) e->h.destroy();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->h = routine.Release();
  e->h.promise().id = e->id;
  e->owner = owner;
  e->ownerLife = owner ? owner->life() : nullptr;
  e->owned = owner != nullptr;
  Entry* raw = e.get();
  byId_[raw->id] = raw;
  entries_.push_back(std::move(e));
  std::uint64_t id = raw->id;
  Resume(*raw);
  return {id};
}

RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}
const RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  const Entry* e = Find(h.id);
  return e && !e->stopped && e->h && !OwnerGone(*e);
}

std::size_t RoutineScheduler::count() const {
  std::size_t n = 0;
  for (auto& e : entries_)
    if (!e->stopped && e->h && !OwnerGone(*e)) ++n;
  return n;
}

void RoutineScheduler::Stop(RoutineHandle h) {
  if (Entry* e = Find(h.id)) {
    if (e->stopped) return;
    e->stopped = true;
    needCompact_ = true;
    Finish(e->id);
  }
}

void RoutineScheduler::StopAllOf(const Component* owner) {
  std::vector<std::uint64_t> ids;
  for (auto& e : entries_)
    if (!e->stopped && e->owned && e->owner == owner) ids.push_back(e->id);
  for (auto id : ids) Stop({id});
}

void RoutineScheduler::StopAll() {
  std::vector<std::uint64_t> ids;
  for (auto& e : entries_)
    if (!e->stopped) ids.push_back(e->id);
  for (auto id : ids) Stop({id});
}

void RoutineScheduler::Resume(Entry& e) {
  if (e.stopped || !e.h || OwnerGone(e)) return;
  CurrentScope scope(this);
  e.running = true;
  e.h.promise().wait = {};
  ++depth_;
  e.h.resume();
  --depth_;
  e.running = false;
  if (e.h.done()) {
    e.stopped = true;
    needCompact_ = true;
    Finish(e.id);
  }
}

// Wakes routines waiting for `id` to end, right away (as the waiting code expects).
void RoutineScheduler::Finish(std::uint64_t id) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& w = *entries_[i];
    if (!w.stopped && !w.running && w.h && !w.h.done() && w.h.promise().wait.kind == detail::WaitKind::Routine &&
        w.h.promise().wait.routine == id) {
      Resume(w);
    }
  }
  if (depth_ == 0) Compact();
}

bool RoutineScheduler::Ready(const Entry& e, bool endOfFrame) const {
  const detail::Wait& w = e.h.promise().wait;
  if (endOfFrame) return w.kind == detail::WaitKind::EndOfFrame && time_.frameCount >= w.frame;
  if (w.kind == detail::WaitKind::EndOfFrame || w.kind == detail::WaitKind::Routine) return false;
  if (time_.frameCount <= w.frame) return false;
  switch (w.kind) {
    case detail::WaitKind::None:
    case detail::WaitKind::NextFrame: return true;
    case detail::WaitKind::GameTime: return time_.time >= w.until - 1e-9;
    case detail::WaitKind::RealTime: return time_.unscaledTime >= w.until - 1e-9;
    case detail::WaitKind::Until: return !w.pred || w.pred();
    case detail::WaitKind::While: return !w.pred || !w.pred();
    default: return false;
  }
}

void RoutineScheduler::RunFramePass() {
  ++depth_;  // no compaction while iterating
  std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.stopped || e.running || !e.h) continue;
    if (OwnerGone(e)) {
      e.stopped = true;
      needCompact_ = true;
      continue;
    }
    if (Ready(e, false)) Resume(e);
  }
  --depth_;
  Compact();
}

void RoutineScheduler::RunEndOfFramePass() {
  ++depth_;
  std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.stopped || e.running || !e.h || OwnerGone(e)) continue;
    if (Ready(e, true)) Resume(e);
  }
  --depth_;
  Compact();
}

void RoutineScheduler::Compact() {
  if (!needCompact_ || depth_ > 0) return;
  needCompact_ = false;
  std::vector<std::unique_ptr<Entry>> keep;
  keep.reserve(entries_.size());
  for (auto& e : entries_) {
    bool dead = e->stopped || !e->h || OwnerGone(*e);
    if (dead && !e->running) {
      byId_.erase(e->id);
      if (e->h) e->h.destroy();
    } else {
      keep.push_back(std::move(e));
    }
  }
  entries_.swap(keep);
}

}  // namespace sky
