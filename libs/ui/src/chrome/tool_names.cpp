#include "ui/chrome/tool_names.hpp"

#include <array>

namespace quill::ui {

namespace {

template <std::size_t N>
std::optional<std::uint8_t> find_name(const std::array<std::string_view, N>& names, std::string_view id,
                                      std::string_view prefix) {
  if (!id.starts_with(prefix)) return std::nullopt;
  id.remove_prefix(prefix.size());
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == id) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

constexpr std::array<std::string_view, 19> kCommentTools{
    "note", "freetext", "highlight", "underline", "strikeout", "squiggly", "ink", "line", "arrow", "square",
    "circle", "polygon", "polyline", "cloud", "callout", "caret", "replace", "attach", "eraser"};
constexpr std::array<std::string_view, 8> kFillSignTools{"text", "check", "cross", "dot",
                                                         "line", "date", "signature", "initials"};
constexpr std::array<std::string_view, 10> kFieldKinds{"text",   "text_table", "checkbox", "radio", "combo",
                                                       "list",   "button",     "image",    "date",  "signature"};
constexpr std::array<std::string_view, 22> kTools{
    "ai",      "edit",    "scan",      "form",       "stamp",        "export",       "create",       "combine",
    "comment", "protect", "measure",   "compare",    "actions",      "organize",     "compress",     "fill_sign",
    "standards", "javascript", "certificates", "search_index", "accessibility", "print_production"};

}  // namespace

namespace comments {
std::optional<std::uint8_t> comment_tool_from_id(std::string_view id) { return find_name(kCommentTools, id, "comment."); }

std::uint8_t comment_tool_group(std::uint8_t code) {
  switch (code) {
    case 0: case 1: case 14: case 17: return 0;        // note, freetext, callout, attach
    case 2: case 3: case 4: case 5: case 15: case 16: return 1;  // text markup
    default: return 2;                                   // drawing
  }
}

std::optional<std::uint8_t> comment_kind_of(const render::AnnotationEntry& entry) {
  const std::string_view subtype = entry.subtype;
  const std::string_view intent = entry.intent ? std::string_view(*entry.intent) : std::string_view();
  if (subtype == "Text") return 0;
  if (subtype == "FreeText") {
    if (intent == "FreeTextTypeWriter") return std::nullopt;
    return intent == "FreeTextCallout" ? 14 : 1;
  }
  if (subtype == "Highlight") return 2;
  if (subtype == "Underline") return 3;
  if (subtype == "StrikeOut") return intent == "StrikeOutTextEdit" ? 16 : 4;
  if (subtype == "Squiggly") return 5;
  if (subtype == "Ink") return 6;
  if (subtype == "Line") return 7;
  if (subtype == "Square") return 9;
  if (subtype == "Circle") return 10;
  if (subtype == "Polygon") return intent == "PolygonCloud" ? 13 : 11;
  if (subtype == "PolyLine") return 12;
  if (subtype == "Caret") return 15;
  if (subtype == "FileAttachment") return 17;
  return std::nullopt;
}
}  // namespace comments

namespace fill_sign {
std::optional<std::uint8_t> tool_from_id(std::string_view id) { return find_name(kFillSignTools, id, "sign.fill."); }
}  // namespace fill_sign

namespace forms {
std::optional<std::uint8_t> add_field_command_id(std::string_view id) { return find_name(kFieldKinds, id, "form.add."); }
}  // namespace forms

std::optional<std::string_view> tool_by_id(std::string_view id) {
  for (std::string_view tool : kTools)
    if (tool == id) return tool;
  return std::nullopt;
}

}  // namespace quill::ui
