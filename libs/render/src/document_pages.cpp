#include "document_pages.hpp"

#include <cmath>

#include "mupdf_reader.hpp"
#include "render/crash_message.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

struct RawPage {
  fz_rect media;
  int has_media;
  fz_rect crop;
  int has_crop;
  float user_unit;
  int rotate;
};

bool empty_box(fz_rect r) { return !(r.x1 > r.x0) || !(r.y1 > r.y0); }

void read_page(fz_context* ctx, pdf_document* doc, int index, RawPage* page) {
  pdf_obj* obj = pdf_lookup_page_obj(ctx, doc, index);
  pdf_obj* media = pdf_dict_get_inheritable(ctx, obj, PDF_NAME(MediaBox));
  page->has_media = pdf_is_array(ctx, media);
  if (page->has_media) page->media = pdf_to_rect(ctx, media);
  pdf_obj* crop = pdf_dict_get_inheritable(ctx, obj, PDF_NAME(CropBox));
  page->has_crop = pdf_is_array(ctx, crop);
  if (page->has_crop) page->crop = pdf_to_rect(ctx, crop);
  pdf_obj* unit = pdf_dict_get(ctx, obj, PDF_NAME(UserUnit));
  page->user_unit = pdf_is_number(ctx, unit) ? pdf_to_real(ctx, unit) : 1.0f;
  page->rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, obj, PDF_NAME(Rotate)));
}

// /Rotate snapped to a quarter turn, as the renderer does.
std::uint16_t rotation_degrees(int rotate) {
  long r = rotate % 360;
  if (r < 0) r += 360;
  return static_cast<std::uint16_t>(((r + 45) / 90) % 4 * 90);
}

// The boxes as the renderer takes them: an absent or empty media box is US
// Letter, an absent or empty crop box is the media box.
ParsedPageBoxes page_boxes(const RawPage& raw) {
  ParsedPageBoxes boxes;
  if (raw.has_media && !empty_box(raw.media)) boxes.media = {raw.media.x0, raw.media.y0, raw.media.x1, raw.media.y1};
  boxes.crop = boxes.media;
  if (raw.has_crop && !empty_box(raw.crop)) boxes.crop = {raw.crop.x0, raw.crop.y0, raw.crop.x1, raw.crop.y1};
  boxes.user_unit = std::isfinite(raw.user_unit) && raw.user_unit > 0 ? raw.user_unit : 1.0f;
  boxes.rotation = rotation_degrees(raw.rotate);
  return boxes;
}

constexpr const char* unreadable_text = "no readable page tree or cross-reference data was found";

}  // namespace

std::expected<DocumentPages, PagesFailure> parse_document_pages(const cos::SharedBytes& bytes,
                                                                const std::optional<std::string>& password,
                                                                bool read_boxes) {
  try {
    // Bounded like the second reader: a hostile /Count must not make MuPDF
    // allocate its page map without limit.
    auto reader = MupdfReader::open(bytes, password, inspect_load_limit);
    if (!reader) {
      const OpenFailure& f = reader.error();
      switch (f.kind) {
        case OpenFailure::Kind::PasswordRequired: return std::unexpected(PagesFailure{InspectError::password_required()});
        case OpenFailure::Kind::WrongPassword: return std::unexpected(PagesFailure{InspectError::wrong_password()});
        case OpenFailure::Kind::Encryption:
          return std::unexpected(PagesFailure{InspectError::unsupported_encryption("encryption not supported: " + f.message)});
        case OpenFailure::Kind::Unreadable: break;
      }
      return std::unexpected(PagesFailure{InspectError::unreadable(unreadable_text)});
    }
    fz_context* ctx = (*reader)->ctx();
    pdf_document* doc = (*reader)->document();
    int count = 0;
    int version = 0;
    auto failed = mupdf_try(ctx, [&] {
      count = pdf_count_pages(ctx, doc);
      version = pdf_version(ctx, doc);
    });
    if (failed || count < 0) return std::unexpected(PagesFailure{InspectError::unreadable(unreadable_text)});

    // The page map lists the pages the tree really holds; /Count alone may
    // claim more. Without a map, the pages up to the first one that cannot
    // be found.
    int tree_loaded = 0;
    int mapped = 0;
    mupdf_try(ctx, [&] {
      pdf_load_page_tree(ctx, doc);
      tree_loaded = 1;
      mapped = doc->map_page_count;
    });
    if (tree_loaded && mapped < count) count = mapped;

    DocumentPages out;
    out.version = version;
    for (int i = 0; i < count; ++i) {
      RawPage raw{};
      raw.user_unit = 1.0f;
      if (mupdf_try(ctx, [&] { read_page(ctx, doc, i, &raw); })) {
        if (!tree_loaded) break;
        raw = RawPage{{}, 0, {}, 0, 1.0f, 0};
      }
      ++out.page_count;
      if (read_boxes) out.pages.push_back(page_boxes(raw));
    }
    if (tree_loaded) mupdf_try(ctx, [&] { pdf_drop_page_tree(ctx, doc); });
    return out;
  } catch (...) {
    return std::unexpected(PagesFailure{InspectError::unreadable(crash_message(std::current_exception())), true});
  }
}

}  // namespace quill::render
