#include "ui/control/hand_off.hpp"

namespace quill::ui::control {

bool ReplySlot::send(Answer answer) {
  {
    std::lock_guard lock(mutex_);
    if (done_) return false;
    answer_ = std::move(answer);
    done_ = true;
  }
  ready_.notify_all();
  return true;
}

void ReplySlot::drop() {
  {
    std::lock_guard lock(mutex_);
    if (done_) return;
    done_ = true;
  }
  ready_.notify_all();
}

bool ReplySlot::finished() {
  std::lock_guard lock(mutex_);
  return done_;
}

std::optional<Answer> ReplySlot::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  ready_.wait_until(lock, deadline, [&] { return done_; });
  // A late answer must not reach the next request: the slot is finished either way.
  done_ = true;
  return std::exchange(answer_, std::nullopt);
}

bool CallQueue::push(UiCall& call) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  calls_.push_back(std::move(call));
  return true;
}

std::deque<UiCall> CallQueue::take_all() {
  std::lock_guard lock(mutex_);
  return std::exchange(calls_, {});
}

void CallQueue::close() {
  std::deque<UiCall> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped = std::exchange(calls_, {});
  }
  for (auto& call : dropped) call.reply.send(ErrorText{std::string(kAppClosedText)});
}

std::shared_ptr<ReplySlot> send_to_ui(const UiLink& link, std::string method, Json params) {
  auto slot = std::make_shared<ReplySlot>();
  UiCall call{ReplySender(slot), std::move(method), std::move(params)};
  if (!link.queue || !link.queue->push(call)) call.reply.send(ErrorText{std::string(kAppClosedText)});
  if (link.repaint) link.repaint->request_repaint();
  return slot;
}

}  // namespace quill::ui::control
