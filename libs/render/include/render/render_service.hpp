// The per-document service through which the program gets page rasters and
// page text without blocking its interface thread. The caller states the jobs
// it wants, most urgent first, whenever its view changes (`request`), and
// collects at most one finished result per call (`poll`), typically once a
// frame. Worker threads ("brightfolio-render-{i}") share one parse of the
// document, each working in a MuPDF document of its own over the service's
// bytes, so that pages load, record and draw in parallel; all of them hold
// their memory within `render_memory_budget`. The poll is also their
// watchdog. With no worker thread the poll runs the jobs itself.
//
// `request`, `poll`, `live_worker_count` and the destructor are called from one
// thread (the caller's). Dropping the service returns at once: workers are
// never joined; they notice and end on their own, and what they hold (pool,
// queue, bytes, MuPDF contexts) is freed when the last of them lets go.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <cos/shared_bytes.hpp>

#include "render/doorbell.hpp"
#include "render/guarded.hpp"
#include "render/handle_options.hpp"
#include "render/job_queue.hpp"
#include "render/pdf_handle.hpp"
#include "render/render_request.hpp"
#include "render/render_result.hpp"
#include "render/worker_pool.hpp"
#include "render/worker_thread.hpp"

namespace quill::render {

class RenderService {
 public:
  // Starts `worker_count` workers (at least one), or none when `inline_jobs`
  // is set; with no worker running (none asked for, or none could start) the
  // document is parsed at once on the calling thread and jobs run inside
  // `poll`.
  RenderService(cos::SharedBytes bytes, std::size_t worker_count, HandleOptions options, bool inline_jobs);
  ~RenderService();
  RenderService(const RenderService&) = delete;
  RenderService& operator=(const RenderService&) = delete;

  // Replaces the wanted jobs; the first is the most urgent, an empty list
  // withdraws all. Results still wanted survive; busy workers whose job is no
  // longer wanted are cancelled.
  void request(std::vector<RenderRequest> jobs);

  // The finished result of the most urgent wanted job, if any. Also gives up
  // pages that a worker has spent longer than the time limit on, replacing the
  // stuck worker while the spawn budget lasts.
  std::optional<RenderResult> poll();

  // Worker threads that have not finished.
  std::size_t live_worker_count();

  // Shuts the service down and hands back its threads' handles, so that the
  // caller can see them end (`prune_finished_workers`). The service does
  // nothing afterwards.
  std::vector<WorkerThread> into_worker_handles() &&;

  // The longest a worker may spend on one page; 20 s unless lowered (tests).
  // Parses of the document are held to the same limit.
  void set_time_limit(std::chrono::nanoseconds limit) {
    time_limit_ = limit;
    if (pool_) pool_->parse_time_limit.store(limit.count());
  }

  bool runs_inline() const { return inline_active_; }
  // Shared state, for statistics and tests.
  const std::shared_ptr<WorkerPool>& pool() const { return pool_; }
  const std::shared_ptr<JobQueue>& queue() const { return queue_; }

 private:
  bool spawn_worker();
  void ring_doorbells();
  void shut_down();
  std::optional<RenderResult> poll_inline();
  void watchdog_sweep();

  Guarded<std::optional<PdfHandle>> inline_;
  bool inline_active_ = false;
  std::chrono::nanoseconds time_limit_;
  HandleOptions options_;
  std::shared_ptr<WorkerPool> pool_;
  std::shared_ptr<JobQueue> queue_closer_;
  std::shared_ptr<JobQueue> queue_;
  cos::SharedBytes bytes_;
  Guarded<std::vector<DoorbellSender>> doorbells_;
  Guarded<std::vector<WorkerThread>> threads_;
  Guarded<std::size_t> spawn_budget_;
  Guarded<std::uint64_t> timed_out_;
  bool shut_down_ = false;
};

// Drops the handles of finished threads (keeping the order of the others)
// and returns how many remain.
std::size_t prune_finished_workers(std::vector<WorkerThread>& handles);

}  // namespace quill::render
