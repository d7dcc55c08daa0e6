#pragma once
// Timed routines as C++20 coroutines.
//
//   sky::Routine Blink(Light& l) {
//     for (;;) { l.Toggle(); co_await sky::WaitForSeconds(0.5f); }
//   }
//   StartCoroutine(Blink(light));
//
// The first step runs synchronously inside StartCoroutine. Every wait lasts at
// least until the next frame (a 0-second wait still yields one frame). Waits:
// NextFrame, WaitForSeconds (game time), WaitForSecondsRealtime, WaitUntil,
// WaitWhile, WaitForEndOfFrame, another routine's handle, or a child routine
// (`co_await Child()` starts it at once and resumes when it ends).
//
// Routines run in the order they were started. Neither a routine's frame nor
// its place in the scheduler comes from the heap once the game has warmed up:
// frames are reused per size (routine_frames.h) and the scheduler's table keeps
// its capacity, so routines started again and again allocate nothing.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine_frames.h"
#include "engine/core/time.h"

namespace sky {

class Component;
class RoutineScheduler;

struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, While, Routine, EndOfFrame };
struct Wait {
  WaitKind kind = WaitKind::None;
  double until = 0;
  std::function<bool()> pred;
  std::uint64_t routine = 0;
  std::int64_t frame = 0;  // the frame in which the wait began
};
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    detail::Wait wait;
    std::uint64_t id = 0;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(h_); }

  // `co_await Child()`: starts the child on the same owner and waits for its end.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  Handle h_;
};

struct Routine::ChildAwaiter {
  Routine child;
  bool await_ready() const noexcept { return !child.valid(); }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

// Awaitables ---------------------------------------------------------------
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> pred;
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
struct WaitWhile {
  std::function<bool()> pred;
  explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
// `co_await handle` waits until that routine has ended (at once if it has).
struct WaitForRoutine {
  RoutineHandle handle;
  bool await_ready() const noexcept;
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitForRoutine operator co_await(RoutineHandle h) { return WaitForRoutine{h}; }

// Runs every routine of one world. Owned by the World.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const TimeState& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Starts a routine owned by `owner` (null: owned by nobody, stopped only by
  // handle or StopAll). Runs its first step before returning.
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle h);
  void StopAllOf(const Component* owner);
  void StopAll();
  bool IsRunning(RoutineHandle h) const;
  std::size_t count() const;

  // Frame passes: ordinary waits after the frame's updates; end-of-frame waits last.
  void RunFramePass();
  void RunEndOfFramePass();

  static RoutineScheduler* Current();  // the scheduler resuming a routine right now
  const TimeState& time() const { return time_; }

 private:
  friend struct Routine::ChildAwaiter;
  struct Entry {
    std::uint64_t id;
    Routine::Handle h;
    const Component* owner;
    std::shared_ptr<detail::Life> ownerLife;
    bool owned;
    bool running = false;
    bool stopped = false;
  };
  bool OwnerGone(const Entry& e) const { return e.owned && !(e.ownerLife && e.ownerLife->alive); }
  bool Ready(const Entry& e, bool endOfFrame) const;
  // Entries are addressed by index while a routine runs: starting another one
  // may move the table, and nothing is removed from it while depth_ > 0.
  void Resume(std::size_t index);
  void Finish(std::uint64_t id);
  void Compact();
  Entry* Find(std::uint64_t id);
  const Entry* Find(std::uint64_t id) const;

  const TimeState& time_;
  std::vector<Entry> entries_;  // in start order, so ids ascend (found by binary search)
  std::vector<Routine::Handle> ended_;  // frames Compact destroys once the table is tidy
  std::uint64_t nextId_ = 1;
  int depth_ = 0;
  bool needCompact_ = false;
};

}  // namespace sky
