#include "render/render_worker.hpp"

#include <chrono>

#include <fmt/format.h>

#include "service/mupdf_base.hpp"
#include "service/page_job.hpp"
#include "service/parsed_document.hpp"
#include "render/crash_message.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

enum class Held { None, Shared, Own };

class Worker {
 public:
  explicit Worker(WorkerArgs args) : a_(std::move(args)) {}

  const std::shared_ptr<MupdfBase>& base() const { return base_; }

  void run() {
    warnings_ = std::make_shared<WarningRecord>();
    while (step()) {
    }
  }

 private:
  // One turn of the loop; false ends the thread.
  bool step() {
    if (held_ == Held::Shared && !a_.pool->shared_parse_valid->get()) drop_parse();

    std::optional<RenderRequest> next = a_.queue->take_next();
    if (!next) return wait_for_work();
    const RenderRequest job = *next;
    if (a_.queue->still_wanted(job)) return true;

    // A base of its own, made with the first job: workers sharing one would
    // queue on its allocation lock. The budget is the service's.
    if (!base_ && a_.pool->mupdf) {
      base_ = MupdfBase::create(a_.pool->mupdf->budget(), worker_store_bytes);
      context_ = InterpreterContext::create(base_);
    }

    const FlagPtr cancel = make_flag(false);
    const FlagPtr keep = make_flag(true);
    const std::uint64_t n = job.page + 1;

    bool failed_before = false;
    {
      auto failed = a_.pool->failed_pages.lock();
      failed_before = failed->contains(FailedPage{job.page, job.text});
    }
    if (failed_before) {
      RenderResult skipped = RenderResult::failure(
          job, fmt::format("page {} was skipped earlier because rendering failed or took too long", n));
      return !a_.queue->deliver(std::move(skipped), {});
    }

    const auto start = std::chrono::steady_clock::now();
    PoolCounters& counters = a_.pool->counters;
    counters.jobs.fetch_add(1, std::memory_order_relaxed);
    if (job.is_tile()) counters.tile_jobs.fetch_add(1, std::memory_order_relaxed);
    if (job.text) {
      counters.text_jobs.fetch_add(1, std::memory_order_relaxed);
    } else {
      counters.raster_jobs.fetch_add(1, std::memory_order_relaxed);
      counters.raster_pages.fetch_add(1, std::memory_order_relaxed);
    }

    {
      auto list = a_.pool->statuses.lock();
      if (a_.index < list->size()) {
        (*list)[a_.index] = WorkerStatus{job, std::chrono::steady_clock::now(), cancel, keep, phase_for_held()};
      }
    }
    if (a_.queue->still_wanted(job)) return release_slot();

    if (held_ == Held::None) {
      switch (obtain_parse(cancel)) {
        case Obtained::Parse: break;
        case Obtained::GiveBack:
          if (!release_slot()) return false;
          a_.queue->requeue(job);
          return true;
        case Obtained::EndThread: return false;
      }
    }

    // The parse's document for this thread alone (still in the parse phase:
    // opening one is a parse, held to its own time limit).
    if (parse_) {
      lease_ = parse_->lease(base_, cancel.get(), a_.stop.get());
      if (!lease_ && stopping(cancel)) {
        drop_parse();
        if (!release_slot()) return false;
        a_.queue->requeue(job);
        return true;
      }
    }

    const bool on_shared = held_ == Held::Shared;
    if (!a_.pool->set_phase(a_.index, on_shared ? phase_shared_parse : phase_own_parse)) return false;
    if (a_.queue->still_wanted(job)) return release_slot();

    std::vector<FlagPtr> flags;
    bool flags_set = false;
    PageJobOutput output;
    if (on_shared && !a_.pool->shared_parse_valid->get()) {
      output = FailedOutput{"the shared parser was retired", false};
      flags = {keep, a_.pool->shared_parse_valid};
      flags_set = true;
    } else if (!parse_ || !lease_ || !context_) {
      output = FailedOutput{"the document could not be parsed", false};
    } else {
      JobSettings settings = settings_for_job(
          make_interpreter_settings(a_.options.interpreter_list, a_.options.settings_switch), warnings_);
      settings.cancel = cancel;
      warnings_->lock()->clear();
      try {
        output = run_page_job(*context_, *lease_, settings, a_.options, job, a_.stop.get());
      } catch (...) {
        output = FailedOutput{
            fmt::format("renderer crashed on page {}: {}", n, crash_message(std::current_exception())), true};
      }
      if (const auto* failed = std::get_if<FailedOutput>(&output); failed && failed->crashed) {
        a_.pool->failed_pages.lock()->insert(FailedPage{job.page, job.text});
        // The crashed parse may be damaged: nobody uses it again.
        if (on_shared) a_.pool->retire_shared_parse();
        flags = {keep};
        flags_set = true;
      }
    }

    // Other workers may use the document while this one delivers.
    lease_.reset();
    std::vector<InterpreterWarning> warnings = std::move(*warnings_->lock());
    RenderResult result = RenderResult::from_output(job, start, std::move(output), std::move(warnings));
    if (!release_slot()) return false;
    if (!flags_set) {
      flags = {keep};
      if (on_shared) flags.push_back(a_.pool->shared_parse_valid);
    }
    if (a_.queue->deliver(std::move(result), std::move(flags))) return false;
    // Every job obtains its parse afresh.
    drop_parse();
    return true;
  }

  enum class Obtained { Parse, GiveBack, EndThread };

  bool stopping(const FlagPtr& cancel) const { return cancel->get() || a_.stop->get(); }

  // Step 9: the shared parse, a private one, or none.
  Obtained obtain_parse(const FlagPtr& cancel) {
    WorkerPool& pool = *a_.pool;
    for (;;) {
      if (stopping(cancel)) return Obtained::GiveBack;
      SharedParseState state;
      std::shared_ptr<ParsedDocument> ready;
      std::uint32_t seen = 0;
      {
        auto shared = pool.shared_parse.lock();
        state = shared->state;
        if (state == SharedParseState::NotStarted) shared->state = SharedParseState::Parsing;
        if (state == SharedParseState::Ready) ready = shared->parse;
        if (state == SharedParseState::Parsing) seen = pool.shared_parse_changed.load();
      }
      switch (state) {
        case SharedParseState::NotStarted: {
          pool.counters.parses.fetch_add(1, std::memory_order_relaxed);
          std::shared_ptr<ParsedDocument> made = parse();
          bool private_parse = false;
          {
            auto shared = pool.shared_parse.lock();
            if (shared->state == SharedParseState::Parsing) {
              shared->state = SharedParseState::Ready;
              shared->parse = made;
              hold(made, Held::Shared);
            } else {
              private_parse = shared->state == SharedParseState::RetiredAfterReady;
            }
          }
          pool.shared_parse_changed.bump();
          if (private_parse) {
            made.reset();
            return parse_privately(cancel);
          }
          return after_obtaining(cancel);
        }
        case SharedParseState::Parsing:
          pool.shared_parse_changed.wait_for_change(seen, parse_wait_slice);
          if (a_.doorbell.try_take() == DoorbellReceiver::Poll::Closed) {
            // The service is gone: give the job back, or go on without a parse.
            if (stopping(cancel)) return Obtained::GiveBack;
            return Obtained::Parse;
          }
          continue;
        case SharedParseState::Ready:
          hold(std::move(ready), Held::Shared);
          return after_obtaining(cancel);
        case SharedParseState::RetiredAfterReady:
          return parse_privately(cancel);
        case SharedParseState::RetiredBeforeReady:
          return after_obtaining(cancel);
      }
    }
  }

  Obtained parse_privately(const FlagPtr& cancel) {
    if (!stopping(cancel)) {
      if (!a_.pool->set_phase(a_.index, phase_obtaining_parse)) return Obtained::EndThread;
      a_.pool->counters.parses.fetch_add(1, std::memory_order_relaxed);
      hold(parse(), Held::Own);
    }
    return after_obtaining(cancel);
  }

  Obtained after_obtaining(const FlagPtr& cancel) {
    if (stopping(cancel)) {
      drop_parse();
      return Obtained::GiveBack;
    }
    return Obtained::Parse;
  }

  std::shared_ptr<ParsedDocument> parse() {
    if (!base_) return nullptr;
    const ParseBounds bounds{std::chrono::nanoseconds(a_.pool->parse_time_limit.load()), a_.stop.get()};
    return parse_document(base_, a_.bytes, a_.options.password.get(), bounds, a_.options.layers);
  }

  // With no job: sleeps on the doorbell; false ends the thread. While the
  // shared parse has spare documents, wakes now and then to drop those idle
  // for long.
  bool wait_for_work() {
    std::shared_ptr<ParsedDocument> shared;
    {
      auto state = a_.pool->shared_parse.lock();
      if (state->state == SharedParseState::Ready) shared = state->parse;
    }
    if (!shared || shared->document_count() <= 1) return a_.doorbell.wait();
    shared.reset();
    switch (a_.doorbell.wait_for(std::chrono::duration_cast<std::chrono::milliseconds>(idle_document_lifetime))) {
      case DoorbellReceiver::Poll::Woken: return true;
      case DoorbellReceiver::Poll::Closed: return false;
      case DoorbellReceiver::Poll::Empty: break;
    }
    {
      auto state = a_.pool->shared_parse.lock();
      if (state->state == SharedParseState::Ready) shared = state->parse;
    }
    if (shared) shared->drop_idle(idle_document_lifetime);
    return true;
  }

  void hold(std::shared_ptr<ParsedDocument> parse, Held kind) {
    parse_ = std::move(parse);
    held_ = parse_ ? kind : Held::None;
  }

  void drop_parse() {
    lease_.reset();
    parse_.reset();
    held_ = Held::None;
  }

  std::uint8_t phase_for_held() const {
    switch (held_) {
      case Held::None: return phase_obtaining_parse;
      case Held::Shared: return phase_shared_parse;
      case Held::Own: return phase_own_parse;
    }
    return phase_obtaining_parse;
  }

  // Makes this worker's slot idle; false when it already was (the service
  // gave up on this worker), which ends the thread.
  bool release_slot() {
    auto list = a_.pool->statuses.lock();
    if (a_.index >= list->size()) return true;
    WorkerStatus& status = (*list)[a_.index];
    if (!status.job) return false;
    status = WorkerStatus{};
    return true;
  }

  WorkerArgs a_;
  std::shared_ptr<MupdfBase> base_;
  std::unique_ptr<InterpreterContext> context_;
  std::shared_ptr<WarningRecord> warnings_;
  std::shared_ptr<ParsedDocument> parse_;
  DocumentLease lease_;
  Held held_ = Held::None;
};

}  // namespace

void worker_main(WorkerArgs args) {
  std::shared_ptr<WorkerPool> pool = args.pool;
  std::shared_ptr<MupdfBase> base;
  {
    Worker worker(std::move(args));
    worker.run();
    base = worker.base();
  }
  // Nobody else works in this thread's documents.
  std::shared_ptr<ParsedDocument> shared;
  {
    auto state = pool->shared_parse.lock();
    shared = state->parse;
  }
  if (shared && base) shared->drop_documents_of(base.get());
}

}  // namespace quill::render
