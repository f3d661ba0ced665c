#pragma once
// A mutex that remembers when a holder left it by an exception.
//
// std::mutex does not poison: a thread that fails while holding the lock
// leaves data that may be half-changed, and later holders would not know.
// Here the guard marks the mutex poisoned when it is destroyed during stack
// unwinding, and every later lock() reports LockPoisoned instead of handing
// out the data. The mutex itself is always released.

#include <atomic>
#include <exception>
#include <expected>
#include <mutex>

#include "cos/error.hpp"

namespace quill::cos {

class PoisonableMutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept : mutex_(other.mutex_), exceptions_(other.exceptions_) { other.mutex_ = nullptr; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (!mutex_) return;
      if (std::uncaught_exceptions() > exceptions_) mutex_->poisoned_.store(true, std::memory_order_release);
      mutex_->mutex_.unlock();
    }

   private:
    friend class PoisonableMutex;
    explicit Guard(PoisonableMutex* mutex) : mutex_(mutex), exceptions_(std::uncaught_exceptions()) {}
    PoisonableMutex* mutex_;
    int exceptions_;
  };

  PoisonableMutex() = default;
  PoisonableMutex(const PoisonableMutex&) = delete;
  PoisonableMutex& operator=(const PoisonableMutex&) = delete;

  // Takes the lock; LockPoisoned (with the lock released again) when an
  // earlier holder failed while holding it.
  std::expected<Guard, Error> lock() {
    mutex_.lock();
    if (poisoned_.load(std::memory_order_acquire)) {
      mutex_.unlock();
      return std::unexpected(Error{Error::LockPoisoned{}});
    }
    return Guard(this);
  }

  bool poisoned() const { return poisoned_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
};

}  // namespace quill::cos
