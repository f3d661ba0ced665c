#include "render/doorbell.hpp"

namespace quill::render {

DoorbellSender& DoorbellSender::operator=(DoorbellSender&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

DoorbellSender::~DoorbellSender() { close(); }

void DoorbellSender::close() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->sender_alive = false;
  }
  state_->rung.notify_all();
  state_.reset();
}

void DoorbellSender::ring() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->receiver_alive || state_->pending) return;
    state_->pending = true;
  }
  state_->rung.notify_all();
}

DoorbellReceiver::~DoorbellReceiver() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->receiver_alive = false;
}

bool DoorbellReceiver::wait() {
  std::unique_lock lock(state_->mutex);
  state_->rung.wait(lock, [&] { return state_->pending || !state_->sender_alive; });
  if (state_->pending) {
    state_->pending = false;
    return true;
  }
  return false;
}

DoorbellReceiver::Poll DoorbellReceiver::try_take() {
  std::lock_guard lock(state_->mutex);
  if (state_->pending) {
    state_->pending = false;
    return Poll::Woken;
  }
  return state_->sender_alive ? Poll::Empty : Poll::Closed;
}

DoorbellReceiver::Poll DoorbellReceiver::wait_for(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  state_->rung.wait_for(lock, limit, [&] { return state_->pending || !state_->sender_alive; });
  if (state_->pending) {
    state_->pending = false;
    return Poll::Woken;
  }
  return state_->sender_alive ? Poll::Empty : Poll::Closed;
}

std::pair<DoorbellSender, DoorbellReceiver> make_doorbell() {
  auto state = std::make_shared<detail::DoorbellState>();
  return {DoorbellSender(state), DoorbellReceiver(state)};
}

}  // namespace quill::render
