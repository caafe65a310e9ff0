// A bounded lock-free queue for one producer thread and one consumer thread. The producer
// publishes a whole batch at once, so the consumer never sees half of one.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <span>
#include <vector>

namespace tw::audio {

template <typename T>
class SpscQueue {
 public:
  // `capacity` is rounded up to a power of two.
  explicit SpscQueue(size_t capacity) : slots_(std::bit_ceil(capacity)), mask_(slots_.size() - 1) {}

  // Producer: moves every item in, or none of them when they do not all fit.
  bool pushAll(std::span<T> items) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_acquire);
    if (slots_.size() - (tail - head) < items.size()) return false;
    for (size_t i = 0; i < items.size(); ++i) slots_[(tail + i) & mask_] = std::move(items[i]);
    tail_.store(tail + items.size(), std::memory_order_release);
    return true;
  }

  // Consumer: hands every published item to `consume`, oldest first.
  template <typename F>
  void drain(F&& consume) {
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    for (size_t i = head; i != tail; ++i) consume(std::move(slots_[i & mask_]));
    head_.store(tail, std::memory_order_release);
  }

 private:
  std::vector<T> slots_;
  size_t mask_;
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace tw::audio
