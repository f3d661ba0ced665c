#pragma once
// What background jobs report to the interface and the frame drains: the
// update check, printers and their options, print jobs and export progress.
//
// Threads: each job owns its sending end; the interface thread only polls.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/one_shot.hpp"

namespace quill::ui {

// The update layer's answer; the frame only stores it.
struct UpdateCheckResult {
  std::string latest_version;
  std::string download_address;
  bool newer = false;
};
struct UpdateIdle {};
struct UpdateChecking {
  std::shared_ptr<OneShot<UpdateCheckResult>> receiver;
};
struct UpdateFailed {
  std::string message;
};
using UpdateState = std::variant<UpdateIdle, UpdateChecking, UpdateCheckResult, UpdateFailed>;

using PrinterOptionList = std::vector<std::string>;
struct PrinterOptionsRequest {
  std::string printer;
};
struct PrinterOptionJob {
  std::string printer;
  std::shared_ptr<OneShot<PrinterOptionList>> receiver;
};

struct Printer {
  std::string name;
  bool is_default = false;
};

struct PrintEvent {
  enum class Kind : std::uint8_t { Sent = 0, Failed = 1, Progress = 2 };
  std::string printer;
  Kind kind = Kind::Sent;
  std::string text;
};
// A running print job, polled each frame.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  struct Poll {
    std::vector<PrintEvent> events;
    bool finished = false;
  };
  virtual Poll poll() = 0;
};

// Shared with the export thread.
struct ExportProgress {
  struct NotReported {};
  struct Running {};
  struct Finished {
    std::string message;
  };
  std::mutex mutex;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::variant<NotReported, Running, Finished> outcome;
};

// The print dialog's wait for one printer's options.
struct PrintDialogState {
  std::optional<std::string> awaited_printer;
  std::optional<std::string> printer;
  PrinterOptionList options;
};

}  // namespace quill::ui
