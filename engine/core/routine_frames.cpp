#include "engine/core/routine_frames.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SKY_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SKY_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SKY_POISON(p, n) ((void)(p), (void)(n))
#define SKY_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace sky::detail {
namespace {

constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 64;  // up to 4 KiB

struct FreeFrame {
  FreeFrame* next;
};

std::size_t FrameClassOf(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep - 1; }
std::size_t FrameClassBytes(std::size_t cls) { return (cls + 1) * kFrameStep; }

// Trivially destructible, so it stays usable while the thread's other locals
// end (a world destroyed late still gives its frames back, to the heap).
struct FramePool {
  FreeFrame* free[kFrameClasses];
  std::size_t classFromHeap[kFrameClasses];
  std::size_t fromHeap;
  std::size_t pooled;
  std::size_t handedOut;
  bool closed;  // the thread is ending: frames go straight to the heap
};

// A class whose list runs dry takes a batch from the heap: as many blocks as
// it holds so far (at least kMinBatch, at most kMaxBatchBytes' worth), the way
// a vector doubles. A new most at once (a rare event in play) then seldom
// needs the heap, and filling up takes few trips to it.
constexpr std::size_t kMinBatch = 4, kMaxBatchBytes = 64 * 1024;

void PushFree(FramePool& pool, std::size_t cls, void* frame) {
  auto* b = static_cast<FreeFrame*>(frame);
  b->next = pool.free[cls];
  pool.free[cls] = b;
  ++pool.pooled;
  SKY_POISON(static_cast<char*>(frame) + sizeof(FreeFrame), FrameClassBytes(cls) - sizeof(FreeFrame));
}
thread_local FramePool t_pool{};

// Gives the free lists back to the heap when the thread ends.
struct FramePoolCloser {
  bool armed = false;
  ~FramePoolCloser() {
    for (std::size_t c = 0; c < kFrameClasses; ++c) {
      while (FreeFrame* b = t_pool.free[c]) {
        SKY_UNPOISON(b, FrameClassBytes(c));
        t_pool.free[c] = b->next;
        ::operator delete(b);
      }
    }
    t_pool.pooled = 0;
    t_pool.closed = true;
  }
};
thread_local FramePoolCloser t_closer;

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  if (size == 0) size = 1;
  FramePool& pool = t_pool;
  const std::size_t cls = FrameClassOf(size);
  if (cls >= kFrameClasses || pool.closed) return ::operator new(size);
  const std::size_t bytes = FrameClassBytes(cls);
  void* frame;
  if (FreeFrame* b = pool.free[cls]) {
    SKY_UNPOISON(b, bytes);
    pool.free[cls] = b->next;
    --pool.pooled;
    frame = b;
  } else {
    t_closer.armed = true;  // registers the thread's clean-up with its first frame
    const std::size_t batch = std::clamp<std::size_t>(pool.classFromHeap[cls], kMinBatch, kMaxBatchBytes / bytes);
    for (std::size_t i = 1; i < batch; ++i) PushFree(pool, cls, ::operator new(bytes));
    frame = ::operator new(bytes);
    pool.classFromHeap[cls] += batch;
    pool.fromHeap += batch;
  }
  ++pool.handedOut;
  SKY_POISON(static_cast<char*>(frame) + size, bytes - size);  // the class's slack past this frame
  return frame;
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  if (size == 0) size = 1;
  FramePool& pool = t_pool;
  const std::size_t cls = FrameClassOf(size);
  if (cls >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  const std::size_t bytes = FrameClassBytes(cls);
  SKY_UNPOISON(frame, bytes);
  if (pool.closed) {
    ::operator delete(frame);
    return;
  }
  PushFree(pool, cls, frame);
}

RoutineFrameStats RoutineFrameStatsOfThisThread() { return {t_pool.fromHeap, t_pool.pooled, t_pool.handedOut}; }

}  // namespace sky::detail
