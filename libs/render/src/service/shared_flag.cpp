#include "render/shared_flag.hpp"

namespace quill::render {

void Flag::raise() {
  value_.store(true, std::memory_order_release);
  std::lock_guard lock(link_mutex_);
  if (abort_word_ != nullptr) std::atomic_ref<int>(*abort_word_).store(1, std::memory_order_relaxed);
}

void Flag::link_abort(int* abort_word) {
  std::lock_guard lock(link_mutex_);
  abort_word_ = abort_word;
  if (abort_word_ != nullptr && get()) std::atomic_ref<int>(*abort_word_).store(1, std::memory_order_relaxed);
}

void Flag::unlink_abort() {
  std::lock_guard lock(link_mutex_);
  abort_word_ = nullptr;
}

}  // namespace quill::render
