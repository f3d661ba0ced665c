// Collecting finished jobs, and the watchdog that gives up pages a worker has
// spent too long on. The watchdog runs only while the caller polls.
#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "render/render_service.hpp"

namespace quill::render {
namespace {

struct TimedOut {
  RenderRequest job;
  std::uint8_t phase = 0;
};

std::string overrun_message(const RenderRequest& job, std::chrono::nanoseconds limit) {
  const float seconds = std::max(std::chrono::duration<float>(limit).count(), 1.0f);
  return fmt::format("{} {} took longer than {:.0f} s and was skipped; the page may be damaged or extremely complex",
                     job.text ? "text extraction for page" : "page", job.page + 1, seconds);
}

}  // namespace

std::optional<RenderResult> RenderService::poll_inline() {
  std::optional<RenderRequest> job = queue_->take_next();
  if (!job) return std::nullopt;
  RenderResult result;
  {
    auto handle = inline_.lock();
    result = (*handle)->render_page(*job);
  }
  queue_->finish_in_progress(*job);
  return result;
}

std::optional<RenderResult> RenderService::poll() {
  if (shut_down_) return std::nullopt;
  if (inline_active_) return poll_inline();

  // 1. Sweep: statuses before stop_flags.
  std::vector<TimedOut> collected;
  {
    const auto now = std::chrono::steady_clock::now();
    auto statuses = pool_->statuses.lock();
    auto stops = pool_->stop_flags.lock();
    for (std::size_t i = 0; i < statuses->size(); ++i) {
      WorkerStatus& status = (*statuses)[i];
      if (!status.job || status.phase == phase_obtaining_parse) continue;
      const auto spent = std::max(now - status.phase_started, std::chrono::steady_clock::duration::zero());
      if (spent <= time_limit_) continue;
      collected.push_back(TimedOut{*status.job, status.phase});
      if (status.cancel) status.cancel->raise();
      if (status.keep) status.keep->lower();
      status = WorkerStatus{};
      if (i < stops->size()) (*stops)[i]->raise();
    }
  }

  // 2. Count them.
  if (!collected.empty()) {
    auto timed_out = timed_out_.lock();
    const std::uint64_t add = collected.size();
    *timed_out = *timed_out > UINT64_MAX - add ? UINT64_MAX : *timed_out + add;
  }

  // 3. Give each page up, and replace its worker.
  for (const TimedOut& t : collected) {
    // A hanging page may have left the shared parse in a bad state.
    pool_->retire_shared_parse();
    if (t.phase == phase_shared_parse) {
      // Another worker tries again with a fresh parse; nothing is reported.
      queue_->requeue(t.job);
    } else {
      pool_->failed_pages.lock()->insert(FailedPage{t.job.page, t.job.text});
      queue_->put_failure_front(RenderResult::failure(t.job, overrun_message(t.job, time_limit_)));
    }
    auto budget = spawn_budget_.lock();
    if (*budget > 0 && spawn_worker()) *budget -= 1;
  }

  // 4. Collect the most urgent wanted result.
  std::optional<RenderResult> result = queue_->collect();
  // Idle workers have something to take only while jobs wait; waking them
  // for nothing on every poll costs the polling thread a system call each.
  if (!queue_->lock()->stack.empty()) ring_doorbells();
  if (result) return result;

  // 6. Every worker stuck: answer waiting jobs instead of leaving them forever.
  std::size_t threads = threads_.lock()->size();
  const std::uint64_t timed_out = *timed_out_.lock();
  if (threads == 0 || timed_out < threads) return std::nullopt;
  std::optional<RenderRequest> job = queue_->take_next();
  if (!job) return std::nullopt;
  queue_->finish_in_progress(*job);
  return RenderResult::failure(
      *job, "all render workers exceeded their time limits; close and reopen the document to try again");
}

}  // namespace quill::render
