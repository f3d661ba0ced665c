#include "render/pdf_handle.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "service/mupdf_base.hpp"
#include "text/page_access.hpp"
#include "service/page_job.hpp"
#include "service/job_limits.hpp"
#include "service/parsed_document.hpp"
#include "render/limits.hpp"
#include "render/crash_message.hpp"
#include "render/worker_thread.hpp"

namespace quill::render {

struct PdfHandle::Impl {
  cos::SharedBytes bytes;
  HandleOptions options;
  InterpreterSettings settings;
  std::shared_ptr<MupdfBase> base;
  std::unique_ptr<InterpreterContext> context;
  std::shared_ptr<ParsedDocument> parsed;
  Counters counters;

  void parse() {
    parsed.reset();
    if (context) parsed = parse_document(base, bytes, options.password.get(), ParseBounds{job_time_limit, nullptr}, options.layers);
  }
};

PdfHandle::PdfHandle(cos::SharedBytes bytes, HandleOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->bytes = std::move(bytes);
  impl_->options = std::move(options);
  impl_->settings = make_interpreter_settings(impl_->options.interpreter_list, impl_->options.settings_switch);
  impl_->base = MupdfBase::create();
  impl_->context = InterpreterContext::create(impl_->base);
  impl_->parse();
  impl_->counters.parse_count = 1;
}

PdfHandle::~PdfHandle() {
  if (!impl_) return;
  // The parse may be dropped with this handle's context; the base goes last.
  impl_->parsed.reset();
  impl_->context.reset();
  impl_->base.reset();
}

PdfHandle::PdfHandle(PdfHandle&&) noexcept = default;
PdfHandle& PdfHandle::operator=(PdfHandle&&) noexcept = default;

RenderResult PdfHandle::render_page(const RenderRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  Impl& h = *impl_;
  if (!h.parsed) {
    return RenderResult::from_output(request, start, FailedOutput{"the document could not be parsed", false}, {});
  }
  h.counters.jobs += 1;
  if (request.is_tile()) h.counters.tile_jobs += 1;
  if (request.text) {
    h.counters.text_jobs += 1;
  } else {
    h.counters.raster_jobs += 1;
    h.counters.raster_pages += 1;
  }
  auto warnings = std::make_shared<WarningRecord>();
  const JobSettings settings = settings_for_job(h.settings, warnings);
  PageJobOutput output;
  if (DocumentLease document = h.parsed->lease(h.base, nullptr, nullptr)) {
    output = run_page_job(*h.context, *document, settings, h.options, request);
  } else {
    output = FailedOutput{"the document could not be parsed", false};
  }
  std::vector<InterpreterWarning> taken = std::move(*warnings->lock());
  if (const auto* failed = std::get_if<FailedOutput>(&output); failed && failed->crashed) {
    // Nothing of the crashed interpreter's state survives into the next job.
    h.parse();
    h.counters.parse_count += 1;
  }
  return RenderResult::from_output(request, start, std::move(output), std::move(taken));
}

std::expected<PageText, std::string> PdfHandle::extract_text(std::uint64_t page, TextCaptureOptions options) {
  Impl& h = *impl_;
  if (!h.parsed) return std::unexpected(std::string("the document could not be parsed"));
  if (h.counters.text_jobs != UINT64_MAX) h.counters.text_jobs += 1;
  try {
    DocumentLease document = h.parsed->lease(h.base, nullptr, nullptr);
    if (!document) return std::unexpected(std::string("the document could not be parsed"));
    JobLimits limits;
    limits.memory_cap = page_job_memory_cap;
    JobLimitsScope scope(limits);
    DocumentSession session(*h.context, *document, nullptr, nullptr);
    PageAccess access{h.context->get(), document->document(), h.parsed->page_count(), nullptr, &session};
    return capture_page_text(access, page, h.settings, std::move(options));
  } catch (...) {
    return std::unexpected(fmt::format("text extraction failed: {}", crash_message(std::current_exception())));
  }
}

std::vector<std::expected<PageText, std::string>> PdfHandle::extract_document_text(TextCaptureOptions options,
                                                                                   std::size_t threads,
                                                                                   const Flag* cancel) {
  Impl& h = *impl_;
  using PageResult = std::expected<PageText, std::string>;
  const std::uint64_t pages = page_count();
  std::vector<PageResult> out;
  if (!h.parsed || !h.context) return out;
  out.resize(pages, PageResult(std::unexpected(std::string())));
  h.counters.text_jobs = pages > UINT64_MAX - h.counters.text_jobs ? UINT64_MAX : h.counters.text_jobs + pages;

  const auto raised = [cancel] { return cancel != nullptr && cancel->get(); };
  const auto cancelled = [](std::uint64_t page) { return fmt::format("page {} was cancelled", page + 1); };
  std::atomic<std::uint64_t> next{0};
  const std::shared_ptr<ParsedDocument> parsed = h.parsed;
  const InterpreterSettings& settings = h.settings;
  // Takes pages until none is left; each thread works in a document of its
  // own base, leased once.
  const auto work = [&](InterpreterContext& context, const std::shared_ptr<MupdfBase>& base, DocumentLease& document) {
    for (std::uint64_t page = next++; page < pages; page = next++) {
      if (raised()) {
        out[page] = std::unexpected(cancelled(page));
        continue;
      }
      if (!document) document = parsed->lease(base, cancel, nullptr);
      if (!document) {
        out[page] = std::unexpected(raised() ? cancelled(page) : std::string("the document could not be parsed"));
        continue;
      }
      try {
        JobLimits limits;
        limits.memory_cap = page_job_memory_cap;
        limits.stop = cancel;
        JobLimitsScope scope(limits);
        DocumentSession session(context, *document, nullptr, nullptr);
        PageAccess access{context.get(), document->document(), pages, nullptr, &session};
        PageResult text = capture_page_text(access, page, settings, options);
        out[page] = raised() ? PageResult(std::unexpected(cancelled(page))) : std::move(text);
      } catch (...) {
        out[page] = std::unexpected(fmt::format("text extraction failed: {}", crash_message(std::current_exception())));
      }
    }
  };

  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // A thread opens a document of its own before its first page: worth it
  // from two pages a thread on.
  const std::uint64_t useful = std::max<std::uint64_t>(1, pages / 2);
  const std::size_t helpers = static_cast<std::size_t>(std::min<std::uint64_t>(threads, useful)) - 1;
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t running = 0;
  for (std::size_t i = 0; i < helpers; ++i) {
    {
      std::lock_guard lock(mutex);
      running += 1;
    }
    auto thread = WorkerThread::spawn(fmt::format("brightfolio-text-{}", i), worker_stack_size, [&] {
      {
        std::shared_ptr<MupdfBase> base = MupdfBase::create(h.base ? h.base->budget() : nullptr, worker_store_bytes);
        std::unique_ptr<InterpreterContext> context = InterpreterContext::create(base);
        if (context) {
          DocumentLease document;
          work(*context, base, document);
          // Nobody else works in this base's documents.
          document.discard();
        }
      }
      std::lock_guard lock(mutex);
      running -= 1;
      finished.notify_all();
    });
    if (!thread) {
      std::lock_guard lock(mutex);
      running -= 1;
      break;
    }
  }
  {
    DocumentLease document;
    work(*h.context, h.base, document);
  }
  std::unique_lock lock(mutex);
  finished.wait(lock, [&] { return running == 0; });
  return out;
}

bool PdfHandle::is_parsed() const { return impl_->parsed != nullptr; }
std::uint64_t PdfHandle::page_count() const { return impl_->parsed ? impl_->parsed->page_count() : 0; }
const PdfHandle::Counters& PdfHandle::counters() const { return impl_->counters; }
const HandleOptions& PdfHandle::options() const { return impl_->options; }

}  // namespace quill::render
