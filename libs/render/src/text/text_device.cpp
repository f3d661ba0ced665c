#include "text/text_device.hpp"

#include <atomic>
#include <exception>
#include <limits>
#include <string>
#include <unordered_map>

#include "service/mupdf_base.hpp"
#include "service/page_display.hpp"
#include "render/limits.hpp"
#include "text/unicode_text.hpp"

namespace quill::render {
namespace {

// How a text object reached the device. The run processor hands one text
// object to several callbacks when it both paints and clips with it.
enum PaintKind : unsigned { kFill = 1, kStroke = 2, kClip = 4, kInvisible = 8 };

struct DeviceState {
  TextCapture* capture = nullptr;
  fz_cookie* job_cookie = nullptr;  // raised from another thread when the job is cancelled
  std::uint64_t glyphs_seen = 0;
  bool limit_reached = false;
  bool cancelled = false;
  std::exception_ptr error;
  // The text object seen last, kept so that its address cannot be reused,
  // and how it has been painted so far.
  fz_text* last_text = nullptr;
  unsigned last_kinds = 0;

  bool stopped() const { return limit_reached || cancelled || error != nullptr; }
  bool job_cancelled() const {
    return job_cookie != nullptr && std::atomic_ref<int>(job_cookie->abort).load(std::memory_order_relaxed) != 0;
  }
};

struct CaptureDevice {
  fz_device super;
  DeviceState* state;
};

DeviceState& state_of(fz_device* dev) { return *reinterpret_cast<CaptureDevice*>(dev)->state; }

// The capture's share of one text callback. Never throws and never lets a
// MuPDF error escape; true when the run must stop.
bool capture_text(fz_context* ctx, DeviceState& s, const fz_text* text, fz_matrix ctm, unsigned kind) noexcept {
  try {
    if (s.job_cancelled()) {
      s.cancelled = true;
      return true;
    }
    if (text != s.last_text) {
      fz_text* previous = s.last_text;
      s.last_text = fz_keep_text(ctx, text);
      fz_drop_text(ctx, previous);
      s.last_kinds = 0;
    }
    // A clip after painting (render modes 4 to 7) repeats glyphs already seen.
    if (kind == kClip && s.last_kinds != 0) return false;
    s.last_kinds |= kind;

    GlyphDrawing g;
    g.transform = {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};
    for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
      fz_font* font = span->font;
      g.type3 = font->t3procs != nullptr;
      g.vertical = span->wmode != 0;
      const fz_matrix trm = span->trm;
      for (int i = 0; i < span->len; ++i) {
        const fz_text_item& item = span->items[i];
        // Items without a glyph carry the further characters of the glyph
        // before them (a ToUnicode string); they were taken with it.
        if (item.gid < 0) continue;
        if (++s.glyphs_seen > max_page_glyphs) {
          s.limit_reached = true;
          return true;
        }
        int fillers = 0;
        while (i + 1 + fillers < span->len && span->items[i + 1 + fillers].gid < 0) ++fillers;
        if (item.ucs == 0xFFFD && fillers == 0) {
          g.unicode.reset();
        } else {
          std::string utf8;
          unicode::append_utf8(utf8, static_cast<char32_t>(item.ucs));
          for (int f = 1; f <= fillers; ++f) unicode::append_utf8(utf8, static_cast<char32_t>(span->items[i + f].ucs));
          g.unicode = std::move(utf8);
        }
        g.code = static_cast<std::uint32_t>(item.gid);
        g.declared_width = 0;
        g.outline_width = 0;
        g.type3_width = 0;
        if (g.type3) {
          if (font->t3widths != nullptr && item.gid < 256) g.type3_width = font->t3widths[item.gid] * 1000.0;
        } else {
          if (font->width_table != nullptr) {
            g.declared_width = item.gid < font->width_count ? font->width_table[item.gid] : font->width_default;
          }
          if (!(g.declared_width > 0)) {
            fz_rect box = fz_empty_rect;
            const int gid = item.gid;
            mupdf_try(ctx, [&] { box = fz_bound_glyph(ctx, font, gid, fz_identity); });
            g.outline_width = (static_cast<double>(box.x1) - box.x0) * 1000.0;
          }
        }
        g.glyph_transform = {trm.a / 1000.0, trm.b / 1000.0, trm.c / 1000.0, trm.d / 1000.0, item.x, item.y};
        GlyphPainting painting = GlyphPainting::Fill;
        if (kind == kStroke) painting = GlyphPainting::Stroke;
        if (kind == kClip) painting = GlyphPainting::ClipOnly;
        // MuPDF draws a Type 3 glyph that cannot be cached directly and then
        // passes it on as invisible text; it was painted all the same.
        if (kind == kInvisible) {
          painting = g.type3 && !fz_glyph_cacheable(ctx, font, item.gid) ? GlyphPainting::Fill : GlyphPainting::Invisible;
        }
        s.capture->draw_glyph(g, painting);
        i += fillers;
      }
    }
    return false;
  } catch (...) {
    s.error = std::current_exception();
    return true;
  }
}

[[noreturn]] void stop_run(fz_context* ctx) { fz_throw(ctx, FZ_ERROR_ABORT, "text capture stopped"); }

void fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace*, const float*, float,
               fz_color_params) {
  if (capture_text(ctx, state_of(dev), text, ctm, kFill)) stop_run(ctx);
}

void stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                 fz_colorspace*, const float*, float, fz_color_params) {
  if (capture_text(ctx, state_of(dev), text, ctm, kStroke)) stop_run(ctx);
}

void clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
  if (capture_text(ctx, state_of(dev), text, ctm, kClip)) stop_run(ctx);
}

// Only used to paint text with a stroke pattern or shading.
void clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                      fz_rect) {
  if (capture_text(ctx, state_of(dev), text, ctm, kStroke)) stop_run(ctx);
}

void ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  if (capture_text(ctx, state_of(dev), text, ctm, kInvisible)) stop_run(ctx);
}

// Plain C: call inside mupdf_try.
fz_device* new_capture_device(fz_context* ctx, DeviceState* state) {
  auto* dev = reinterpret_cast<CaptureDevice*>(fz_new_device_of_size(ctx, sizeof(CaptureDevice)));
  dev->state = state;
  dev->super.fill_text = fill_text;
  dev->super.stroke_text = stroke_text;
  dev->super.clip_text = clip_text;
  dev->super.clip_stroke_text = clip_stroke_text;
  dev->super.ignore_text = ignore_text;
  return &dev->super;
}

// ---- Marked content ----

using BmcOp = void (*)(fz_context*, pdf_processor*, const char*);
using BdcOp = void (*)(fz_context*, pdf_processor*, const char*, pdf_obj*, pdf_obj*);
using PlainOp = void (*)(fz_context*, pdf_processor*);

// The run processor's own handlers, and where the hooks report to.
struct Hooks {
  DeviceState* device = nullptr;
  BmcOp bmc = nullptr;
  BdcOp bdc = nullptr;
  PlainOp emc = nullptr;
  PlainOp end = nullptr;  // flushes the buffered text and nothing else
};

// The hooks of the page run on this thread. Processors give their handlers
// no user pointer; a run is synchronous, so one per thread suffices.
thread_local Hooks* active_hooks = nullptr;

class ActiveHooks {
 public:
  explicit ActiveHooks(Hooks* hooks) : previous_(active_hooks) { active_hooks = hooks; }
  ~ActiveHooks() { active_hooks = previous_; }
  ActiveHooks(const ActiveHooks&) = delete;
  ActiveHooks& operator=(const ActiveHooks&) = delete;

 private:
  Hooks* previous_;
};

bool begin_sequence(DeviceState& s, const char* tag, int has_mcid, std::int64_t mcid, const char* actual,
                    std::size_t actual_length) noexcept {
  try {
    if (s.job_cancelled()) {
      s.cancelled = true;
      return true;
    }
    std::optional<std::uint32_t> id;
    if (has_mcid && mcid >= 0 && mcid <= std::numeric_limits<std::uint32_t>::max()) {
      id = static_cast<std::uint32_t>(mcid);
    }
    s.capture->begin_marked_content(tag != nullptr ? std::string_view(tag) : std::string_view(), id);
    if (actual != nullptr) s.capture->set_actual_text(std::string_view(actual, actual_length));
    return false;
  } catch (...) {
    s.error = std::current_exception();
    return true;
  }
}

bool end_sequence(DeviceState& s) noexcept {
  try {
    s.capture->end_marked_content();
    return false;
  } catch (...) {
    s.error = std::current_exception();
    return true;
  }
}

void hook_bmc(fz_context* ctx, pdf_processor* proc, const char* tag) {
  Hooks* h = active_hooks;
  h->end(ctx, proc);
  if (begin_sequence(*h->device, tag, 0, 0, nullptr, 0)) stop_run(ctx);
  h->bmc(ctx, proc, tag);
}

void hook_bdc(fz_context* ctx, pdf_processor* proc, const char* tag, pdf_obj* raw, pdf_obj* cooked) {
  Hooks* h = active_hooks;
  h->end(ctx, proc);
  // The interpreter has already looked a named property list up in the
  // resources' /Properties.
  pdf_obj* mcid = pdf_dict_get(ctx, cooked, PDF_NAME(MCID));
  const int has_mcid = pdf_is_int(ctx, mcid);
  const std::int64_t id = has_mcid ? pdf_to_int64(ctx, mcid) : 0;
  pdf_obj* actual = pdf_dict_get(ctx, cooked, PDF_NAME(ActualText));
  const char* text = pdf_is_string(ctx, actual) ? pdf_to_str_buf(ctx, actual) : nullptr;
  const std::size_t length = text != nullptr ? pdf_to_str_len(ctx, actual) : 0;
  if (begin_sequence(*h->device, tag, has_mcid, id, text, length)) stop_run(ctx);
  h->bdc(ctx, proc, tag, raw, cooked);
}

void hook_emc(fz_context* ctx, pdf_processor* proc) {
  Hooks* h = active_hooks;
  h->end(ctx, proc);
  if (end_sequence(*h->device)) stop_run(ctx);
  h->emc(ctx, proc);
}

void install_hooks(pdf_processor* proc, Hooks* hooks) {
  hooks->bmc = proc->op_BMC;
  hooks->bdc = proc->op_BDC;
  hooks->emc = proc->op_EMC;
  hooks->end = proc->op_END;
  proc->op_BMC = hook_bmc;
  proc->op_BDC = hook_bdc;
  proc->op_EMC = hook_emc;
}

// ---- Runs (plain C: call inside mupdf_try) ----

void run_page_content(fz_context* ctx, pdf_document* doc, pdf_page* page, fz_device* dev, fz_matrix ctm,
                      fz_cookie* cookie, Hooks* hooks) {
  pdf_processor* proc = nullptr;
  fz_var(proc);
  fz_try(ctx) {
    proc = pdf_new_run_processor(ctx, dev, ctm, "View", nullptr, nullptr, cookie);
    install_hooks(proc, hooks);
    pdf_process_contents(ctx, proc, doc, pdf_page_resources(ctx, page), pdf_page_contents(ctx, page), cookie);
    pdf_close_processor(ctx, proc);
  }
  fz_always(ctx) { pdf_drop_processor(ctx, proc); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// What the run needs to know of the annotation at `index` in /Annots.
struct AnnotationFacts {
  pdf_obj* obj;
  int skip;
  int no_rotate;
};

void read_annotation(fz_context* ctx, pdf_obj* annots, int index, int links_and_fields_only, AnnotationFacts* facts) {
  pdf_obj* obj = pdf_array_get(ctx, annots, index);
  facts->obj = obj;
  facts->skip = 1;
  facts->no_rotate = 0;
  if (!pdf_is_dict(ctx, obj)) return;
  const int flags = pdf_dict_get_int(ctx, obj, PDF_NAME(F));
  if (flags & (PDF_ANNOT_IS_HIDDEN | PDF_ANNOT_IS_NO_VIEW)) return;
  pdf_obj* subtype = pdf_dict_get(ctx, obj, PDF_NAME(Subtype));
  if (links_and_fields_only && !pdf_name_eq(ctx, subtype, PDF_NAME(Link)) &&
      !pdf_name_eq(ctx, subtype, PDF_NAME(Widget))) {
    return;
  }
  pdf_document* doc = pdf_get_bound_document(ctx, obj);
  if (doc != nullptr && pdf_is_ocg_hidden(ctx, doc, nullptr, "View", pdf_dict_get(ctx, obj, PDF_NAME(OC)))) return;
  facts->skip = 0;
  facts->no_rotate = (flags & PDF_ANNOT_IS_NO_ROTATE) != 0;
}

// /AP /N, or the entry of /N named by /AS; null when neither is a stream.
pdf_obj* normal_appearance(fz_context* ctx, pdf_obj* obj) {
  pdf_obj* n = pdf_dict_get(ctx, pdf_dict_get(ctx, obj, PDF_NAME(AP)), PDF_NAME(N));
  if (pdf_is_stream(ctx, n)) return n;
  pdf_obj* chosen = pdf_dict_get(ctx, n, pdf_dict_get(ctx, obj, PDF_NAME(AS)));
  return pdf_is_stream(ctx, chosen) ? chosen : nullptr;
}

// The appearance's box, transformed by its matrix, fitted onto /Rect.
fz_matrix appearance_transform(fz_context* ctx, pdf_obj* obj, pdf_obj* ap) {
  const fz_rect rect = pdf_dict_get_rect(ctx, obj, PDF_NAME(Rect));
  const fz_rect bbox = fz_transform_rect(pdf_xobject_bbox(ctx, ap), pdf_xobject_matrix(ctx, ap));
  const float w = bbox.x1 == bbox.x0 ? 0 : (rect.x1 - rect.x0) / (bbox.x1 - bbox.x0);
  const float h = bbox.y1 == bbox.y0 ? 0 : (rect.y1 - rect.y0) / (bbox.y1 - bbox.y0);
  return fz_pre_scale(fz_translate(rect.x0 - bbox.x0 * w, rect.y0 - bbox.y0 * h), w, h);
}

// The page transform for an annotation; one with NoRotate stays upright
// around its top-left corner, as MuPDF draws it.
fz_matrix annotation_page_ctm(fz_context* ctx, pdf_page* page, pdf_obj* obj, int no_rotate, fz_matrix page_ctm) {
  if (!no_rotate) return page_ctm;
  const int rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Rotate)));
  const fz_rect rect = pdf_dict_get_rect(ctx, obj, PDF_NAME(Rect));
  const fz_point tp = fz_transform_point_xy(rect.x0, rect.y1, page_ctm);
  page_ctm = fz_concat(page_ctm, fz_translate(-tp.x, -tp.y));
  page_ctm = fz_concat(page_ctm, fz_rotate(static_cast<float>(-rotate)));
  return fz_concat(page_ctm, fz_translate(tp.x, tp.y));
}

// The annotation's normal appearance, run as a form XObject placed on its
// rectangle. `annot` is MuPDF's record of it when MuPDF keeps one (it keeps
// none for links and pop-ups); its appearance may have been made by MuPDF.
void run_annotation(fz_context* ctx, pdf_page* page, pdf_annot* annot, const AnnotationFacts* facts, fz_device* dev,
                    fz_matrix page_ctm, fz_matrix to_display, fz_cookie* cookie, Hooks* hooks) {
  pdf_processor* proc = nullptr;
  int pushed = 0;
  fz_var(proc);
  fz_var(pushed);
  fz_try(ctx) {
    if (annot != nullptr) {
      pdf_annot_push_local_xref(ctx, annot);
      pushed = 1;
    }
    pdf_obj* ap = annot != nullptr ? pdf_annot_ap(ctx, annot) : normal_appearance(ctx, facts->obj);
    if (ap != nullptr && pdf_is_stream(ctx, ap)) {
      const fz_matrix matrix =
          annot != nullptr ? pdf_annot_transform(ctx, annot) : appearance_transform(ctx, facts->obj, ap);
      const fz_matrix ctm =
          fz_concat(annotation_page_ctm(ctx, page, facts->obj, facts->no_rotate, page_ctm), to_display);
      proc = pdf_new_run_processor(ctx, dev, ctm, "View", nullptr, nullptr, cookie);
      install_hooks(proc, hooks);
      proc->op_q(ctx, proc);
      proc->op_cm(ctx, proc, matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f);
      proc->op_Do_form(ctx, proc, nullptr, ap, pdf_page_resources(ctx, page));
      proc->op_Q(ctx, proc);
      pdf_close_processor(ctx, proc);
    }
  }
  fz_always(ctx) {
    pdf_drop_processor(ctx, proc);
    if (pushed) pdf_annot_pop_local_xref(ctx, annot);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void record_content_warning(fz_context* ctx) {
  auto* state = static_cast<ContextState*>(fz_user_context(ctx));
  if (state != nullptr && state->warnings != nullptr) {
    record_warning(*state->warnings, static_cast<int>(InterpreterWarning::ContentIncomplete));
  }
}

}  // namespace

TextRunOutcome run_text_device(const PageAccess& access, std::uint64_t page_index, const InterpreterSettings& settings,
                               TextCapture& capture) {
  TextRunOutcome outcome;
  fz_context* ctx = access.ctx;
  pdf_document* doc = access.document;
  fz_cookie* cookie = access.cookie;
  const int number = static_cast<int>(page_index);

  DeviceState state;
  state.capture = &capture;
  state.job_cookie = cookie;
  Hooks hooks;
  hooks.device = &state;
  ActiveHooks active(&hooks);

  pdf_page* page = nullptr;
  fz_device* dev = nullptr;
  PageInfo info{};
  PageInfo* info_ptr = &info;
  const auto release = [&] {
    fz_device* d = dev;
    fz_text* t = state.last_text;
    pdf_page* p = page;
    mupdf_try(ctx, [&] {
      fz_drop_text(ctx, t);
      fz_drop_device(ctx, d);
      if (p != nullptr) fz_drop_page(ctx, &p->super);
    });
  };

  if (mupdf_try(ctx, [&] {
        page = pdf_load_page(ctx, doc, number);
        read_page_info(ctx, page, info_ptr);
        dev = new_capture_device(ctx, &state);
      })) {
    // A page object MuPDF cannot read holds no text it could give.
    release();
    const DisplayedSize size = displayed_page_size(PageBoxes{});
    outcome.width = size.width;
    outcome.height = size.height;
    outcome.content_incomplete = true;
    record_content_warning(ctx);
    return outcome;
  }
  const PageBoxes boxes = page_boxes(info);
  const DisplayedSize size = displayed_page_size(boxes);
  outcome.width = size.width;
  outcome.height = size.height;
  const fz_matrix to_display = display_transform(info, boxes);
  const fz_matrix page_ctm = info.mupdf_ctm;
  const fz_matrix ctm = fz_concat(page_ctm, to_display);

  if (auto failed = mupdf_try(ctx, [&] { run_page_content(ctx, doc, page, dev, ctm, cookie, &hooks); })) {
    if (!state.stopped() && !state.job_cancelled()) outcome.content_incomplete = true;
  }

  // Annotations in /Annots order; MuPDF's records of them, where it has one.
  std::unordered_map<pdf_obj*, pdf_annot*> records;
  for (pdf_annot* a = pdf_first_annot(ctx, page); a != nullptr; a = pdf_next_annot(ctx, a)) {
    records.emplace(pdf_annot_obj(ctx, a), a);
  }
  for (pdf_annot* w = pdf_first_widget(ctx, page); w != nullptr; w = pdf_next_widget(ctx, w)) {
    records.emplace(pdf_annot_obj(ctx, w), w);
  }
  pdf_obj* annots = nullptr;
  int count = 0;
  mupdf_try(ctx, [&] {
    annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
    count = pdf_array_len(ctx, annots);
  });
  const int links_only = settings.links_and_fields_only ? 1 : 0;
  for (int k = 0; k < count && !state.stopped() && !state.job_cancelled(); ++k) {
    AnnotationFacts facts{};
    AnnotationFacts* facts_ptr = &facts;
    if (mupdf_try(ctx, [&] { read_annotation(ctx, annots, k, links_only, facts_ptr); })) continue;
    if (facts.skip) continue;
    const auto found = records.find(facts.obj);
    pdf_annot* annot = found != records.end() ? found->second : nullptr;
    // A broken annotation is passed over.
    mupdf_try(ctx, [&] {
      run_annotation(ctx, page, annot, facts_ptr, dev, page_ctm, to_display, cookie, &hooks);
    });
  }

  release();
  if (state.error) std::rethrow_exception(state.error);
  outcome.cancelled = state.cancelled || state.job_cancelled();
  outcome.glyph_limit_reached = state.limit_reached;
  if (outcome.content_incomplete || outcome.glyph_limit_reached) record_content_warning(ctx);
  return outcome;
}

}  // namespace quill::render
