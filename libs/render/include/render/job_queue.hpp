// The state a render service shares with its workers: which jobs the caller
// wants and how urgently, which wait for a worker, which are being worked on,
// and which finished results wait to be collected. One lock guards it; beside
// the lock, a change counter on which threads sleep until something changes.
//
// Promises: the most urgent wanted job starts first; work nobody wants any
// more is dropped at every step; uncollected results stay within 32 entries
// and 32 MiB (one over-budget result is always taken into an empty queue),
// because workers take no job while the ready queue is full.
//
// Lock order: no other lock is taken while the queue lock is held.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/change_counter.hpp"
#include "render/limits.hpp"
#include "render/render_request.hpp"
#include "render/render_result.hpp"
#include "render/shared_flag.hpp"

namespace quill::render {

// A finished job waiting to be collected; valid while every flag is true.
struct ReadyEntry {
  RenderResult result;
  std::vector<FlagPtr> flags;
  std::uint64_t cost = 0;

  bool valid() const;
};

class JobQueue {
 public:
  using WantedMap = std::unordered_map<RenderRequest, std::uint64_t, RenderRequestHash>;
  using JobSet = std::unordered_set<RenderRequest, RenderRequestHash>;

  // Everything behind the lock.
  struct State {
    std::vector<RenderRequest> stack;  // by descending position: the most urgent job is last
    std::deque<ReadyEntry> ready;
    WantedMap wanted;  // job -> position in the caller's list, 0 most urgent
    JobSet in_progress;
    std::uint64_t ready_bytes = 0;
    bool closed = false;
    std::uint64_t byte_budget = ready_byte_budget;
    std::uint64_t max_ready = max_ready_results;

    // The job's position; a job no longer wanted counts as unwanted_position.
    std::uint64_t position_of(const RenderRequest& job) const;
    // Puts a job back on the stack in order of its position: forgets it as in
    // progress; drops it when the queue is closed or the job is not wanted;
    // leaves the stack alone when an equal job already waits there.
    void push_by_priority(const RenderRequest& job);
  };

  class Access {
   public:
    Access(std::mutex& m, State& s) : lock_(m), state_(&s) {}
    State& operator*() const { return *state_; }
    State* operator->() const { return state_; }
    std::unique_lock<std::mutex>& lock() { return lock_; }

   private:
    std::unique_lock<std::mutex> lock_;
    State* state_;
  };

  explicit JobQueue(std::uint64_t byte_budget = ready_byte_budget, std::uint64_t max_ready = max_ready_results);
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  Access lock() { return Access(mutex_, state_); }
  ChangeCounter& changed() { return changed_; }

  // The most urgent waiting job, now in progress; none while the queue is
  // closed, the ready queue is full or nothing waits.
  std::optional<RenderRequest> take_next();
  // True when the worker should skip the job (no longer wanted, or the queue
  // is closed); the job has then been forgotten as in progress.
  bool still_wanted(const RenderRequest& job);
  // Puts a job back for another attempt.
  void requeue(const RenderRequest& job);
  // Forgets a job as in progress without a result.
  void finish_in_progress(const RenderRequest& job);
  // Hands a finished job to the ready queue, waiting (in 25 ms slices) while
  // it is full. A result whose flags have fallen goes back on the stack
  // instead. True means the queue is closed and the worker should end.
  bool deliver(RenderResult result, std::vector<FlagPtr> flags);
  // Shuts the queue: nothing waits, nothing is wanted, nothing is ready.
  void close();

  // The caller's new wanted list, most urgent first: drops repeats, keeps the
  // ready results still wanted, restacks the waiting jobs. Gives the jobs in
  // progress that are no longer wanted (to cancel), or none when closed.
  std::optional<std::vector<RenderRequest>> replace_wanted(std::vector<RenderRequest> list);
  // Removes and returns the ready result for the most urgent wanted job;
  // entries of unwanted jobs are dropped, entries whose flags fell go back on
  // the stack.
  std::optional<RenderResult> collect();
  // Puts a failure built by the service at the front of the ready queue,
  // pushing entries at the back onto the stack while it is full. Dropped when
  // the queue is closed or the job no longer wanted.
  void put_failure_front(RenderResult failure);

  struct ReadyStats {
    std::size_t entries = 0;
    std::uint64_t bytes = 0;
  };
  ReadyStats ready_stats();

  // The bytes a ready result is charged: the record, 4 per pixel of the pixel
  // buffer's capacity, the error text's capacity, and the page text's lists
  // and word texts.
  static std::uint64_t entry_cost(const RenderResult& result);

 private:
  std::mutex mutex_;
  State state_;
  ChangeCounter changed_;
};

}  // namespace quill::render
