#pragma once
// The file watcher: one thread, "brightfolio-watch", polls the files of the
// open documents, waits until a changed file stops changing and ends like a
// complete PDF, reads it whole and reports it with its new stamp. It never
// touches documents; the interface thread decides what a report means.
//
// Threads: `FileWatcher` is owned and driven by the interface thread; the
// report queue is shared with the watcher thread under its mutex.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cos/shared_bytes.hpp"
#include "ui/files/file_stamp.hpp"

namespace quill::ui::files {

inline constexpr std::chrono::milliseconds kPollInterval{250};
inline constexpr std::chrono::milliseconds kSettlingInterval{40};
inline constexpr std::size_t kEndMarkWindow = 1024;  // "%%EOF" must lie in the last this many bytes

struct WatchEntry {
  std::uint64_t document_id = 0;
  std::string path;
  std::optional<FileStamp> stamp;  // the last stamp the interface knows
  std::uint64_t generation = 0;
  friend bool operator==(const WatchEntry&, const WatchEntry&) = default;
};

struct FileChange {
  std::string path;
  std::uint64_t document_id = 0;
  std::uint64_t generation = 0;
  FileStamp stamp;
  cos::BufferPtr bytes;
};

struct WatchState {
  std::string path;
  std::uint64_t document_id = 0;
  std::uint64_t generation = 0;
  std::optional<FileStamp> baseline;
  std::optional<FileStamp> pending;
};

// The states for a new list: same document and path keep their pending
// observation (and their baseline unless the entry brings a stamp).
std::vector<WatchState> merge_watch_list(std::vector<WatchState> old, const std::vector<WatchEntry>& list);

struct PollResult {
  std::vector<FileChange> changes;
  bool settling = false;  // a file is still changing: poll again soon
};
// One poll over every state, in order. Files larger than `max_bytes` are
// never read: their new stamp becomes the baseline without a report.
PollResult poll_watch_states(std::vector<WatchState>& states, std::uint64_t max_bytes);

// Shared by the watcher thread (appends) and the interface thread (takes all).
class ChangeQueue {
 public:
  void append(std::vector<FileChange> changes);
  std::vector<FileChange> take_all();

 private:
  std::mutex mutex_;
  std::vector<FileChange> changes_;
};

class FileWatcher {
 public:
  // `wake` asks the window to repaint; called from the watcher thread.
  FileWatcher(std::shared_ptr<ChangeQueue> queue, std::function<void()> wake);
  // Closes the channel and waits for the thread to end.
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // Replaces the watched list; an empty list stops all polling.
  void send(std::vector<WatchEntry> list);

 private:
  void run();

  std::shared_ptr<ChangeQueue> queue_;
  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable signal_;
  std::deque<std::vector<WatchEntry>> lists_;
  bool closed_ = false;
  std::thread thread_;
};

}  // namespace quill::ui::files
