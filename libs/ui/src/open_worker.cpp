#include "ui/open_worker.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <system_error>
#include <thread>

#include <engine/session.hpp>

#include "create/input_kind.hpp"
#include "platform/log.hpp"

namespace quill::ui::open {

namespace log = platform::log;

namespace {

constexpr const char* kWorkerFailed = "opening failed unexpectedly in the background worker";
constexpr std::uint64_t kMaxLinkedFileBytes = 1073741824;

std::string errno_text(int error) { return std::generic_category().message(error); }

// Reads exactly the file's size from an already opened descriptor.
std::expected<cos::BufferPtr, std::string> read_descriptor(int fd, std::uint64_t size) {
  try {
    auto buffer = std::make_shared<cos::Buffer>(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < buffer->size()) {
      ssize_t n = ::read(fd, buffer->data() + got, buffer->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(errno_text(errno));
      if (n == 0) break;  // the file shrank while being read
      got += static_cast<std::size_t>(n);
    }
    buffer->resize(got);
    return cos::BufferPtr(std::move(buffer));
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string("there is not enough memory to read the file"));
  } catch (const std::length_error&) {
    return std::unexpected(std::string("there is not enough memory to read the file"));
  }
}

struct OpenedFile {
  int fd = -1;
  struct stat st {};
  ~OpenedFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Non-blocking open so a FIFO can't stall the worker; only regular files pass.
std::expected<void, std::string> open_regular(const std::string& path, OpenedFile& file) {
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file.fd < 0) return std::unexpected(errno_text(errno));
  if (::fstat(file.fd, &file.st) != 0) return std::unexpected(errno_text(errno));
  if (!S_ISREG(file.st.st_mode))
    return std::unexpected(std::string(S_ISDIR(file.st.st_mode) ? "it is a folder" : "it is not a regular file"));
  int flags = ::fcntl(file.fd, F_GETFL);
  if (flags >= 0) ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
  return {};
}

bool ends_with_pdf(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return tail == ".pdf";
}

// The linked-file rules: a ".pdf" name, a regular file, at most 1 GiB.
std::expected<cos::BufferPtr, std::string> read_linked(const std::string& path) {
  if (!ends_with_pdf(path)) return std::unexpected(std::string("the linked file is not a .pdf file"));
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    return std::unexpected("the linked file couldn't be read: " + errno_text(errno));
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return std::unexpected(std::string("the linked path is not a regular file"));
  OpenedFile file;
  if (auto opened = open_regular(path, file); !opened) {
    if (file.fd >= 0 && !S_ISREG(file.st.st_mode)) return std::unexpected(std::string("the linked path is not a regular file"));
    return std::unexpected("the linked file couldn't be read: " + opened.error());
  }
  if (static_cast<std::uint64_t>(file.st.st_size) > kMaxLinkedFileBytes)
    return std::unexpected(std::string("the linked file is too large to open"));
  auto bytes = read_descriptor(file.fd, static_cast<std::uint64_t>(file.st.st_size));
  if (!bytes) return std::unexpected("the linked file couldn't be read: " + bytes.error());
  return bytes;
}

// A fault inside the engine's open becomes its not-readable error.
template <class Call>
EngineResult guarded(Call call) {
  auto fault = [](std::string_view message) {
    return EngineResult(std::unexpect, engine::OpenError{engine::OpenError::Kind::NotReadable,
                                                         fmt::format("reading it failed unexpectedly ({})", message)});
  };
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return fault("out of memory");
  } catch (const std::exception& e) {
    return fault(*e.what() ? e.what() : "unknown error");
  } catch (...) {
    return fault("unknown error");
  }
}

OpenOutcome run_job(const OpenJob& job, const WorkerHooks& hooks) {
  cos::BufferPtr bytes;
  if (const auto* from = std::get_if<FromPath>(&job.source)) {
    auto read = read_regular_file(from->path);
    if (!read) return ReadFailed{read.error()};
    bytes = std::move(*read);
  } else if (const auto* from = std::get_if<FromLinked>(&job.source)) {
    auto read = read_linked(from->path);
    if (!read) return LinkFailed{read.error()};
    bytes = std::move(*read);
  } else if (const auto* from = std::get_if<FromRecovery>(&job.source)) {
    auto read = read_regular_file(from->folder + "/" + from->key + ".pdf");
    if (!read) return SnapshotFailed{read.error()};
    bytes = std::move(*read);
  } else {
    bytes = std::get<FromBytes>(job.source).bytes;
    if (!bytes) bytes = std::make_shared<const cos::Buffer>();
  }
  auto kind = create::detect_input_kind(job.name, *bytes);
  if (kind == create::InputKind::Image || kind == create::InputKind::Text) return NeedsConversion{bytes};
  auto result = std::make_shared<EngineResult>(
      hooks.prepare ? guarded([&] { return hooks.prepare(job.context, job.name, job.path, bytes, job.password); })
                    : prepare_document_on_worker(job.context, job.name, job.path, bytes, job.password));
  return Prepared{bytes, std::move(result)};
}

}  // namespace

OpenContext capture_context(const engine::Session& session) { return {session.open_options()}; }

std::expected<cos::BufferPtr, std::string> read_regular_file(const std::string& path) {
  OpenedFile file;
  if (auto opened = open_regular(path, file); !opened) return std::unexpected(opened.error());
  return read_descriptor(file.fd, static_cast<std::uint64_t>(file.st.st_size));
}

void ResultChannel::send(OpenResult result) {
  std::lock_guard lock(mutex_);
  if (closed_ || result_) return;
  result_ = std::move(result);
  arrived_.notify_all();
}

std::optional<OpenResult> ResultChannel::try_take() {
  std::lock_guard lock(mutex_);
  return std::exchange(result_, std::nullopt);
}

bool ResultChannel::closed() {
  std::lock_guard lock(mutex_);
  return closed_ && !result_;
}

void ResultChannel::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  arrived_.notify_all();
}

std::optional<OpenResult> ResultChannel::wait() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [&] { return result_.has_value() || closed_; });
  return std::exchange(result_, std::nullopt);
}

void ResultChannel::wait_ready() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [&] { return result_.has_value() || closed_; });
}

OpenQueue::OpenQueue(WorkerHooks hooks) : hooks_(std::move(hooks)) {}

void OpenQueue::set_repaint_handle(shell::RepaintRef handle) {
  std::lock_guard lock(mutex_);
  repaint_ = std::move(handle);
}

void OpenQueue::close() {
  std::deque<OpenJob> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(waiting_);
    repaint_.reset();
  }
  wake_.notify_one();
  for (auto& job : dropped) job.channel->close();
}

std::optional<std::string> OpenQueue::push(OpenJob job) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return std::string("the document-open worker has stopped");
    if (waiting_.size() >= kMaxWaitingJobs) return std::string("too many documents are waiting to open");
    waiting_.push_back(std::move(job));
  }
  wake_.notify_one();
  return std::nullopt;
}

void OpenQueue::run_worker(std::shared_ptr<OpenQueue> queue) {
  log::set_thread_name("brightfolio-open");
  while (true) {
    OpenJob job;
    {
      std::unique_lock lock(queue->mutex_);
      queue->wake_.wait(lock, [&] { return !queue->waiting_.empty() || queue->closed_; });
      if (queue->closed_) return;
      job = std::move(queue->waiting_.front());
      queue->waiting_.pop_front();
    }
    OpenOutcome outcome;
    try {
      if (queue->hooks_.before_job) queue->hooks_.before_job();
      outcome = run_job(job, queue->hooks_);
    } catch (const std::exception& e) {
      log::error("brightfolio::open", "opening {} failed in the background worker: {}", job.name, e.what());
      outcome = WorkerFailed{kWorkerFailed};
    } catch (...) {
      outcome = WorkerFailed{kWorkerFailed};
    }
    job.channel->send(OpenResult{job.number, std::move(outcome)});
    job.channel.reset();
    shell::RepaintRef repaint;
    {
      std::lock_guard lock(queue->mutex_);
      repaint = queue->repaint_;
    }
    if (repaint) repaint->request_repaint();
  }
}

OpenState::~OpenState() {
  if (open_queue) open_queue->close();
}

std::expected<std::uint64_t, std::string> queue_open(OpenState& state, const engine::Session& session,
                                                     const shell::RepaintRef& repaint, OpenRequest request) {
  if (!state.open_queue) {
    auto queue = std::make_shared<OpenQueue>(state.hooks);
    std::optional<std::string> failure;
    if (state.start_thread) {
      failure = state.start_thread(queue);
    } else {
      try {
        std::thread(OpenQueue::run_worker, queue).detach();
      } catch (const std::system_error& e) {
        failure = e.code().message();
      }
    }
    if (failure) return std::unexpected("couldn't start the document-open worker: " + *failure);
    state.open_queue = std::move(queue);
  }
  if (repaint) state.open_queue->set_repaint_handle(repaint);
  OpenJob job;
  job.context = capture_context(session);
  job.channel = std::make_shared<ResultChannel>();
  job.name = request.name;
  job.path = request.path;
  job.password = std::move(request.password);
  job.source = std::move(request.source);
  job.number = state.next_open_id + 1;
  auto receiver = job.channel;
  if (auto refusal = state.open_queue->push(std::move(job))) return std::unexpected(*refusal);
  state.next_open_id += 1;
  state.pending_opens.push_back(PendingOpen{std::move(receiver), std::move(request.name), std::move(request.path),
                                            std::move(request.recovery), request.file_stamp,
                                            std::move(request.destination), std::move(request.command),
                                            state.next_open_id, request.activate});
  return state.next_open_id;
}

EngineResult prepare_document_on_worker(const OpenContext& context, const std::string& name,
                                        const std::optional<std::string>& path, const cos::BufferPtr& bytes,
                                        const std::optional<std::string>& password) {
  return guarded([&] { return engine::open_document(context.options, name, path, bytes, password); });
}

EngineResult prepare_document_job(const engine::Session& session, const std::string& name,
                                  const std::optional<std::string>& path, const cos::BufferPtr& bytes,
                                  const std::optional<std::string>& password) {
  return prepare_document_on_worker(capture_context(session), name, path, bytes, password);
}

}  // namespace quill::ui::open
