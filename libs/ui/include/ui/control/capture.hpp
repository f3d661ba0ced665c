#pragma once
// The control capture: synthetic input waiting for its frames, the frame
// counter, and the widget tree of the last frame that drew one.
//
// Threads: shared between the application record and the frame hooks, all on
// the interface thread; one mutex guards every field all the same, held only
// for one operation.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/control/widget_tree.hpp"
#include "ui/shell/input_log.hpp"

namespace quill::ui::control {

// An action on one widget of the tree, done before the frame that consumes it.
struct WidgetAction {
  enum class Kind : std::uint8_t { Click, Focus };
  Kind kind = Kind::Click;
  std::uint64_t target = 0;
};
// The modifiers held from now on.
struct ModifierState {
  std::uint8_t modifiers = 0;
};
// A whole text typed in one frame.
struct TypedText {
  std::string text;
};

using InputItem = std::variant<shell::InputEvent, WidgetAction, ModifierState, TypedText>;
// Events that must reach the interface in one frame.
using InputBatch = std::vector<InputItem>;

// Frames a batch needs: ImGui can't see a button pressed and released in one
// frame, so the shell spreads such a batch over two.
std::uint32_t frames_needed(const InputBatch& batch);

class ControlCapture {
 public:
  // Queues the batches; returns how many frames the caller waits until the
  // last of them has been handled: the frames of the batches already queued,
  // its own, and one for the end of the current frame.
  std::uint32_t push_input(std::vector<InputBatch> batches);
  std::uint64_t frames_done();
  // The input hook's side: the oldest batch, and whether more remain.
  std::optional<InputBatch> take_batch(bool& more_remain);
  // An input time-out drops every queued batch.
  void clear_input();
  std::size_t queued_batches();
  // The output hook's side: one more frame; the tree replaces the snapshot
  // only when the frame produced one.
  void finish_frame(std::optional<WidgetSnapshot> tree);
  // Reads the snapshot under the lock.
  template <typename F>
  auto with_snapshot(F&& read) {
    std::lock_guard lock(mutex_);
    return read(static_cast<const WidgetSnapshot&>(snapshot_));
  }

 private:
  std::mutex mutex_;
  std::uint64_t frames_ = 0;
  std::deque<InputBatch> batches_;
  std::uint64_t busy_until_ = 0;  // the frame count by which queued input is handled
  WidgetSnapshot snapshot_;
};

}  // namespace quill::ui::control
