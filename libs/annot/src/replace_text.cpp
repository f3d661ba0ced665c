#include "annot/replace_text.hpp"

#include <algorithm>

#include <cos/text_string.hpp>

#include "annot/creation.hpp"
#include "annot/edit_frame.hpp"

namespace quill::annot {

namespace {

CommentSpec styled(std::uint64_t page, CommentKind kind, std::string_view contents, std::string_view author,
                   const ReplacementStyle& style) {
  CommentSpec spec;
  spec.page = page;
  spec.kind = std::move(kind);
  spec.colour = style.colour;
  spec.fill = style.fill;
  spec.opacity = style.opacity;
  spec.border_width = style.border_width;
  spec.contents = std::string(contents);
  spec.author = std::string(author);
  return spec;
}

// A caret at the end of the last quadrilateral, sized to its line.
Box caret_box(const Quad& q) {
  const double right = std::max({q[0], q[2], q[4], q[6]});
  const double bottom = std::min({q[1], q[3], q[5], q[7]});
  const double height = std::max({q[1], q[3], q[5], q[7]}) - bottom;
  const double s = std::min(24.0, std::max(4.0, 0.6 * height));
  return {right - s / 2, bottom - 0.6 * s, right + s / 2, bottom + 0.4 * s};
}

}  // namespace

std::expected<void, AnnotError> link_replacement(cos::Document& document, cos::ObjectId caret,
                                                 cos::ObjectId strikeout) {
  return rewrite_annotation(document, caret, EditMeta{}, [&](cos::Dictionary& dict) {
    dict.set("IRT", cos::Object(strikeout));
    dict.set("RT", cos::Object::new_name("Group"));
    dict.set("Subj", cos::text_string_object("Replace Text"));
  });
}

std::expected<std::size_t, AnnotError> replace_text(cos::Document& document, std::uint64_t page_index,
                                                    const std::vector<Quad>& quads, std::string_view replacement,
                                                    std::string_view author, const ReplacementStyle& strikeout_style,
                                                    const ReplacementStyle& caret_style,
                                                    const EditMeta& strikeout_meta, const EditMeta& caret_meta) {
  if (quads.empty()) return std::unexpected(AnnotError::invalid("select the text to replace first"));
  auto struck = add_comment(
      document, styled(page_index, kinds::TextMarkup{MarkupStyle::StrikeOut, quads}, "", author, strikeout_style),
      strikeout_meta);
  if (!struck) return std::unexpected(struck.error());
  auto strikeout = locate_comment(document, page_index, *struck);
  if (!strikeout) return std::unexpected(strikeout.error());
  // Without a date /M is not touched.
  if (auto marked = rewrite_annotation(document, strikeout->annotation, EditMeta{},
                                       [](cos::Dictionary& dict) { dict.set("IT", cos::Object::new_name("StrikeOutTextEdit")); });
      !marked)
    return std::unexpected(marked.error());
  auto placed = add_comment(
      document, styled(page_index, kinds::Caret{caret_box(quads.back())}, replacement, author, caret_style), caret_meta);
  if (!placed) return std::unexpected(placed.error());
  auto caret = locate_comment(document, page_index, *placed);
  if (!caret) return std::unexpected(caret.error());
  if (auto linked = link_replacement(document, caret->annotation, strikeout->annotation); !linked)
    return std::unexpected(linked.error());
  return *struck;
}

}  // namespace quill::annot
