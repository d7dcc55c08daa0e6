#pragma once
// A fixed-size single-producer, single-consumer queue: one thread pushes, one
// other thread pops, neither ever waits or allocates. Not for game code.
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace sky::detail {

template <class T, std::size_t N>
class SpscQueue {
  static_assert(N >= 2 && (N & (N - 1)) == 0, "the capacity is a power of two");

 public:
  // False when full (the item is left alone).
  bool Push(const T& item) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == N) return false;
    items_[tail & (N - 1)] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  std::optional<T> Pop() {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
    T item = items_[head & (N - 1)];
    head_.store(head + 1, std::memory_order_release);
    return item;
  }
  bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }
  static constexpr std::size_t capacity() { return N; }

 private:
  std::array<T, N> items_{};
  alignas(64) std::atomic<std::size_t> head_{0};  // next to pop (the consumer's)
  alignas(64) std::atomic<std::size_t> tail_{0};  // next to push (the producer's)
};

}  // namespace sky::detail
