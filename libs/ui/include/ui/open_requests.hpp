#pragma once
// What opening a document leaves behind for the interface: the answer of an
// open by path, the one password prompt, and the queues through which other
// threads ask the interface to open documents.
//
// Threads: the queues are shared with the threads that fill them (each
// behind its own mutex, held only while its list is swapped out); everything
// else lives on the interface thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <cos/shared_bytes.hpp>

#include "ui/files/file_stamp.hpp"
#include "ui/open_worker.hpp"

namespace quill::ui {

enum class OpenOutcome : std::uint8_t { Opened, AlreadyOpen, Opening, Failed };

inline constexpr std::string_view kIncorrectPassword = "Incorrect password. Try again.";

// The one document waiting for a password. The bytes stay here so that a
// retry never reads the file again. The password itself is never kept here
// beyond what the dialog is typing, and never logged.
struct PasswordPrompt {
  std::string name;
  std::string typed;  // secret
  std::optional<std::string> path;
  std::optional<std::string> message;
  std::optional<open::RecoveryMeta> recovery;
  std::optional<FileStamp> file_stamp;
  open::LinkDestination destination;
  cos::BufferPtr bytes;
  std::optional<std::string> command;
  bool activate = true;
};

struct BytesOpenRequest {
  std::string name;
  cos::BufferPtr bytes;
};

struct OpenFailure {
  std::string name;
  std::string error;
};

// A list other threads append to and the interface takes whole each frame.
template <typename T>
class RequestQueue {
 public:
  void push(T item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }
  std::vector<T> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(items_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<T> items_;
};

}  // namespace quill::ui
