#pragma once
// The hand-off between the connection threads and the interface thread:
// one queue of calls (any number of senders, one receiver), and a one-shot
// reply slot per call.
//
// Threads: the queue and the slots are safe from any thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "ui/control/json_text.hpp"
#include "ui/shell/repaint.hpp"

namespace quill::ui::control {

// A value, or an error text (-32000 on the wire).
struct ErrorText {
  std::string text;
};
using Answer = std::variant<Json, ErrorText>;

// One answer, sent at most once; the connection waits on it with a deadline.
// A slot whose sender is gone without sending reads as dropped.
class ReplySlot {
 public:
  // False when the answer was already given or the slot was dropped.
  bool send(Answer answer);
  void drop();
  // True once answered or dropped; leaves the answer in place.
  bool finished();
  // The answer; none on time-out or when dropped.
  std::optional<Answer> wait_until(std::chrono::steady_clock::time_point deadline);

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<Answer> answer_;
  bool done_ = false;
};

// The sending end kept by a call: dropping it unanswered drops the slot, so
// the connection answers -32002 at once.
class ReplySender {
 public:
  explicit ReplySender(std::shared_ptr<ReplySlot> slot) : slot_(std::move(slot)) {}
  ReplySender(ReplySender&&) noexcept = default;
  ReplySender& operator=(ReplySender&& other) noexcept {
    if (this != &other) {
      if (slot_) slot_->drop();
      slot_ = std::move(other.slot_);
    }
    return *this;
  }
  ~ReplySender() {
    if (slot_) slot_->drop();
  }
  void send(Answer answer) {
    if (slot_) slot_->send(std::move(answer));
    slot_.reset();
  }

 private:
  std::shared_ptr<ReplySlot> slot_;
};

struct UiCall {
  ReplySender reply;
  std::string method;
  Json params;
};

// Unbounded first-in-first-out queue of calls. Closed when the interface
// side is gone; a push then comes back refused.
class CallQueue {
 public:
  // False when the queue is closed (the call is not taken).
  bool push(UiCall& call);
  std::deque<UiCall> take_all();
  void close();

 private:
  std::mutex mutex_;
  std::deque<UiCall> calls_;
  bool closed_ = false;
};

// What the listener and every connection thread hold to reach the interface.
struct UiLink {
  std::shared_ptr<CallQueue> queue;
  shell::RepaintRef repaint;
};

// Queues the call and asks for a frame; a closed interface answers
// "the app has closed" through the slot itself. Never fails.
std::shared_ptr<ReplySlot> send_to_ui(const UiLink& link, std::string method, Json params);

}  // namespace quill::ui::control
