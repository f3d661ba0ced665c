// A detached thread with a stack of its own size and a name, and the handle
// that tells whether it has finished. Threads are never joined: dropping a
// handle releases it without waiting.
#pragma once

#include <atomic>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace quill::render {

class WorkerThread {
 public:
  // Starts `body` on a new thread named `name`. Linux keeps 15 bytes of a
  // thread name, so the system sees a shortened form ("brightfolio-" becomes
  // "bf-"); the full name is what `current_thread_name` gives and logs show.
  // The error is the system's reason.
  static std::expected<WorkerThread, std::string> spawn(std::string name, std::size_t stack_size,
                                                        std::function<void()> body);

  // True once the body has returned and everything it held is released.
  bool is_finished() const { return finished_->load(std::memory_order_acquire); }
  const std::string& name() const { return *name_; }

 private:
  WorkerThread(std::shared_ptr<std::atomic<bool>> finished, std::shared_ptr<const std::string> name)
      : finished_(std::move(finished)), name_(std::move(name)) {}
  std::shared_ptr<std::atomic<bool>> finished_;
  std::shared_ptr<const std::string> name_;
};

// The full name of the calling thread, or "main" for a thread not started here.
const std::string& current_thread_name();

// The name the system keeps for a thread of this name (at most 15 bytes).
std::string system_thread_name(const std::string& name);

}  // namespace quill::render
