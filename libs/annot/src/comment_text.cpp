#include "annot/comment_text.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fonts/line_wrap.hpp>
#include <fonts/text_width.hpp>

#include <cos/text_string.hpp>

#include "annot/building_blocks.hpp"
#include "annot/comment_rect.hpp"
#include "annot/edit_frame.hpp"
#include "annot/install.hpp"
#include "annot/limits.hpp"
#include "annot/number_format.hpp"
#include "annot/redraw.hpp"
#include "annot/rich_text.hpp"

namespace quill::annot {

namespace {

constexpr double min_font_size = 1;
constexpr double min_fitted_width = 40;
constexpr double max_fitted_width = 300;
constexpr double line_height = 1.2;

bool is_free_text(const cos::Dictionary& dict) {
  return dict.get_name("Subtype") == std::optional<std::string_view>("FreeText");
}

// (max(W, 0) + 2) x 2 with a direct /BS holding a numeric /W; 6 otherwise.
double border_allowance(const cos::Dictionary& dict) {
  if (const cos::Object* bs = dict.get("BS")) {
    if (const cos::Dictionary* style = bs->dictionary_or_stream_dict()) {
      if (const cos::Object* w = style->get("W"); w && w->as_number())
        return (std::max(*w->as_number(), 0.0) + 2) * 2;
    }
  }
  return 6;
}

// Exactly `count` finite numbers of a direct array.
std::optional<std::vector<double>> direct_numbers(const cos::Dictionary& dict, std::string_view key,
                                                  std::size_t count) {
  const cos::Object* value = dict.get(key);
  if (value == nullptr || !value->is_array() || value->as_array()->size() != count) return std::nullopt;
  std::vector<double> out;
  for (const cos::Object& element : *value->as_array()) {
    const auto n = element.as_number();
    if (!n || !std::isfinite(*n)) return std::nullopt;
    out.push_back(*n);
  }
  return out;
}

// The lines of the text, a final line feed (and a CR before it) dropped.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos || end + 1 == text.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<Box> fit_text_box(const cos::Document& document, cos::ObjectId id, std::string_view text) {
  const cos::Dictionary dict = annotation_dict(document, id.number);
  const double size = parse_da(dict).font_size;
  const double d = border_allowance(dict);
  const auto rect = direct_numbers(dict, "Rect", 4);
  if (!rect) return std::nullopt;
  double x1 = (*rect)[0], y1 = (*rect)[1], x2 = (*rect)[2], y2 = (*rect)[3];
  if (dict.get("CL") != nullptr) {
    const auto rd = direct_numbers(dict, "RD", 4);
    if (!rd || std::ranges::any_of(*rd, [](double v) { return v < 0; })) return std::nullopt;
    x1 += (*rd)[0], y1 += (*rd)[1], x2 -= (*rd)[2], y2 -= (*rd)[3];
  }
  double width = x2 - x1;
  if (!std::isfinite(width) || width < 1) {
    double widest = 0;
    for (std::string_view line : split_lines(text)) widest = std::max(widest, fonts::helvetica_text_width(line, size));
    width = std::min(max_fitted_width, std::max(min_fitted_width, widest + d + 4));
  }
  const std::size_t lines = fonts::wrap_helvetica_lines(text, size, std::max(width - d, 1.0)).size();
  const double left = std::min(x1, x2), top = std::max(y1, y2);
  return Box{left, top - d - 2 - line_height * size * static_cast<double>(std::max<std::size_t>(lines, 1)),
             left + width, top};
}

std::expected<void, AnnotError> write_font_size(cos::Document& document, cos::ObjectId id, double size,
                                                const EditMeta& meta) {
  return rewrite_annotation(document, id, meta, [&](cos::Dictionary& dict) {
    const TextAppearance text = parse_da(dict);
    dict.set("DA", cos::Object::new_string(fmt::format("{} {} {} rg /Helv {} Tf", fmt_number(text.red),
                                                       fmt_number(text.green), fmt_number(text.blue),
                                                       fmt_number(size))));
    rich_text_for_text_box(dict);
  });
}

std::expected<void, AnnotError> set_comment_text(cos::Document& document, std::uint64_t page_index,
                                                 std::uint64_t comment_index, std::string_view text,
                                                 const EditMeta& meta) {
  auto at = locate_comment(document, page_index, comment_index);
  if (!at) return std::unexpected(at.error());
  const bool free_text = is_free_text(annotation_dict(document, at->annotation.number));
  auto written = rewrite_annotation(document, at->annotation, meta, [&](cos::Dictionary& dict) {
    dict.set("Contents", cos::text_string_object(text));
    if (free_text) rich_text_for_text_box(dict);
    else dict.remove("RC");
  });
  if (!written || !free_text) return written;
  if (const auto box = fit_text_box(document, at->annotation, text))
    return set_comment_rect(document, at->annotation, *box, meta, RefreshMode::Direct);
  return regenerate_appearance(document, at->annotation);
}

std::expected<void, AnnotError> set_font_size(cos::Document& document, std::uint64_t page_index,
                                              std::uint64_t comment_index, double size, const EditMeta& meta) {
  auto at = locate_comment(document, page_index, comment_index);
  if (!at) return std::unexpected(at.error());
  if (auto unlocked = refuse_locked(document, at->annotation); !unlocked) return unlocked;
  cos::Dictionary saved = annotation_dict(document, at->annotation.number);
  if (!is_free_text(saved))
    return std::unexpected(AnnotError::invalid("only text boxes, typewriter text and callouts have a font size"));
  if (!std::isfinite(size) || size < min_font_size || size > max_font_size)
    return std::unexpected(AnnotError::invalid("font size must be 1–400 pt"));
  if (auto drawable = check_redraw(document, saved); !drawable) return drawable;
  if (auto written = write_font_size(document, at->annotation, size, meta); !written) return written;

  const std::string text = dict_text(document, saved, "Contents").value_or("");
  std::expected<void, AnnotError> drawn;
  if (auto box = fit_text_box(document, at->annotation, text)) {
    // A plain box keeps its bottom edge when the text shrinks.
    const cos::Dictionary now = annotation_dict(document, at->annotation.number);
    const cos::Object* rect = now.get("Rect");
    if (now.get("CL") == nullptr && rect != nullptr && rect->is_array()) {
      std::vector<double> numbers;
      for (const cos::Object& n : *rect->as_array())
        if (const auto v = n.as_number()) numbers.push_back(*v);
      if (numbers.size() >= 4) (*box)[1] = std::min((*box)[1], std::min(numbers[1], numbers[3]));
    }
    drawn = set_comment_rect(document, at->annotation, *box, meta, RefreshMode::Checked);
  } else {
    drawn = refresh_appearance_or_restore(document, at->annotation, saved);
  }
  if (!drawn) {
    document.set_object(at->annotation.number, at->annotation.generation, cos::Object(std::move(saved)));
    return drawn;
  }
  return {};
}

}  // namespace quill::annot
