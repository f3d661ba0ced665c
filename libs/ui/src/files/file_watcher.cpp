#include "ui/files/file_watcher.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string_view>
#include <utility>

#include "engine/limits.hpp"
#include "platform/log.hpp"

namespace quill::ui::files {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly `size` bytes at `offset`; false on an error or an early end.
bool read_exactly(int fd, std::uint8_t* out, std::size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pread(fd, out, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

enum class Check { Settling, Baseline, Report };

// Steps 5.1 to 5.7 for a stamp seen twice in a row.
Check check_and_read(const WatchState& state, const FileStamp& confirmed, std::uint64_t max_bytes, cos::BufferPtr& bytes) {
  Fd file(::open(state.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (file.get() < 0) return Check::Settling;
  if (file_stamp_of(file.get()) != confirmed) return Check::Settling;
  const std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(confirmed.size, kEndMarkWindow));
  std::vector<std::uint8_t> tail(tail_size);
  if (!read_exactly(file.get(), tail.data(), tail_size, static_cast<off_t>(confirmed.size - tail_size)))
    return Check::Settling;
  if (std::string_view(reinterpret_cast<const char*>(tail.data()), tail.size()).find("%%EOF") == std::string_view::npos)
    return Check::Baseline;  // not a complete PDF now; a later change is judged afresh
  // Overcommit makes any reservation "succeed" and the OOM killer would end
  // the program with unsaved work: a file past the decode limit isn't read.
  if (confirmed.size > max_bytes) return Check::Baseline;
  auto buffer = std::make_shared<cos::Buffer>();
  try {
    buffer->resize(static_cast<std::size_t>(confirmed.size));
  } catch (const std::bad_alloc&) {
    return Check::Baseline;
  }
  if (!read_exactly(file.get(), buffer->data(), buffer->size(), 0)) return Check::Settling;
  // One more byte means the file grew while we read.
  std::uint8_t extra = 0;
  if (::pread(file.get(), &extra, 1, static_cast<off_t>(confirmed.size)) != 0) return Check::Settling;
  if (file_stamp(state.path) != confirmed) return Check::Settling;
  bytes = std::move(buffer);
  return Check::Report;
}

}  // namespace

std::vector<WatchState> merge_watch_list(std::vector<WatchState> old, const std::vector<WatchEntry>& list) {
  std::vector<WatchState> merged;
  merged.reserve(list.size());
  for (const WatchEntry& entry : list) {
    WatchState state{entry.path, entry.document_id, entry.generation, entry.stamp, std::nullopt};
    for (WatchState& before : old) {
      if (before.document_id != entry.document_id || before.path != entry.path) continue;
      state.pending = before.pending;
      if (!entry.stamp) state.baseline = before.baseline;
      break;
    }
    merged.push_back(std::move(state));
  }
  return merged;
}

PollResult poll_watch_states(std::vector<WatchState>& states, std::uint64_t max_bytes) {
  PollResult result;
  for (WatchState& state : states) {
    const std::optional<FileStamp> now = file_stamp(state.path);
    if (!now) {
      state.pending.reset();
      continue;
    }
    if (!state.baseline) state.baseline = now;
    if (*now == *state.baseline) {
      state.pending.reset();
      continue;
    }
    if (!state.pending || *state.pending != *now) {
      state.pending = now;
      result.settling = true;
      continue;
    }
    state.pending.reset();
    cos::BufferPtr bytes;
    switch (check_and_read(state, *now, max_bytes, bytes)) {
      case Check::Settling:
        result.settling = true;
        break;
      case Check::Baseline:
        state.baseline = now;
        break;
      case Check::Report:
        state.baseline = now;
        result.changes.push_back(FileChange{state.path, state.document_id, state.generation, *now, std::move(bytes)});
        break;
    }
  }
  return result;
}

void ChangeQueue::append(std::vector<FileChange> changes) {
  std::lock_guard lock(mutex_);
  for (auto& change : changes) changes_.push_back(std::move(change));
}

std::vector<FileChange> ChangeQueue::take_all() {
  std::lock_guard lock(mutex_);
  return std::exchange(changes_, {});
}

FileWatcher::FileWatcher(std::shared_ptr<ChangeQueue> queue, std::function<void()> wake)
    : queue_(std::move(queue)), wake_(std::move(wake)), thread_([this] { run(); }) {}

FileWatcher::~FileWatcher() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  signal_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FileWatcher::send(std::vector<WatchEntry> list) {
  {
    std::lock_guard lock(mutex_);
    lists_.push_back(std::move(list));
  }
  signal_.notify_all();
}

void FileWatcher::run() {
  platform::log::set_thread_name("brightfolio-watch");
  std::vector<WatchState> states;
  auto deadline = std::chrono::steady_clock::now();
  while (true) {
    {
      std::unique_lock lock(mutex_);
      if (states.empty()) signal_.wait(lock, [&] { return closed_ || !lists_.empty(); });
      else signal_.wait_until(lock, deadline, [&] { return closed_ || !lists_.empty(); });
      if (closed_) return;
      while (!lists_.empty()) {
        states = merge_watch_list(std::move(states), lists_.front());
        lists_.pop_front();
      }
    }
    PollResult result = poll_watch_states(states, engine::limits::decode_limit);
    if (!result.changes.empty()) {
      queue_->append(std::move(result.changes));
      if (wake_) wake_();
    }
    deadline = std::chrono::steady_clock::now() + (result.settling ? kSettlingInterval : kPollInterval);
  }
}

}  // namespace quill::ui::files
