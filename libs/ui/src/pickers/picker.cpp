#include "ui/pickers/picker.hpp"

#include <utility>

#include "platform/log.hpp"

namespace quill::ui::pickers {

void PickerResults::append(PickerResult result) {
  std::lock_guard lock(mutex_);
  results_.push_back(std::move(result));
}

std::vector<PickerResult> PickerResults::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(results_, {});
}

void PickerGuard::release() {
  if (busy_) {
    busy_->store(false);
    busy_.reset();
    if (repaint_) repaint_->request_repaint();
  }
  repaint_.reset();
}

void run_picker(std::shared_ptr<FileDialogs> dialogs, PickerRequest request, PickerTarget target,
                PickerContinuation continuation, std::shared_ptr<PickerResults> results, BusyFlag busy,
                shell::RepaintRef repaint) {
  platform::log::set_thread_name("file-picker");
  PickerGuard guard(std::move(busy), repaint);
  try {
    std::vector<std::string> paths = dialogs->show(request);
    if (request.kind != PickerKind::OpenFiles && paths.size() > 1) paths.resize(1);
    results->append(PickerResult{std::move(target), std::move(paths), std::move(continuation)});
  } catch (const std::exception& e) {
    platform::log::error("brightfolio", "the file dialog failed: {}", e.what());
    return;  // the guard clears the flag and wakes the interface
  } catch (...) {
    platform::log::error("brightfolio", "the file dialog failed");
    return;
  }
  guard.disarm();
  guard.release();
  if (repaint) repaint->request_repaint();
}

}  // namespace quill::ui::pickers
