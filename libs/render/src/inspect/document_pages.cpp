#include "inspect/document_pages.hpp"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "inspect/mupdf_reader.hpp"
#include "service/page_display.hpp"
#include "service/page_tree_walk.hpp"
#include "render/crash_message.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

bool empty_box(fz_rect r) { return !(r.x1 > r.x0) || !(r.y1 > r.y0); }

// /Rotate snapped to a quarter turn, as the renderer does.
std::uint16_t rotation_degrees(int rotate) {
  long r = rotate % 360;
  if (r < 0) r += 360;
  return static_cast<std::uint16_t>(((r + 45) / 90) % 4 * 90);
}

// The boxes as the renderer takes them: an absent or empty media box is US
// Letter, an absent or empty crop box is the media box.
ParsedPageBoxes parsed_page_boxes(const PageInfo& raw) {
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

PagesFailure pages_failure(const OpenFailure& f) {
  switch (f.kind) {
    case OpenFailure::Kind::PasswordRequired: return PagesFailure{InspectError::password_required()};
    case OpenFailure::Kind::WrongPassword: return PagesFailure{InspectError::wrong_password()};
    case OpenFailure::Kind::Encryption:
      return PagesFailure{InspectError::unsupported_encryption("encryption not supported: " + f.message)};
    case OpenFailure::Kind::Unreadable: break;
  }
  return PagesFailure{InspectError::unreadable(unreadable_text)};
}

std::expected<DocumentPages, PagesFailure> read_document_pages(MupdfReader& reader, bool read_boxes) {
  try {
    fz_context* ctx = reader.ctx();
    pdf_document* doc = reader.document();
    int version = 0;
    auto failed = mupdf_try(ctx, [&] { version = pdf_version(ctx, doc); });
    if (failed) return std::unexpected(PagesFailure{InspectError::unreadable(unreadable_text)});
    KeptObjects pages{ctx, {}};
    if (!collect_reachable_pages(ctx, doc, pages)) {
      return std::unexpected(PagesFailure{InspectError::unreadable(unreadable_text)});
    }

    DocumentPages out;
    out.version = version;
    out.page_count = pages.objects.size();
    if (read_boxes) {
      out.pages.reserve(pages.objects.size());
      for (pdf_obj* page : pages.objects) {
        PageInfo raw{{}, 0, {}, 0, 1.0f, 0, fz_identity};
        if (mupdf_try(ctx, [&] { read_page_object(ctx, page, &raw); })) raw = PageInfo{{}, 0, {}, 0, 1.0f, 0, fz_identity};
        out.pages.push_back(parsed_page_boxes(raw));
      }
    }
    return out;
  } catch (...) {
    return std::unexpected(PagesFailure{InspectError::unreadable(crash_message(std::current_exception())), true});
  }
}

std::expected<DocumentPages, PagesFailure> parse_document_pages(const cos::SharedBytes& bytes,
                                                                const std::optional<std::string>& password,
                                                                bool read_boxes) {
  try {
    // Bounded like the second reader, so that no file makes MuPDF hold
    // more than `inspect_load_limit` bytes.
    auto reader = MupdfReader::open(bytes, password, inspect_load_limit);
    if (!reader) return std::unexpected(pages_failure(reader.error()));
    return read_document_pages(**reader, read_boxes);
  } catch (...) {
    return std::unexpected(PagesFailure{InspectError::unreadable(crash_message(std::current_exception())), true});
  }
}

}  // namespace quill::render
