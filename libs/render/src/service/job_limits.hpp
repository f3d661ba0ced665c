// Bounds on what MuPDF may do for one job: the bytes its allocations may hold
// (per job, and for everything one base context serves), a deadline, and the
// job's stop words. MuPDF has no such options of its own, so the bounds sit in
// the allocator and in the stream it reads the file through: once a bound is
// passed, allocations are refused and reads fail, and MuPDF unwinds with an
// error at its next step.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include <cos/shared_bytes.hpp>

#include "service/mupdf_call.hpp"
#include "render/shared_flag.hpp"

namespace quill::render {

// Counts every byte MuPDF holds through one allocator and refuses what would
// pass the limit. Thread-safe; outlives every context made with `alloc`.
//
// Many threads allocate through one budget at a high rate, so the count is
// kept in shards, one cache line each, that threads share by a number of
// their own: a shard takes bytes from the common count in chunks and keeps
// what its threads free for their next allocations. At most the limit is
// ever taken from the common count; spare bytes held by shards can refuse an
// allocation slightly before the limit is reached.
class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t limit);
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  fz_alloc_context* alloc() { return &alloc_; }
  // Bytes taken from the budget (held by MuPDF or spare in a shard).
  std::uint64_t used() const { return used_.load(std::memory_order_relaxed); }
  std::uint64_t limit() const { return limit_; }

  // Internal to the allocator functions.
  bool reserve(std::uint64_t bytes);
  void release(std::uint64_t bytes);

 private:
  static constexpr std::size_t shard_count = 16;
  struct alignas(64) Shard {
    std::atomic<std::uint64_t> spare{0};
  };
  bool take_common(std::uint64_t bytes);

  const std::uint64_t limit_;
  alignas(64) std::atomic<std::uint64_t> used_{0};
  Shard shards_[shard_count];
  fz_alloc_context alloc_{};
};

// The calling thread's current job, as the allocator and the file stream see
// it. Set for the length of a scope; scopes nest, the inner one rules.
struct JobLimits {
  std::uint64_t memory_cap = 0;  // bytes the job may hold; 0 = no cap of its own
  std::optional<std::chrono::steady_clock::time_point> deadline;
  int* abort_word = nullptr;  // the job's cookie abort word (raised by other threads)
  const Flag* stop = nullptr;       // the worker's stop flag

  // Net bytes allocated on this thread while the scope lasts.
  std::int64_t held = 0;
  // Once true, stays true: the job is over its deadline or was stopped.
  bool ended = false;
  std::uint32_t ticks = 0;

  // True when the job must stop: its abort word or stop flag is raised, or
  // its deadline has passed (the clock is read every few calls).
  bool should_end();
};

class JobLimitsScope {
 public:
  explicit JobLimitsScope(JobLimits& limits);
  ~JobLimitsScope();
  JobLimitsScope(const JobLimitsScope&) = delete;
  JobLimitsScope& operator=(const JobLimitsScope&) = delete;

 private:
  JobLimits* previous_;
};

// The limits of the calling thread's current job; null outside a scope.
JobLimits* current_job_limits();

// A stream over the bytes, in place, that hands MuPDF the file in chunks and
// fails a read once the current job must end. The bytes must outlive the
// stream (the document keeps its stream).
fz_stream* open_limited_stream(fz_context* ctx, const unsigned char* data, std::size_t size);

}  // namespace quill::render
