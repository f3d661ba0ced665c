// What a render service shares with its worker threads: the one parse of the
// document they share (realised as a MuPDF document per worker), what each worker is doing (so the service can put a
// time limit on it), the pages that crashed or hung, and statistics.
//
// Lock order: `statuses` before `stop_flags`; every other lock is taken alone.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "render/change_counter.hpp"
#include "render/guarded.hpp"
#include "render/job_queue.hpp"
#include "render/limits.hpp"
#include "render/render_request.hpp"
#include "render/shared_flag.hpp"

namespace quill::render {

class MupdfBase;
class ParsedDocument;

enum class SharedParseState : std::uint8_t {
  NotStarted,          // no worker has parsed the document yet
  Parsing,             // one worker parses it; the others wait
  Ready,               // parsed; `parse` holds it, or nothing when parsing failed
  RetiredAfterReady,   // retired after it was ready: each job parses for itself
  RetiredBeforeReady,  // retired before it was ready: jobs cannot be parsed
};

struct SharedParse {
  SharedParseState state = SharedParseState::NotStarted;
  std::shared_ptr<ParsedDocument> parse;
};

// Phases of a busy worker.
inline constexpr std::uint8_t phase_obtaining_parse = 0;
inline constexpr std::uint8_t phase_shared_parse = 1;
inline constexpr std::uint8_t phase_own_parse = 2;

struct WorkerStatus {
  std::optional<RenderRequest> job;  // absent: idle
  std::chrono::steady_clock::time_point phase_started{};
  FlagPtr cancel;  // raised to ask the worker to give the job up
  FlagPtr keep;    // lowered when the job's result must not be delivered
  std::uint8_t phase = phase_obtaining_parse;
};

struct FailedPage {
  std::uint64_t page = 0;
  bool text = false;
  friend bool operator==(const FailedPage&, const FailedPage&) = default;
};

struct FailedPageHash {
  std::uint64_t seed = 0;
  std::size_t operator()(const FailedPage& p) const noexcept;
};

// Only ever incremented.
struct PoolCounters {
  std::atomic<std::uint64_t> parses{0};
  std::atomic<std::uint64_t> jobs{0};
  std::atomic<std::uint64_t> tile_jobs{0};
  std::atomic<std::uint64_t> text_jobs{0};
  std::atomic<std::uint64_t> raster_jobs{0};
  std::atomic<std::uint64_t> raster_pages{0};
};

class WorkerPool {
 public:
  WorkerPool(std::shared_ptr<JobQueue> queue, std::shared_ptr<MupdfBase> mupdf);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  const std::shared_ptr<JobQueue> queue;
  // The service's MuPDF base context, whose memory budget the workers' own
  // bases share; null when MuPDF could not start.
  const std::shared_ptr<MupdfBase> mupdf;
  // Lowered once, when the shared parse is retired; results made with the
  // shared parse carry it as a validity flag.
  const FlagPtr shared_parse_valid = make_flag(true);
  Guarded<SharedParse> shared_parse;
  ChangeCounter shared_parse_changed;
  // One per started or attempted worker, in spawn order; a worker's index is
  // its position.
  Guarded<std::vector<WorkerStatus>> statuses;
  Guarded<std::unordered_set<FailedPage, FailedPageHash>> failed_pages;
  Guarded<std::vector<FlagPtr>> stop_flags;
  PoolCounters counters;
  // The longest a parse of the document may take (the service's job time
  // limit), in nanoseconds.
  std::atomic<std::int64_t> parse_time_limit{std::chrono::nanoseconds(job_time_limit).count()};

  // Records a busy worker's new phase (restarting its clock when it changed);
  // false when the worker's slot is missing or idle.
  bool set_phase(std::size_t index, std::uint8_t phase);
  // No worker uses the shared parse again: a Ready parse is dropped.
  void retire_shared_parse();
};

}  // namespace quill::render
