// A boolean shared between threads: a job's cancel and keep flags, a worker's
// stop flag, the validity of the shared parse.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace quill::render {

class Flag {
 public:
  explicit Flag(bool value) : value_(value) {}
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

  bool get() const { return value_.load(std::memory_order_acquire); }
  void raise();
  void lower() { value_.store(false, std::memory_order_release); }

  // While linked, raising the flag also sets *abort_word to 1: the word the
  // interpreter polls to abandon its work. Unlink before the word goes away.
  void link_abort(int* abort_word);
  void unlink_abort();

 private:
  std::atomic<bool> value_;
  std::mutex link_mutex_;
  int* abort_word_ = nullptr;
};

using FlagPtr = std::shared_ptr<Flag>;

inline FlagPtr make_flag(bool value) { return std::make_shared<Flag>(value); }

}  // namespace quill::render
