#include "service/page_job.hpp"

#include <atomic>
#include <climits>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "text/page_access.hpp"
#include "service/job_hooks.hpp"
#include "service/job_limits.hpp"
#include "service/page_display.hpp"
#include "service/recolour_device.hpp"
#include "render/crash_message.hpp"
#include "render/limits.hpp"
#include "render/page_text_capture.hpp"
#include "render/raster_plan.hpp"

namespace quill::render {
namespace {

// Records the page into a display list; plain C, runs inside mupdf_try.
fz_display_list* build_display_list(fz_context* ctx, pdf_page* page, fz_matrix ctm, int links_and_fields_only,
                                    fz_cookie* cookie) {
  fz_display_list* list = fz_new_display_list(ctx, fz_infinite_rect);
  fz_device* dev = nullptr;
  fz_var(dev);
  fz_try(ctx) {
    dev = fz_new_list_device(ctx, list);
    if (links_and_fields_only) {
      // Links have no appearance that MuPDF draws; form fields are its widgets.
      pdf_run_page_contents(ctx, page, dev, ctm, cookie);
      for (pdf_annot* widget = pdf_first_widget(ctx, page); widget; widget = pdf_next_widget(ctx, widget)) {
        pdf_run_annot(ctx, widget, dev, ctm, cookie);
      }
    } else {
      pdf_run_page(ctx, page, dev, ctm, cookie);
    }
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) { fz_drop_device(ctx, dev); }
  fz_catch(ctx) {
    fz_drop_display_list(ctx, list);
    fz_rethrow(ctx);
  }
  return list;
}

// Draws the display list into our pixel buffer; plain C, runs inside
// mupdf_try.
void draw_display_list(fz_context* ctx, fz_display_list* list, unsigned char* samples, int w, int h, fz_matrix ctm,
                       const ReadingParams* scheme, fz_cookie* cookie) {
  fz_pixmap* pix = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), w, h, nullptr, 1, w * 4, samples);
  fz_device* draw = nullptr;
  fz_device* recolour = nullptr;
  fz_var(draw);
  fz_var(recolour);
  fz_try(ctx) {
    draw = fz_new_draw_device(ctx, fz_identity, pix);
    fz_device* dev = draw;
    if (scheme != nullptr) {
      recolour = new_recolour_device(ctx, draw, *scheme);
      dev = recolour;
    }
    fz_run_display_list(ctx, list, dev, ctm, fz_make_rect(0, 0, static_cast<float>(w), static_cast<float>(h)),
                        cookie);
    if (recolour) fz_close_device(ctx, recolour);
    fz_close_device(ctx, draw);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, recolour);
    fz_drop_device(ctx, draw);
    fz_drop_pixmap(ctx, pix);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// The job's warnings go to its record while it runs; repeats of an earlier
// job's warning must not be swallowed by MuPDF's duplicate filter.
class WarningScope {
 public:
  WarningScope(InterpreterContext& context, WarningRecord* record) : context_(context) {
    context_.state().warnings = nullptr;
    fz_flush_warnings(context_.get());
    context_.state().warnings = record;
  }
  ~WarningScope() {
    fz_flush_warnings(context_.get());
    context_.state().warnings = nullptr;
  }

 private:
  InterpreterContext& context_;
};

// While the job runs, raising its cancel flag sets the cookie's abort word.
class CancelLink {
 public:
  CancelLink(const FlagPtr& cancel, fz_cookie* cookie) : cancel_(cancel) {
    if (cancel_) cancel_->link_abort(&cookie->abort);
  }
  ~CancelLink() {
    if (cancel_) cancel_->unlink_abort();
  }

 private:
  FlagPtr cancel_;
};

class Job {
 public:
  Job(InterpreterContext& context, MupdfDocument& document, const JobSettings& settings,
      const HandleOptions& options, const RenderRequest& request, const Flag* stop)
      : context_(context), document_(document), settings_(settings), options_(options), request_(request),
        stop_(stop), n_(request.page + 1) {}

  PageJobOutput run() {
    if (request_.page >= document_.page_count()) return FailedOutput{fmt::format("page {} does not exist", n_), false};
    WarningScope warnings(context_, settings_.warnings.get());
    CancelLink link(settings_.cancel, &cookie_);
    // A page past its memory share, or a job given up, fails at MuPDF's next
    // allocation or read.
    JobLimits limits;
    limits.memory_cap = page_job_memory_cap;
    limits.abort_word = &cookie_.abort;
    limits.stop = stop_;
    JobLimitsScope scope(limits);
    if (PageJobHook hook = page_job_hook()) {
      hook(request_, settings_.cancel.get(), stop_);
      if (aborted() || (stop_ != nullptr && stop_->get())) return cancelled();
    }
    return request_.text ? text() : raster();
  }

 private:
  // The abort word is raised from other threads.
  bool aborted() { return std::atomic_ref<int>(cookie_.abort).load(std::memory_order_relaxed) != 0; }

  FailedOutput cancelled() const { return {fmt::format("page {} was cancelled", n_), false}; }

  FailedOutput crash(const MupdfError& error) {
    if (error.aborted() || aborted()) return cancelled();
    return {fmt::format("{} {}: {}", request_.text ? "text extraction crashed on page" : "renderer crashed on page",
                        n_, error.message),
            true};
  }

  PageJobOutput text() {
    DocumentSession session(context_, document_, settings_.cancel.get(), stop_);
    if (!session.held()) return cancelled();
    PageAccess access{context_.get(), document_.document(), document_.page_count(), &cookie_, &session};
    auto captured = capture_page_text(access, request_.page, settings_.interpreter, TextCaptureOptions{});
    if (aborted()) return cancelled();
    if (!captured) return FailedOutput{fmt::format("page {} does not exist", n_), false};
    return TextOutput{std::make_shared<const PageText>(std::move(*captured))};
  }

  PageJobOutput raster() {
    fz_context* ctx = context_.get();
    pdf_document* doc = document_.document();
    const int number = static_cast<int>(request_.page);
    // The request's option byte replaces the settings' flag for rasters.
    const int links_only = request_.option != 0 ? 1 : 0;
    fz_cookie* cookie = &cookie_;

    DocumentSession session(context_, document_, settings_.cancel.get(), stop_);
    if (!session.held()) return cancelled();
    pdf_page* page = nullptr;
    PageInfo info{};
    PageInfo* info_ptr = &info;
    if (auto error = mupdf_try(ctx, [&] {
          page = pdf_load_page(ctx, doc, number);
          read_page_info(ctx, page, info_ptr);
        })) {
      drop_page(page);
      return crash(*error);
    }
    const PageBoxes boxes = page_boxes(info);
    auto plan = plan_raster(request_, displayed_page_size(boxes), options_.strict_scale);
    if (!plan) {
      drop_page(page);
      return FailedOutput{plan.error(), false};
    }
    const fz_matrix to_display = display_transform(info, boxes);
    fz_display_list* list = nullptr;
    auto built = mupdf_try(ctx, [&] { list = build_display_list(ctx, page, to_display, links_only, cookie); });
    drop_page(page);
    session.release();
    if (built) return crash(*built);
    if (aborted()) {
      drop_list(list);
      return cancelled();
    }

    // Outside the lock: many workers rasterise at once.
    const bool use_scheme = !((request_.tag >> reading_colours_off_bit) & 1) && options_.reading_colors.params;
    RasterOutput out;
    out.width = plan->width;
    out.height = plan->height;
    std::uint32_t background = 0;
    if (!options_.transparent_background) {
      const Rgb rgb = use_scheme ? options_.reading_colors.params->background : Rgb{255, 255, 255};
      background =
          std::uint32_t{rgb[0]} | (std::uint32_t{rgb[1]} << 8) | (std::uint32_t{rgb[2]} << 16) | (0xFFu << 24);
    }
    try {
      out.pixels.assign(std::size_t{plan->width} * plan->height, background);
    } catch (...) {
      drop_list(list);
      throw;
    }
    const ReadingParams* scheme = use_scheme ? &*options_.reading_colors.params : nullptr;
    const fz_matrix to_pixels = fz_concat(fz_scale(plan->scale, plan->scale),
                                          fz_translate(-static_cast<float>(plan->x), -static_cast<float>(plan->y)));
    auto* samples = reinterpret_cast<unsigned char*>(out.pixels.data());
    const int w = static_cast<int>(plan->width);
    const int h = static_cast<int>(plan->height);
    auto drawn = mupdf_try(ctx, [&] { draw_display_list(ctx, list, samples, w, h, to_pixels, scheme, cookie); });
    drop_list(list);
    if (drawn) return crash(*drawn);
    if (aborted()) return cancelled();
    return out;
  }

  void drop_page(pdf_page* page) {
    if (page == nullptr) return;
    fz_context* ctx = context_.get();
    mupdf_try(ctx, [&] { fz_drop_page(ctx, &page->super); });
  }

  void drop_list(fz_display_list* list) {
    if (list == nullptr) return;
    fz_context* ctx = context_.get();
    mupdf_try(ctx, [&] { fz_drop_display_list(ctx, list); });
  }

  InterpreterContext& context_;
  MupdfDocument& document_;
  const JobSettings& settings_;
  const HandleOptions& options_;
  const RenderRequest& request_;
  const Flag* stop_;
  const std::uint64_t n_;
  fz_cookie cookie_{};
};

}  // namespace

PageJobOutput run_page_job(InterpreterContext& context, MupdfDocument& document, const JobSettings& settings,
                           const HandleOptions& options, const RenderRequest& request, const Flag* stop) {
  try {
    return Job(context, document, settings, options, request, stop).run();
  } catch (...) {
    const std::string message = crash_message(std::current_exception());
    return FailedOutput{fmt::format("{} {}: {}",
                                    request.text ? "text extraction crashed on page" : "renderer crashed on page",
                                    request.page + 1, message),
                        true};
  }
}

}  // namespace quill::render
