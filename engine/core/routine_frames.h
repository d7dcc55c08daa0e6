#pragma once
// Storage for routine frames (the state a sky::Routine keeps between its steps).
//
// A frame comes from a free list per size class (64-byte steps, up to 4 KiB;
// bigger frames go to the heap as usual), one set of lists per thread. A frame
// that ends goes back to the list of the thread that ends it, so a routine
// started again and again (a hop, a delayed call) reuses the same storage and
// steady play allocates nothing for it. The lists grow with the most frames of
// one size alive at once (a list that runs dry takes a batch: as many blocks
// again as it has, at least 4, at most 64 KiB); they are given back to the
// heap when the thread ends. Under AddressSanitizer a frame on a list is
// poisoned, so a use after the routine has ended is still reported. Tween cores and other small
// things made again and again share these lists (pool_allocator.h).
#include <cstddef>

namespace sky::detail {

void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;

// This thread's frame storage so far: blocks taken from the heap (pooled sizes
// only), blocks waiting on the free lists, and blocks handed out (from the
// lists or the heap).
struct RoutineFrameStats {
  std::size_t fromHeap = 0;
  std::size_t pooled = 0;
  std::size_t handedOut = 0;
};
RoutineFrameStats RoutineFrameStatsOfThisThread();

}  // namespace sky::detail
