#pragma once
// The document-open worker: one background thread ("brightfolio-open") that
// reads files and lets the engine prepare them, so the interface thread never
// does either once the window is up.
//
// Threads: queue_open, set_repaint_handle and close run on the interface
// thread; the worker takes jobs under the queue's lock and never holds it
// while reading or preparing. Each request has its own result channel.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <cos/shared_bytes.hpp>
#include <engine/open_document.hpp>
#include <engine/open_error.hpp>
#include <render/inspection.hpp>

#include "ui/recovery/recovery_meta.hpp"
#include "ui/files/file_stamp.hpp"
#include "ui/shell/repaint.hpp"

namespace quill::engine {
class Session;
}

namespace quill::ui::open {

inline constexpr std::size_t kMaxWaitingJobs = 16;

// Where the bytes come from, in this order.
struct FromPath {
  std::string path;
};
struct FromLinked {
  std::string path;
};
struct FromRecovery {
  std::string folder;
  std::string key;
};
struct FromBytes {
  cos::BufferPtr bytes;
};
using OpenSource = std::variant<FromPath, FromLinked, FromRecovery, FromBytes>;

using FileStamp = ui::FileStamp;

// Carried from a link to the new tab.
struct PageDestination {
  std::uint32_t page = 0;
  render::DestinationFit fit;
};
struct NamedDestination {
  std::string name;
};
using LinkDestination = std::variant<std::monostate, PageDestination, NamedDestination>;

using RecoveryMeta = recovery::RecoveryMeta;

struct OpenRequest {
  std::string name;
  std::optional<std::string> path;
  std::optional<std::string> password;  // secret
  std::optional<RecoveryMeta> recovery;
  OpenSource source;
  std::optional<FileStamp> file_stamp;
  LinkDestination destination;
  std::optional<std::string> command;
  bool activate = true;
};

// What the engine's open takes from the session, captured at queuing time.
struct OpenContext {
  engine::OpenOptions options;
};
OpenContext capture_context(const engine::Session& session);

using EngineResult = std::expected<engine::OpenDocument, engine::OpenError>;

struct NeedsConversion {
  cos::BufferPtr bytes;
};
struct Prepared {
  cos::BufferPtr bytes;
  std::shared_ptr<EngineResult> result;  // shared so the outcome stays copyable
};
struct ReadFailed {
  std::string text;
};
struct LinkFailed {
  std::string text;
};
struct SnapshotFailed {
  std::string text;
};
struct WorkerFailed {
  std::string text;
};
using OpenOutcome = std::variant<NeedsConversion, Prepared, ReadFailed, LinkFailed, SnapshotFailed, WorkerFailed>;

struct OpenResult {
  std::uint64_t number = 0;
  OpenOutcome outcome;
};

// A one-shot channel: the worker sends at most once; the interface polls.
class ResultChannel {
 public:
  void send(OpenResult result);
  // The result when it has arrived; none while waiting.
  std::optional<OpenResult> try_take();
  // True when the job was dropped without a result.
  bool closed();
  void close();
  // Tests: waits until a result or the close.
  std::optional<OpenResult> wait();
  // Tests: waits until a result or the close, leaving the result in place.
  void wait_ready();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<OpenResult> result_;
  bool closed_ = false;
};

// How the worker obtains and prepares: the engine by default; tests replace
// these to block the worker or to inject faults.
struct WorkerHooks {
  std::function<EngineResult(const OpenContext&, const std::string& name, const std::optional<std::string>& path,
                             const cos::BufferPtr& bytes, const std::optional<std::string>& password)>
      prepare;
  std::function<void()> before_job;  // runs on the worker before each job
};

struct OpenJob {
  OpenContext context;
  std::shared_ptr<ResultChannel> channel;
  std::string name;
  std::optional<std::string> path;
  std::optional<std::string> password;
  OpenSource source;
  std::uint64_t number = 0;
};

class OpenQueue {
 public:
  explicit OpenQueue(WorkerHooks hooks = {});
  void set_repaint_handle(shell::RepaintRef handle);
  // Drops the waiting jobs and the repaint handle; the worker ends after its current job.
  void close();

  // Interface side of queue_open: refusal text or accepted.
  std::optional<std::string> push(OpenJob job);
  // The worker's body.
  static void run_worker(std::shared_ptr<OpenQueue> queue);

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<OpenJob> waiting_;
  shell::RepaintRef repaint_;
  bool closed_ = false;
  WorkerHooks hooks_;
};

// What the application keeps for a queued request until its result arrives.
struct PendingOpen {
  std::shared_ptr<ResultChannel> receiver;
  std::string name;
  std::optional<std::string> path;
  std::optional<RecoveryMeta> recovery;
  std::optional<FileStamp> file_stamp;
  LinkDestination destination;
  std::optional<std::string> command;
  std::uint64_t number = 0;
  bool activate = true;
};

// The application members the queue works with.
struct OpenState {
  std::shared_ptr<OpenQueue> open_queue;
  std::uint64_t next_open_id = 0;
  std::vector<PendingOpen> pending_opens;
  WorkerHooks hooks;  // for the queue made on the first request
  // Tests: replaces the thread start, to make it fail.
  std::function<std::optional<std::string>(std::shared_ptr<OpenQueue>)> start_thread;
  ~OpenState();
};

// Queues the request; returns its number or the refusal text.
std::expected<std::uint64_t, std::string> queue_open(OpenState& state, const engine::Session& session,
                                                     const shell::RepaintRef& repaint, OpenRequest request);

// The engine's open under a fault guard; faults become the not-readable error
// "reading it failed unexpectedly ({m})".
EngineResult prepare_document_on_worker(const OpenContext& context, const std::string& name,
                                        const std::optional<std::string>& path, const cos::BufferPtr& bytes,
                                        const std::optional<std::string>& password);
EngineResult prepare_document_job(const engine::Session& session, const std::string& name,
                                  const std::optional<std::string>& path, const cos::BufferPtr& bytes,
                                  const std::optional<std::string>& password);

// Reads a whole regular file; FIFOs, devices and folders are refused at once.
std::expected<cos::BufferPtr, std::string> read_regular_file(const std::string& path);

}  // namespace quill::ui::open
