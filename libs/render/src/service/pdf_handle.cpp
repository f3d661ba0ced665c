#include "render/pdf_handle.hpp"

#include <chrono>

#include <fmt/format.h>

#include "service/mupdf_base.hpp"
#include "text/page_access.hpp"
#include "service/page_job.hpp"
#include "service/job_limits.hpp"
#include "service/parsed_document.hpp"
#include "render/limits.hpp"
#include "render/crash_message.hpp"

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
    if (context) parsed = parse_document(base, bytes, options.password.get(), ParseBounds{job_time_limit, nullptr});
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

bool PdfHandle::is_parsed() const { return impl_->parsed != nullptr; }
std::uint64_t PdfHandle::page_count() const { return impl_->parsed ? impl_->parsed->page_count() : 0; }
const PdfHandle::Counters& PdfHandle::counters() const { return impl_->counters; }
const HandleOptions& PdfHandle::options() const { return impl_->options; }

}  // namespace quill::render
