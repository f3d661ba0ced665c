#pragma once
// Repaint requests: the one way other threads reach the interface thread.
//
// Threads: every member is safe from any thread. The waker (glfwPostEmptyEvent
// in the window, nothing when headless) wakes the frame loop; the loop takes
// the earliest deadline and sleeps until then.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quill::ui::shell {

class RepaintHandle {
 public:
  using Clock = std::chrono::steady_clock;

  void set_waker(std::function<void()> waker);
  // A new frame as soon as possible.
  void request_repaint();
  // A new frame after `seconds`, unless an earlier one is already due.
  void request_repaint_after(double seconds);
  // The loop's side: the earliest requested time, cleared.
  std::optional<Clock::time_point> take_deadline();
  std::optional<Clock::time_point> peek_deadline();

 private:
  std::mutex mutex_;
  std::function<void()> waker_;
  std::optional<Clock::time_point> deadline_;
};

using RepaintRef = std::shared_ptr<RepaintHandle>;

}  // namespace quill::ui::shell
