#include "ui/control/capture.hpp"

#include <algorithm>
#include <array>

namespace quill::ui::control {

std::uint32_t frames_needed(const InputBatch& batch) {
  std::array<bool, 5> pressed{};
  for (const InputItem& item : batch) {
    const auto* event = std::get_if<shell::InputEvent>(&item);
    const auto* button = event ? std::get_if<shell::PointerButton>(event) : nullptr;
    if (!button || button->button < 0 || button->button >= 5) continue;
    if (button->pressed) pressed[button->button] = true;
    else if (pressed[button->button]) return 2;
  }
  return 1;
}

std::uint32_t ControlCapture::push_input(std::vector<InputBatch> batches) {
  std::lock_guard lock(mutex_);
  std::uint64_t own = 0;
  for (auto& batch : batches) {
    own += frames_needed(batch);
    batches_.push_back(std::move(batch));
  }
  // The first batch is delivered in the next frame, or after those queued before.
  const std::uint64_t start = std::max(frames_ + 1, busy_until_);
  busy_until_ = start + own;
  return static_cast<std::uint32_t>(busy_until_ - frames_);
}

std::uint64_t ControlCapture::frames_done() {
  std::lock_guard lock(mutex_);
  return frames_;
}

std::optional<InputBatch> ControlCapture::take_batch(bool& more_remain) {
  std::lock_guard lock(mutex_);
  more_remain = false;
  if (batches_.empty()) return std::nullopt;
  InputBatch batch = std::move(batches_.front());
  batches_.pop_front();
  more_remain = !batches_.empty();
  return batch;
}

void ControlCapture::clear_input() {
  std::lock_guard lock(mutex_);
  batches_.clear();
  busy_until_ = 0;
}

std::size_t ControlCapture::queued_batches() {
  std::lock_guard lock(mutex_);
  return batches_.size();
}

void ControlCapture::finish_frame(std::optional<WidgetSnapshot> tree) {
  std::lock_guard lock(mutex_);
  ++frames_;
  if (tree) snapshot_ = std::move(*tree);
}

}  // namespace quill::ui::control
