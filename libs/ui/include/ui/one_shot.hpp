#pragma once
// A channel for one message from a background job to the interface thread.
// The job sends at most once; when it ends without sending, the channel is
// closed. The interface polls without waiting.
//
// Threads: send and close from the job's thread, poll from the interface.

#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace quill::ui {

template <typename T>
class OneShot {
 public:
  struct Empty {};
  struct Closed {};
  using Poll = std::variant<Empty, T, Closed>;

  void send(T value) {
    std::lock_guard lock(mutex_);
    if (!closed_ && !value_) value_ = std::move(value);
    closed_ = true;
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  // The message once; then, or when none came, Closed.
  Poll poll() {
    std::lock_guard lock(mutex_);
    if (value_) {
      Poll out{std::move(*value_)};
      value_.reset();
      return out;
    }
    if (closed_) return Closed{};
    return Empty{};
  }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
  bool closed_ = false;
};

// Closes the channel when the job ends without sending, whatever way it ends.
template <typename T>
class OneShotSender {
 public:
  explicit OneShotSender(std::shared_ptr<OneShot<T>> channel) : channel_(std::move(channel)) {}
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&&) noexcept = default;
  ~OneShotSender() {
    if (channel_) channel_->close();
  }
  void send(T value) {
    if (channel_) channel_->send(std::move(value));
    channel_.reset();
  }

 private:
  std::shared_ptr<OneShot<T>> channel_;
};

}  // namespace quill::ui
