// A worker's doorbell: a channel of capacity one that carries no data. The
// service rings it when there may be work; the worker sleeps on it while idle.
// Dropping the sending side closes it, which tells the worker to end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace quill::render {

namespace detail {
struct DoorbellState {
  std::mutex mutex;
  std::condition_variable rung;
  bool pending = false;
  bool sender_alive = true;
  bool receiver_alive = true;
};
}  // namespace detail

class DoorbellSender {
 public:
  explicit DoorbellSender(std::shared_ptr<detail::DoorbellState> state) : state_(std::move(state)) {}
  DoorbellSender(DoorbellSender&&) noexcept = default;
  DoorbellSender& operator=(DoorbellSender&& other) noexcept;
  ~DoorbellSender();

  // Leaves one wake-up without blocking; several rings before the worker
  // wakes count as one. Does nothing once the worker has ended.
  void ring();

 private:
  void close();
  std::shared_ptr<detail::DoorbellState> state_;
};

class DoorbellReceiver {
 public:
  explicit DoorbellReceiver(std::shared_ptr<detail::DoorbellState> state) : state_(std::move(state)) {}
  DoorbellReceiver(DoorbellReceiver&&) noexcept = default;
  DoorbellReceiver& operator=(DoorbellReceiver&&) noexcept = default;
  ~DoorbellReceiver();

  enum class Poll { Woken, Empty, Closed };
  // Waits for a wake-up: false once the sending side is gone.
  bool wait();
  // Takes a pending wake-up without blocking.
  Poll try_take();
  // Waits at most `limit` for a wake-up (Empty when none came).
  Poll wait_for(std::chrono::milliseconds limit);

 private:
  std::shared_ptr<detail::DoorbellState> state_;
};

std::pair<DoorbellSender, DoorbellReceiver> make_doorbell();

}  // namespace quill::render
