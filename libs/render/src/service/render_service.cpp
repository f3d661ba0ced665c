#include "render/render_service.hpp"

#include <fmt/format.h>

#include "service/mupdf_base.hpp"
#include "render/limits.hpp"
#include "render/log.hpp"
#include "render/render_worker.hpp"

namespace quill::render {

RenderService::RenderService(cos::SharedBytes bytes, std::size_t worker_count, HandleOptions options,
                             bool inline_jobs)
    : time_limit_(job_time_limit), options_(std::move(options)), bytes_(std::move(bytes)) {
  const std::size_t workers = inline_jobs ? 0 : std::max<std::size_t>(worker_count, 1);
  queue_ = std::make_shared<JobQueue>(ready_byte_budget, max_ready_results);
  queue_closer_ = queue_;
  pool_ = std::make_shared<WorkerPool>(queue_, workers > 0 ? MupdfBase::create() : nullptr);
  *spawn_budget_.lock() = workers;
  for (std::size_t i = 0; i < workers; ++i) spawn_worker();
  auto threads = threads_.lock();
  if (threads->empty()) {
    inline_.lock()->emplace(bytes_, options_);
    inline_active_ = true;
  }
}

RenderService::~RenderService() { shut_down(); }

bool RenderService::spawn_worker() {
  std::size_t index = 0;
  {
    auto statuses = pool_->statuses.lock();
    statuses->push_back(WorkerStatus{});
    index = statuses->size() - 1;
  }
  FlagPtr stop = make_flag(false);
  pool_->stop_flags.lock()->push_back(stop);
  auto [sender, receiver] = make_doorbell();
  auto args = std::make_shared<WorkerArgs>(
      WorkerArgs{index, bytes_, options_, pool_, std::move(receiver), queue_, std::move(stop)});
  auto thread = WorkerThread::spawn(fmt::format("brightfolio-render-{}", index), worker_stack_size,
                                    [args]() mutable { worker_main(std::move(*args)); });
  if (!thread) {
    log_error("brightfolio_render::raster", fmt::format("could not spawn render worker {}: {}", index, thread.error()));
    return false;
  }
  doorbells_.lock()->push_back(std::move(sender));
  threads_.lock()->push_back(std::move(*thread));
  return true;
}

void RenderService::ring_doorbells() {
  auto doorbells = doorbells_.lock();
  for (DoorbellSender& doorbell : *doorbells) doorbell.ring();
}

void RenderService::request(std::vector<RenderRequest> jobs) {
  if (shut_down_) return;
  std::optional<std::vector<RenderRequest>> to_cancel = queue_->replace_wanted(std::move(jobs));
  if (to_cancel && !to_cancel->empty()) {
    auto statuses = pool_->statuses.lock();
    for (WorkerStatus& status : *statuses) {
      if (!status.job) continue;
      if (std::find(to_cancel->begin(), to_cancel->end(), *status.job) == to_cancel->end()) continue;
      if (status.cancel) status.cancel->raise();
      if (status.keep) status.keep->lower();
    }
  }
  ring_doorbells();
}

std::size_t RenderService::live_worker_count() {
  auto threads = threads_.lock();
  std::size_t live = 0;
  for (const WorkerThread& thread : *threads) live += thread.is_finished() ? 0 : 1;
  return live;
}

std::vector<WorkerThread> RenderService::into_worker_handles() && {
  std::vector<WorkerThread> handles = std::move(*threads_.lock());
  threads_.lock()->clear();
  shut_down();
  return handles;
}

void RenderService::shut_down() {
  if (shut_down_) return;
  shut_down_ = true;
  {
    auto statuses = pool_->statuses.lock();
    for (WorkerStatus& status : *statuses) {
      if (!status.job) continue;
      if (status.cancel) status.cancel->raise();
      if (status.keep) status.keep->lower();
    }
  }
  {
    auto stops = pool_->stop_flags.lock();
    for (const FlagPtr& stop : *stops) stop->raise();
  }
  pool_.reset();
  doorbells_.lock()->clear();
  queue_closer_->close();
  queue_closer_.reset();
  queue_.reset();
  bytes_ = {};
  options_ = {};
  threads_.lock()->clear();
  inline_.lock()->reset();
}

std::size_t prune_finished_workers(std::vector<WorkerThread>& handles) {
  std::erase_if(handles, [](const WorkerThread& thread) { return thread.is_finished(); });
  return handles.size();
}

}  // namespace quill::render
