#pragma once
// Native file dialogs off the interface thread. Each dialog runs on a
// short-lived "file-picker" thread; its answer comes back through a shared
// list that the frame drains, with a repaint so it is handled at once. Only
// one dialog is open at a time: a shared busy flag, set by exchange when a
// request is accepted and cleared when the interface takes the answer.
//
// Threads: the list and the flag are shared with the picker thread; the
// continuation runs on the interface thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/shell/repaint.hpp"

namespace quill::ui {
class App;
}

namespace quill::ui::pickers {

enum class PickerKind : std::uint8_t { OpenFile, OpenFiles, PickFolder, SaveFile };

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots
};

struct PickerRequest {
  PickerKind kind = PickerKind::OpenFile;
  std::string title;
  std::vector<FileFilter> filters;
  std::string suggested_name;  // SaveFile
  std::optional<std::string> folder;
};

// What the answer is meant for: anything, a document, or a document at one
// of its revisions.
struct NoBinding {};
struct DocumentBinding {
  std::uint64_t document_id = 0;
  std::optional<std::uint64_t> revision;
};
using PickerTarget = std::variant<NoBinding, DocumentBinding>;

// Runs at most once, on the interface thread, with the chosen paths.
using PickerContinuation = std::function<void(App&, std::vector<std::string>)>;

struct PickerResult {
  PickerTarget target;
  std::vector<std::string> paths;  // empty when cancelled
  PickerContinuation continuation;
};

// Finished picks; picker threads append, the interface takes them all.
class PickerResults {
 public:
  void append(PickerResult result);
  std::vector<PickerResult> take();

 private:
  std::mutex mutex_;
  std::vector<PickerResult> results_;
};

using BusyFlag = std::shared_ptr<std::atomic<bool>>;

// Clears the busy flag and asks for a repaint when the dialog code fails
// before its answer was appended.
class PickerGuard {
 public:
  PickerGuard(BusyFlag busy, shell::RepaintRef repaint) : busy_(std::move(busy)), repaint_(std::move(repaint)) {}
  PickerGuard(const PickerGuard&) = delete;
  PickerGuard& operator=(const PickerGuard&) = delete;
  ~PickerGuard() { release(); }
  // Drops the flag without changing it: the interface clears it on taking the answer.
  void disarm() { busy_.reset(); }
  void release();

 private:
  BusyFlag busy_;
  shell::RepaintRef repaint_;
};

// The native dialog, blocking its caller until the user closes it: the
// chosen paths, empty when cancelled. May throw on a fault.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual std::vector<std::string> show(const PickerRequest& request) = 0;
};

// GTK's own chooser on one dedicated thread when GTK starts, else zenity.
std::shared_ptr<FileDialogs> native_file_dialogs();

// The body of a "file-picker" thread: shows the dialog, appends the answer
// and wakes the interface. A fault leaves no answer and clears the flag.
void run_picker(std::shared_ptr<FileDialogs> dialogs, PickerRequest request, PickerTarget target,
                PickerContinuation continuation, std::shared_ptr<PickerResults> results, BusyFlag busy,
                shell::RepaintRef repaint);

// A request that waits for the open dialog to close.
struct QueuedPicker {
  PickerRequest request;
  PickerTarget target;
  PickerContinuation continuation;
};

inline constexpr std::string_view kAnotherDialogOpen =
    "Another file dialog is still open. This one will open when it closes.";
inline constexpr std::string_view kDocumentChanged =
    "The document changed while you were choosing a file, so nothing was changed.";

}  // namespace quill::ui::pickers
