#pragma once
// An allocator for small things made and ended again and again: tween cores
// (with their shared_ptr blocks), a sequence's items, and the short lists a
// call copies before it runs callbacks. Its blocks come from the same
// per-thread free lists as routine frames (routine_frames.h: 64-byte size
// classes up to 4 KiB, bigger blocks from the heap as usual), so once play has
// made the most it ever holds at once of a size, making another takes nothing
// from the heap. A block on a list is poisoned under AddressSanitizer.
//
//   auto core = std::allocate_shared<Core>(sky::PoolAllocator<Core>{});
//   sky::PoolVector<Transform*> kids(children.begin(), children.end());
//
// Any thread may use it; a block freed on another thread joins that thread's lists.
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

#include "engine/core/routine_frames.h"

namespace sky {

template <class T>
struct PoolAllocator {
  using value_type = T;
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "pooled blocks have the heap's usual alignment");

  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(detail::AllocateRoutineFrame(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { detail::FreeRoutineFrame(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using PoolVector = std::vector<T, PoolAllocator<T>>;

}  // namespace sky
