#include <fmt/format.h>

#include <algorithm>
#include <cos/writer.hpp>
#include <measure/page_list.hpp>
#include <redact/marks.hpp>
#include <render/pdf_handle.hpp>

#include "edits/edit_cycle_steps.hpp"
#include "engine/document_loading.hpp"

namespace quill::engine {

namespace {

using Box = std::array<double, 4>;  // x0, y0, x1, y1 with x0 <= x1, y0 <= y1

Box normalised(const Box& r) {
  return {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
}

double area(const Box& r) { return (r[2] - r[0]) * (r[3] - r[1]); }

// A corner of a word's box, as fractions of the displayed page from its top
// left, taken back through the page's rotation onto its visible box.
std::array<double, 2> to_user_space(double x, double y, const render::PageGeometry& page) {
  const double u = x / std::max<double>(page.view_width, 0.001);
  const double v = y / std::max<double>(page.view_height, 0.001);
  double a = u, b = v;
  switch (page.rotation) {
    case 90:
      a = v, b = 1 - u;
      break;
    case 180:
      a = 1 - u, b = 1 - v;
      break;
    case 270:
      a = 1 - v, b = u;
      break;
    default:
      break;
  }
  const auto& box = page.box;
  return {box[0] + a * (box[2] - box[0]), box[3] - b * (box[3] - box[1])};
}

bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// Leaves out of the page's content array the streams that draw the overlays,
// so that their text doesn't count as text under the marks.
std::expected<void, Error> drop_overlays(cos::Document& clean, const measure::PageEntry& page,
                                         const std::vector<std::pair<std::uint32_t, std::uint16_t>>& removed) {
  const cos::Object* contents = page.dictionary.get("Contents");
  if (!contents) return {};
  const cos::ObjectPtr value = clean.resolve(*contents);
  const cos::Array* parts = value ? value->as_array() : nullptr;
  if (!parts) return {};
  cos::Array kept;
  for (const cos::Object& part : *parts) {
    const auto id = part.as_reference();
    const bool overlay = id && std::ranges::find(removed, std::pair{id->number, id->generation}) != removed.end();
    if (!overlay) kept.push_back(part);
  }
  const cos::ObjectPtr stored = clean.get_object(page.id.number);
  cos::Object updated = *stored;
  cos::Dictionary* dictionary = updated.as_dictionary_mut();
  if (!dictionary)
    if (cos::Stream* stream = updated.as_stream_mut()) dictionary = &stream->dict;
  if (!dictionary) return std::unexpected(Error::write_failed(cos::Error::not_a_dictionary(page.id).message()));
  dictionary->set("Contents", cos::Object(std::move(kept)));
  clean.set_object(page.id.number, page.id.generation, std::move(updated));
  return {};
}

}  // namespace

std::expected<void, Error> verify_redaction(const OpenDocument& record, const cos::Document& working,
                                            const op::ApplyRedactions& op, const EditContext& context) {
  std::vector<redact::RedactionMark> marks = redact::pending_marks(*record.document).marks;
  if (op.pages)
    std::erase_if(
        marks, [&](const redact::RedactionMark& m) { return std::ranges::find(*op.pages, m.page) == op.pages->end(); });
  std::vector<std::size_t> pages;
  for (const redact::RedactionMark& mark : marks) pages.push_back(mark.page);
  std::ranges::sort(pages);
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());

  cos::Document clean = working.clone();
  const std::vector<measure::PageEntry> tree = measure::page_list(clean);
  for (std::size_t page : pages)
    if (page < tree.size())
      if (auto dropped = drop_overlays(clean, tree[page], context.removed_objects); !dropped) return dropped;

  auto written = clean.save(engine_save_options(std::nullopt));
  if (!written) return std::unexpected(Error::write_failed(written.error().message()));
  auto bytes = std::make_shared<const cos::Buffer>(std::move(*written));

  render::HandleOptions options;
  if (record.rendering_password) options.password = std::make_shared<const std::string>(*record.rendering_password);
  render::PdfHandle handle(cos::SharedBytes(bytes), std::move(options));

  std::uint64_t found = 0;
  for (std::size_t page : pages) {
    const auto unreadable = [&] {
      return std::unexpected(Error::Redact{redact::RedactError::unreadable_content(page).message()});
    };
    if (page >= record.page_count()) return unreadable();
    auto text = handle.extract_text(page);
    if (!text) return unreadable();
    const render::PageGeometry& geometry = record.inspection.pages[page];

    std::vector<Box> areas;
    for (const redact::RedactionMark& mark : marks)
      if (mark.page == page)
        for (const redact::Rect& r : mark.areas) areas.push_back(normalised(r));

    for (const render::TextWord& word : text->words) {
      if (is_blank(word.text)) continue;
      const auto a = to_user_space(word.bounds[0], word.bounds[1], geometry);
      const auto b = to_user_space(word.bounds[2], word.bounds[3], geometry);
      const Box box = normalised({a[0], a[1], b[0], b[1]});
      const double size = area(box);
      if (!(size > 0)) continue;
      for (const Box& mark : areas) {
        const double w = std::max(0.0, std::min(box[2], mark[2]) - std::max(box[0], mark[0]));
        const double h = std::max(0.0, std::min(box[3], mark[3]) - std::max(box[1], mark[1]));
        if (w * h >= size / 2) {
          ++found;
          break;
        }
      }
    }
  }
  if (found > 0) return std::unexpected(Error::Redact{redact::RedactError::not_verified(found).message()});
  return {};
}

}  // namespace quill::engine
