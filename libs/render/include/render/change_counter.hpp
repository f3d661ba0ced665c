// A 32-bit counter on which threads sleep until it changes, with a time limit.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quill::render {

class ChangeCounter {
 public:
  std::uint32_t load() const { return value_.load(std::memory_order_acquire); }
  // Increments (wrapping) and wakes every waiter.
  void bump();
  // Sleeps until the counter differs from `seen` or `timeout` has passed.
  void wait_for_change(std::uint32_t seen, std::chrono::nanoseconds timeout) const;

 private:
  std::atomic<std::uint32_t> value_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
};

}  // namespace quill::render
