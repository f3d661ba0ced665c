#include "render/change_counter.hpp"

namespace quill::render {

void ChangeCounter::bump() {
  {
    std::lock_guard lock(mutex_);
    value_.fetch_add(1, std::memory_order_acq_rel);
  }
  changed_.notify_all();
}

void ChangeCounter::wait_for_change(std::uint32_t seen, std::chrono::nanoseconds timeout) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return value_.load(std::memory_order_acquire) != seen; });
}

}  // namespace quill::render
