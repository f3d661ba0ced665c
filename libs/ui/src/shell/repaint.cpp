#include "ui/shell/repaint.hpp"

#include <utility>

namespace quill::ui::shell {

void RepaintHandle::set_waker(std::function<void()> waker) {
  std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

void RepaintHandle::request_repaint() { request_repaint_after(0.0); }

void RepaintHandle::request_repaint_after(double seconds) {
  auto when = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::function<void()> waker;
  {
    std::lock_guard lock(mutex_);
    if (!deadline_ || when < *deadline_) deadline_ = when;
    waker = waker_;
  }
  // The loop recomputes its wait after any wake-up, so waking for a later deadline is harmless.
  if (waker) waker();
}

std::optional<RepaintHandle::Clock::time_point> RepaintHandle::take_deadline() {
  std::lock_guard lock(mutex_);
  return std::exchange(deadline_, std::nullopt);
}

std::optional<RepaintHandle::Clock::time_point> RepaintHandle::peek_deadline() {
  std::lock_guard lock(mutex_);
  return deadline_;
}

}  // namespace quill::ui::shell
