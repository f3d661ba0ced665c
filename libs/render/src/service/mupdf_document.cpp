#include "service/mupdf_document.hpp"

#include <algorithm>
#include <climits>

#include <crypt/password.hpp>

#include "service/job_hooks.hpp"
#include "service/job_limits.hpp"
#include "service/page_tree_walk.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

struct ScannedFont {
  const char* name = nullptr;
  const char* descendant_name = nullptr;
  const char* ordering = nullptr;
  int flags = 0;
  float weight = 0;
  bool is_font = false;
};

// Reads one object as a font dictionary; plain values only (runs inside
// mupdf_try).
void read_font_object(fz_context* ctx, pdf_document* doc, int number, ScannedFont* out) {
  pdf_obj* obj = pdf_load_object(ctx, doc, number);
  fz_try(ctx) {
    if (pdf_is_dict(ctx, obj) && pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(Font))) {
      out->is_font = true;
      out->name = pdf_to_name(ctx, pdf_dict_get(ctx, obj, PDF_NAME(BaseFont)));
      pdf_obj* descriptor = pdf_dict_get(ctx, obj, PDF_NAME(FontDescriptor));
      pdf_obj* descendants = pdf_dict_get(ctx, obj, PDF_NAME(DescendantFonts));
      if (pdf_is_array(ctx, descendants) && pdf_array_len(ctx, descendants) > 0) {
        pdf_obj* descendant = pdf_array_get(ctx, descendants, 0);
        out->descendant_name = pdf_to_name(ctx, pdf_dict_get(ctx, descendant, PDF_NAME(BaseFont)));
        if (!descriptor) descriptor = pdf_dict_get(ctx, descendant, PDF_NAME(FontDescriptor));
        pdf_obj* info = pdf_dict_get(ctx, descendant, PDF_NAME(CIDSystemInfo));
        pdf_obj* ordering = pdf_dict_get(ctx, info, PDF_NAME(Ordering));
        if (pdf_is_string(ctx, ordering)) out->ordering = pdf_to_text_string(ctx, ordering);
      } else {
        pdf_obj* info = pdf_dict_get(ctx, obj, PDF_NAME(CIDSystemInfo));
        pdf_obj* ordering = pdf_dict_get(ctx, info, PDF_NAME(Ordering));
        if (pdf_is_string(ctx, ordering)) out->ordering = pdf_to_text_string(ctx, ordering);
      }
      out->flags = pdf_dict_get_int(ctx, descriptor, PDF_NAME(Flags));
      out->weight = pdf_to_real(ctx, pdf_dict_gets(ctx, descriptor, "FontWeight"));
    }
  }
  fz_always(ctx) { pdf_drop_obj(ctx, obj); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

}  // namespace

MupdfDocument::~MupdfDocument() {
  if (doc_ != nullptr && own_) {
    fz_context* ctx = own_->get();
    pdf_document* doc = doc_;
    mupdf_try(ctx, [&] { pdf_drop_document(ctx, doc); });
  }
  doc_ = nullptr;
  own_.reset();
}

const FontFacts* FontFactsTable::find(fz_context* ctx, pdf_document* doc, const std::string& name) {
  std::lock_guard lock(mutex_);
  if (!facts_) {
    facts_.emplace();
    int count = 0;
    if (!mupdf_try(ctx, [&] { count = pdf_xref_len(ctx, doc); })) {
      const int limit = static_cast<int>(std::min<std::int64_t>(count, max_font_scan_objects));
      for (int number = 1; number < limit; ++number) {
        ScannedFont font;
        if (mupdf_try(ctx, [&] { read_font_object(ctx, doc, number, &font); })) continue;
        if (!font.is_font) continue;
        FontFacts facts;
        if (font.ordering != nullptr) facts.ordering = std::string(font.ordering);
        facts.flags = static_cast<std::uint32_t>(font.flags);
        facts.weight = font.weight > 0 && font.weight < 100000 ? static_cast<std::uint32_t>(font.weight) : 0;
        if (font.name != nullptr && *font.name) facts_->emplace(font.name, facts);
        if (font.descendant_name != nullptr && *font.descendant_name) facts_->emplace(font.descendant_name, facts);
      }
    }
  }
  auto it = facts_->find(name);
  return it == facts_->end() ? nullptr : &it->second;
}

const FontFacts* MupdfDocument::font_facts(fz_context* ctx, const std::string& name) {
  if (!fonts_) fonts_ = std::make_shared<FontFactsTable>();
  return fonts_->find(ctx, doc_, name);
}

namespace {

// MuPDF numbers the layers in the order of the catalog's /OCGs array; the
// choice names them by object, so each entry is matched by its reference.
void apply_layer_choice(fz_context* ctx, pdf_document* doc, const std::vector<LayerVisibility>& layers) {
  pdf_obj* ocgs = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/OCProperties/OCGs");
  const int count = std::min(pdf_count_layers(ctx, doc), pdf_array_len(ctx, ocgs));
  for (int i = 0; i < count; ++i) {
    pdf_obj* ref = pdf_array_get(ctx, ocgs, i);
    if (!pdf_is_indirect(ctx, ref)) continue;
    const int num = pdf_to_num(ctx, ref);
    const int gen = pdf_to_gen(ctx, ref);
    for (const LayerVisibility& layer : layers) {
      if (static_cast<int>(layer.number) == num && static_cast<int>(layer.generation) == gen) {
        pdf_enable_layer(ctx, doc, i, layer.visible ? 1 : 0);
        break;
      }
    }
  }
}

}  // namespace

std::unique_ptr<MupdfDocument> MupdfDocument::open(const std::shared_ptr<MupdfBase>& base,
                                                   const cos::SharedBytes& bytes, const std::string* password,
                                                   std::shared_ptr<FontFactsTable> fonts, const ParseBounds& bounds,
                                                   std::optional<std::uint64_t> known_pages,
                                                   const LayerChoice& layers) {
  try {
    std::unique_ptr<MupdfDocument> parsed(new MupdfDocument());
    parsed->bytes_ = bytes;
    parsed->fonts_ = std::move(fonts);
    parsed->own_ = InterpreterContext::create(base);
    if (!parsed->own_) return nullptr;
    fz_context* ctx = parsed->own_->get();
    const auto data = parsed->bytes_.bytes();
    // MuPDF takes the password as a C string: it ends at the first NUL.
    const std::string pass = password != nullptr ? std::string(password->c_str()) : std::string();
    const char* cpass = pass.c_str();
    // MuPDF 1.21 does not prepare passwords of revisions 5 and 6 with SASLprep
    // as the standard asks, so the prepared form is tried as well.
    const crypt::Bytes prepared_bytes = crypt::saslprep_password(pass);
    const std::string prepared(prepared_bytes.begin(), prepared_bytes.end());
    const char* cprepared = prepared.c_str();

    pdf_document* doc = nullptr;
    int authenticated = 0;
    // A parse is bounded like a page job: MuPDF's repair of a damaged file
    // can otherwise run for minutes.
    JobLimits limits;
    limits.memory_cap = page_job_memory_cap;
    if (bounds.time_limit.count() > 0) limits.deadline = deadline_clock_now() + bounds.time_limit;
    limits.stop = bounds.stop;
    JobLimitsScope scope(limits);
    auto failed = mupdf_try(ctx, [&] {
      fz_stream* stream = open_limited_stream(ctx, data.data(), data.size());
      fz_try(ctx) { doc = pdf_open_document_with_stream(ctx, stream); }
      fz_always(ctx) { fz_drop_stream(ctx, stream); }
      fz_catch(ctx) { fz_rethrow(ctx); }
      authenticated = !pdf_needs_password(ctx, doc) || pdf_authenticate_password(ctx, doc, cpass);
      if (!authenticated && doc->crypt != nullptr && pdf_crypt_revision(ctx, doc->crypt) >= 5) {
        authenticated = pdf_authenticate_password(ctx, doc, cprepared);
      }
    });
    parsed->doc_ = doc;  // dropped with `parsed` when the parse fails below
    if (failed || doc == nullptr || !authenticated || limits.ended) return nullptr;
    if (layers && !layers->empty()) {
      // A damaged optional-content dictionary leaves the document's own
      // layer states: the pages still draw.
      (void)mupdf_try(ctx, [&] { apply_layer_choice(ctx, doc, *layers); });
      if (limits.ended) return nullptr;
    }
    if (known_pages) {
      parsed->page_count_ = *known_pages;
    } else {
      const std::optional<std::uint64_t> pages = count_reachable_pages(ctx, doc);
      if (!pages || limits.ended) return nullptr;
      parsed->page_count_ = *pages;
    }
    return parsed;
  } catch (...) {
    return nullptr;
  }
}

bool CancellableLock::acquire(const Flag* cancel, const Flag* stop) {
  std::unique_lock lock(mutex_);
  while (held_) {
    if ((cancel != nullptr && cancel->get()) || (stop != nullptr && stop->get())) return false;
    freed_.wait_for(lock, parse_wait_slice);
  }
  held_ = true;
  return true;
}

void CancellableLock::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  freed_.notify_one();
}

DocumentSession::DocumentSession(InterpreterContext& context, MupdfDocument& document, const Flag* cancel,
                                 const Flag* stop)
    : context_(context), document_(document) {
  held_ = document_.lock.acquire(cancel, stop);
  if (held_) context_.state().document = &document_;
}

DocumentSession::~DocumentSession() { release(); }

void DocumentSession::release() {
  if (!held_) return;
  context_.state().document = nullptr;
  held_ = false;
  document_.lock.release();
}

}  // namespace quill::render
