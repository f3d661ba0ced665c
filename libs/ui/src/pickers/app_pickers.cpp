// The application's side of the file dialogs: one open at a time, the
// others waiting in order; answers taken each frame and handed to their
// continuation while the document they were meant for is still in front.
#include <fmt/format.h>

#include <thread>

#include "platform/log.hpp"
#include "ui/app.hpp"

namespace quill::ui {

namespace log = platform::log;

namespace {

constexpr std::string_view kPickerStartFailed = "Couldn't show the file picker. Please try again.";

std::string internal_error_text(std::string_view message) {
  return fmt::format("That didn't work: an internal error stopped it ({}).", message.empty() ? "unknown error" : message);
}

}  // namespace

bool App::request_picker(pickers::PickerRequest request, pickers::PickerTarget target,
                         pickers::PickerContinuation continuation) {
  if (!picker_open->exchange(true)) return open_file_picker(std::move(request), std::move(target), std::move(continuation));
  pending_pickers.push_back(pickers::QueuedPicker{std::move(request), std::move(target), std::move(continuation)});
  set_status(std::string(pickers::kAnotherDialogOpen));
  return true;
}

bool App::request_tab_picker(pickers::PickerRequest request, std::uint64_t tab_id,
                             pickers::PickerContinuation continuation) {
  pickers::PickerTarget target = pickers::NoBinding{};
  for (const auto& tab : tabs)
    if (tab.tab_id == tab_id) target = pickers::DocumentBinding{tab.document_id, std::nullopt};
  return request_picker(std::move(request), std::move(target), std::move(continuation));
}

bool App::open_file_picker(pickers::PickerRequest request, pickers::PickerTarget target,
                           pickers::PickerContinuation continuation) {
  if (picker_preset) {
    picker_results->append(pickers::PickerResult{std::move(target), *picker_preset, std::move(continuation)});
    if (repaint_handle) repaint_handle->request_repaint();
    return true;
  }
  if (!file_dialogs) file_dialogs = pickers::native_file_dialogs();
  auto body = [dialogs = file_dialogs, request = std::move(request), target = std::move(target),
               continuation = std::move(continuation), results = picker_results, busy = picker_open,
               repaint = repaint_handle]() mutable {
    pickers::run_picker(std::move(dialogs), std::move(request), std::move(target), std::move(continuation),
                        std::move(results), std::move(busy), std::move(repaint));
  };
  std::optional<std::string> failure;
  if (start_picker_thread) {
    failure = start_picker_thread(std::move(body));
  } else {
    try {
      std::thread(std::move(body)).detach();
    } catch (const std::system_error& e) {
      failure = e.what();
    }
  }
  if (failure) {
    log::error("brightfolio", "couldn't start the file-picker thread: {}", *failure);
    picker_open->store(false);
    set_status(std::string(kPickerStartFailed));
    return false;
  }
  return true;
}

void App::drain_picks() {
  for (auto& pick : picker_results->take()) {
    picker_open->store(false);
    if (!opens.pending_opens.empty() && repaint_handle) repaint_handle->request_repaint();
    if (pick.paths.empty() || !pick.continuation) continue;  // cancelled: nothing runs
    if (const auto* bound = std::get_if<pickers::DocumentBinding>(&pick.target)) {
      const engine::OpenDocument* document = active_document();
      const bool still_there = document && document->id == bound->document_id &&
                               (!bound->revision || *bound->revision == document->edit_counter);
      if (!still_there) {
        set_status(std::string(pickers::kDocumentChanged));
        continue;
      }
    }
    try {
      auto continuation = std::move(pick.continuation);
      continuation(*this, std::move(pick.paths));
    } catch (const std::exception& e) {
      set_status(internal_error_text(e.what()));
    } catch (...) {
      set_status(internal_error_text({}));
    }
  }
}

void App::start_queued_picker() {
  if (pending_pickers.empty() || picker_open->exchange(true)) return;
  pickers::QueuedPicker next = std::move(pending_pickers.front());
  pending_pickers.pop_front();
  open_file_picker(std::move(next.request), std::move(next.target), std::move(next.continuation));
}

}  // namespace quill::ui
