/*
 * Runs coroutines step by step from one table. Start adds a routine and runs its first step; when
 * it awaits, the awaiter writes a Wait into the promise, and a frame pass, an end-of-frame pass or
 * Finish resumes it once that is met. During a step g_current names the scheduler, which is where
 * awaiters read the clock. Steps can nest, so depth_ counts the work in progress, and Compact
 * drops ended entries only at depth zero, which keeps table indices valid until then.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace sky {
namespace {
RoutineScheduler* g_current = nullptr;

// Restores the previous scheduler rather than null, because a step can start or wake another
// routine and then go on with its own awaits.
struct CurrentScope {
  RoutineScheduler* saved;
  explicit CurrentScope(RoutineScheduler* s) : saved(g_current) { g_current = s; }
  ~CurrentScope() { g_current = saved; }
};

detail::Wait& WaitOf(Routine::Handle h) { return h.promise().wait; }

std::int64_t CurrentFrame() { return g_current ? g_current->time().frameCount : 0; }
}  // namespace

// Swallowing the exception lets the coroutine reach its final suspend point, so Resume sees it as
// done and wakes its waiters as after a normal end.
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
  // The deadline is fixed when the wait begins: 2 seconds from time 10 gives 12.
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
// A routine that has already ended must not be waited for, since its Finish has run and nothing
// would wake the waiter.
bool WaitForRoutine::await_ready() const noexcept { return !g_current || !g_current->IsRunning(handle); }
void WaitForRoutine::await_suspend(Routine::Handle h) const {
  WaitOf(h) = {detail::WaitKind::Routine, 0, {}, handle.id, CurrentFrame()};
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  RoutineScheduler* s = g_current;
  if (!s) return false;
  auto* pe = s->Find(parent.promise().id);
  // Read before Start, which may grow the table and leave pe dangling. The child gets the parent's
  // owner.
  const Component* owner = pe ? pe->owner : nullptr;
  RoutineHandle child_h = s->Start(const_cast<Component*>(owner), std::move(child));
  if (!s->IsRunning(child_h)) return false;  // finished in its first step: go on at once
  WaitOf(parent) = {detail::WaitKind::Routine, 0, {}, child_h.id, CurrentFrame()};
  return true;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e.h) e.h.destroy();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  // Ids only grow and entries are appended, so the table stays sorted by id, as the binary search
  // in Find needs.
  const std::uint64_t id = nextId_++;
  Routine::Handle h = routine.Release();
  h.promise().id = id;
  entries_.push_back(Entry{id, h, owner, owner ? owner->life() : nullptr, owner != nullptr});
  // The first step may run to the end, so the returned handle can already name an ended routine.
  Resume(entries_.size() - 1);
  return {id};
}

RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) {
  return const_cast<Entry*>(std::as_const(*this).Find(id));
}
const RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& e, std::uint64_t wanted) { return e.id < wanted; });
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  const Entry* e = Find(h.id);
  return e && !e->stopped && e->h && !OwnerGone(*e);
}

std::size_t RoutineScheduler::count() const {
  std::size_t n = 0;
  for (auto& e : entries_)
    if (!e.stopped && e.h && !OwnerGone(e)) ++n;
  return n;
}

// Only marks the entry and wakes its waiters. The frame is destroyed later by Compact, so a
// routine can stop itself from within its own step.
void RoutineScheduler::Stop(RoutineHandle h) {
  Entry* e = Find(h.id);
  if (!e || e->stopped) return;
  e->stopped = true;
  needCompact_ = true;
  Finish(h.id);
}

// Only the routines that exist when the call begins: one started meanwhile by
// a woken waiter goes on.
void RoutineScheduler::StopAllOf(const Component* owner) {
  // Holds off compaction, so Stop can wake other routines without shifting the entries under the
  // loop.
  ++depth_;
  for (std::size_t i = 0, n = entries_.size(); i < n; ++i) {
    const Entry& e = entries_[i];
    if (!e.stopped && e.owned && e.owner == owner) Stop({e.id});
  }
  --depth_;
  Compact();
}

void RoutineScheduler::StopAll() {
  ++depth_;
  for (std::size_t i = 0, n = entries_.size(); i < n; ++i)
    if (!entries_[i].stopped) Stop({entries_[i].id});
  --depth_;
  Compact();
}

void RoutineScheduler::Resume(std::size_t index) {
  Routine::Handle h;
  {
    Entry& e = entries_[index];
    if (e.stopped || !e.h || OwnerGone(e)) return;
    // Keeps nested passes and Finish from resuming a coroutine that is already on the stack.
    e.running = true;
    e.h.promise().wait = {};
    // Copied out because the step may start routines and so reallocate the table.
    h = e.h;
  }
  CurrentScope scope(this);
  ++depth_;
  h.resume();
  --depth_;
  Entry& e = entries_[index];  // the table may have moved meanwhile
  e.running = false;
  if (e.h.done()) {
    // Marked before Finish, so a woken waiter that asks about this routine is told it has ended.
    e.stopped = true;
    needCompact_ = true;
    Finish(e.id);
  }
}

// Wakes routines waiting for `id` to end, right away (as the waiting code expects).
void RoutineScheduler::Finish(std::uint64_t id) {
  ++depth_;
  // The size is read afresh each time, so entries added by woken routines are checked too. Wakes
  // chain: if A waits for B and B for C, the end of C resumes B, and if B then ends, A resumes
  // within the same call.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& w = entries_[i];
    if (!w.stopped && !w.running && w.h && !w.h.done() && w.h.promise().wait.kind == detail::WaitKind::Routine &&
        w.h.promise().wait.routine == id) {
      Resume(i);
    }
  }
  --depth_;
  Compact();
}

bool RoutineScheduler::Ready(const Entry& e, bool endOfFrame) const {
  const detail::Wait& w = e.h.promise().wait;
  // An end-of-frame wait may end in the frame it began, while the other polled waits need a later
  // one. Begun in frame 7, NextFrame is ready from frame 8, but EndOfFrame already at the end of
  // 7.
  if (endOfFrame) return w.kind == detail::WaitKind::EndOfFrame && time_.frameCount >= w.frame;
  // Waits on a routine are never polled; Finish wakes them.
  if (w.kind == detail::WaitKind::EndOfFrame || w.kind == detail::WaitKind::Routine) return false;
  if (time_.frameCount <= w.frame) return false;
  switch (w.kind) {
    case detail::WaitKind::None:
    case detail::WaitKind::NextFrame: return true;
    // The slack accepts a clock that rounding left just short: 11.9999999999 passes for a deadline
    // of 12.
    case detail::WaitKind::GameTime: return time_.time >= w.until - 1e-9;
    case detail::WaitKind::RealTime: return time_.unscaledTime >= w.until - 1e-9;
    // An empty predicate counts as met, here and for While, so the routine goes on instead of
    // hanging.
    case detail::WaitKind::Until: return !w.pred || w.pred();
    case detail::WaitKind::While: return !w.pred || !w.pred();
    default: return false;
  }
}

void RoutineScheduler::RunFramePass() {
  ++depth_;  // no compaction while iterating
  // n is taken once, so routines started during the pass wait for a later one.
  for (std::size_t i = 0, n = entries_.size(); i < n && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.stopped || e.running || !e.h) continue;
    if (OwnerGone(e)) {
      e.stopped = true;
      needCompact_ = true;
      continue;
    }
    if (Ready(e, false)) Resume(i);
  }
  --depth_;
  Compact();
}

void RoutineScheduler::RunEndOfFramePass() {
  ++depth_;
  for (std::size_t i = 0, n = entries_.size(); i < n && i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.stopped || e.running || !e.h || OwnerGone(e)) continue;
    if (Ready(e, true)) Resume(i);
  }
  --depth_;
  Compact();
}

// Removes ended routines in place (the order and the capacity stay), then
// destroys their frames: a frame's locals may stop or start routines as they go.
void RoutineScheduler::Compact() {
  // Repeats because destroying a frame may stop further routines and set needCompact_ again.
  while (needCompact_ && depth_ == 0) {
    needCompact_ = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if ((e.stopped || !e.h || OwnerGone(e)) && !e.running) {
        if (e.h) ended_.push_back(e.h);
        continue;
      }
      // With entry 1 of 0 to 3 ended, entries 2 and 3 move to 1 and 2, still in id order for Find.
      if (kept != i) entries_[kept] = std::move(e);
      ++kept;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
    // Raised so that a Compact reached from a frame's destructors returns at once and leaves
    // ended_ alone during this loop.
    ++depth_;
    for (std::size_t i = 0; i < ended_.size(); ++i) ended_[i].destroy();
    --depth_;
    ended_.clear();
  }
}

}  // namespace sky
