#include "forms/widget_appearance.hpp"

#include <algorithm>
#include <cmath>

#include <cos/utf8.hpp>
#include <fmt/format.h>

#include "forms/display_format.hpp"
#include "forms/widget_frame.hpp"
#include "forms/widget_geometry.hpp"
#include "../read_helpers.hpp"

namespace quill::forms {

namespace {

using detail::dict_of;
using detail::resolve_entry;

// Pieces between CR, LF and CR LF.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

bool is_blank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string password_mask(std::string_view text) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    cos::utf8::next(text, pos);
    ++count;
  }
  return std::string(count, '*');
}

double aligned_x(std::int64_t quadding, double margin, double available_width, double width, double box_width) {
  if (quadding == 1) return margin + (available_width - width) / 2;
  if (quadding == 2) return box_width - margin - width;
  return margin;
}

}  // namespace

std::string combo_text(const std::vector<FieldOption>& options, const std::vector<std::string>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    const auto it = std::find_if(options.begin(), options.end(),
                                 [&](const FieldOption& o) { return o.export_value == values[i]; });
    text += it != options.end() ? it->display_text : values[i];
  }
  return text;
}

std::vector<std::string> wrap_lines(const AppearanceFont& font, std::string_view text, double size, double limit) {
  std::vector<std::string> lines;
  const double space = font.text_width(" ", size);
  for (const auto paragraph : split_lines(text)) {
    std::string line;
    double line_width = 0;
    bool started = false;
    std::size_t start = 0;
    while (true) {
      const std::size_t end = std::min(paragraph.find(' ', start), paragraph.size());
      const std::string_view word = paragraph.substr(start, end - start);
      const double word_width = font.text_width(word, size);
      const double extra = started ? space : 0;
      if (line_width + extra + word_width <= limit) {
        if (started) line += ' ';
        line += word;
        line_width += extra + word_width;
        started = true;
      } else {
        if (!is_blank(line)) lines.push_back(line);
        line.clear();
        line_width = 0;
        std::size_t pos = 0;
        while (pos < word.size()) {
          const std::size_t char_start = pos;
          cos::utf8::next(word, pos);
          const std::string_view ch = word.substr(char_start, pos - char_start);
          const double char_width = font.text_width(ch, size);
          if (!line.empty() && line_width + char_width > limit) {
            lines.push_back(line);
            line.clear();
            line_width = 0;
          }
          line += ch;
          line_width += char_width;
        }
        started = true;
      }
      if (end >= paragraph.size()) break;
      start = end + 1;
    }
    lines.push_back(line);
  }
  return lines;
}

WidgetAppearance widget_appearance(const cos::Document& document, const FormField& field, const FormWidget& widget,
                                   const std::vector<std::string>& values, bool apply_format) {
  // 1. The text to show; the mask comes before the font choice, so that no
  // password character is ever reported as undrawable.
  std::vector<std::string> shown = values;
  if (apply_format && (field.kind == FieldKind::Text || field.kind == FieldKind::Combo) && shown.size() == 1 &&
      !field.events.format.is_none())
    shown.front() = format_value(field.events.format, shown.front());
  std::string text;
  if (field.kind == FieldKind::Combo)
    text = combo_text(field.options, shown);
  else if (!shown.empty())
    text = shown.front();
  if (field.flags & field_flags::password) text = password_mask(text);

  // 2-4. The widget's own entries, the box and the default appearance.
  const auto widget_object = document.get_object(widget.object_id.number);
  static const cos::Dictionary no_entries;
  const cos::Dictionary* widget_dict = dict_of(*widget_object);
  if (!widget_dict) widget_dict = &no_entries;
  const FormGeometry geometry = appearance_geometry(widget.rect, widget_rotation(document, *widget_dict));
  const double W = geometry.width, H = geometry.height;
  DefaultAppearance da;
  if (const auto* own = resolve_entry(document, *widget_dict, "DA")->as_string())
    da = parse_default_appearance(cos::decode_text_string(own->bytes));
  else
    da = parse_default_appearance(field.default_appearance);

  const bool multiline = field.kind == FieldKind::Text && (field.flags & field_flags::multiline);

  // 5. The document's font when it can encode everything that may be drawn.
  std::string resource_name = "Helv";
  AppearanceFont font = standard_appearance_font();
  if (auto found = document_font(document, da.font_name)) {
    bool encodable = true;
    if (field.kind == FieldKind::List) {
      for (const auto& option : field.options) encodable = encodable && found->can_encode(option.display_text);
    } else if (multiline) {
      for (const auto line : split_lines(text)) encodable = encodable && found->can_encode(line);
    } else {
      encodable = found->can_encode(text);
    }
    if (encodable) {
      resource_name = da.font_name;
      font = std::move(*found);
    }
  }

  // 6-7. Frame and quadding.
  FramePaint frame = paint_frame(document, *widget_dict, W, H);
  const double margin = frame.inset + 2;
  const double available_width = std::max(W - 2 * margin, 1.0);
  double available_height = H - 2 * margin;
  if (!std::isfinite(available_height)) available_height = 0;
  std::int64_t quadding = field.quadding;
  if (const auto q = detail::integer_of(*resolve_entry(document, *widget_dict, "Q"))) quadding = *q;

  // 8. Layout.
  std::string ops;
  std::optional<char32_t> undrawable;
  double size = da.font_size;
  if (field.kind == FieldKind::List) {
    cos::Dictionary field_entries;
    if (const auto field_object = document.get_object(field.object_id.number); dict_of(*field_object))
      field_entries = *dict_of(*field_object);
    const ListBoxMetrics metrics = list_box_metrics(document, field.default_appearance, field_entries, *widget_dict);
    size = metrics.font_size;
    if (metrics.top_index < field.options.size()) {
      double y = H - metrics.margin;
      for (std::size_t i = metrics.top_index; i < field.options.size(); ++i) {
        const auto& option = field.options[i];
        y -= metrics.line_height;
        if (y < 0) break;
        if (std::find(values.begin(), values.end(), option.export_value) != values.end())
          frame.content += fmt::format("0.6 0.75 0.86 rg\n{} {} {} {} re f\n", format_number(frame.inset),
                                       format_number(y), format_number(W - 2 * frame.inset),
                                       format_number(metrics.line_height));
        show_text_at(undrawable, font, ops, metrics.margin, y + 0.25 * metrics.font_size, option.display_text);
      }
    }
  } else if (multiline) {
    std::vector<std::string> lines;
    if (size != 0) {
      lines = wrap_lines(font, text, size, available_width);
    } else {
      for (size = 12;; size -= 0.5) {
        lines = wrap_lines(font, text, size, available_width);
        if (size <= 4 || static_cast<double>(lines.size()) * size * 1.15 <= available_height) break;
      }
    }
    double y = H - margin - 0.85 * size;
    for (const auto& line : lines) {
      if (y < -size) break;
      const double w = font.text_width(line, size);
      show_text_at(undrawable, font, ops, aligned_x(quadding, margin, available_width, w, W), y, line);
      y -= 1.15 * size;
    }
  } else {
    const bool comb = (field.flags & field_flags::comb) && !(field.flags & field_flags::multiline) &&
                      !(field.flags & field_flags::password) && field.max_length && *field.max_length > 0;
    if (size == 0) {
      const double s0 = std::clamp(available_height / 1.15, 4.0, 12.0);
      size = s0;
      if (!comb) {
        const double width = font.text_width(text, s0);
        if (std::isfinite(width) && width > available_width) size = std::max(4.0, s0 * available_width / width);
      }
    }
    const double y = (H - 0.925 * size) / 2 + 0.207 * size;
    if (comb) {
      const auto n = static_cast<std::uint64_t>(*field.max_length);
      const double cell = W / static_cast<double>(n);
      std::size_t pos = 0;
      for (std::uint64_t i = 0; i < n && pos < text.size(); ++i) {
        const std::size_t start = pos;
        cos::utf8::next(text, pos);
        const std::string_view ch = std::string_view(text).substr(start, pos - start);
        const double x = cell * static_cast<double>(i) + (cell - font.text_width(ch, size)) / 2;
        show_text_at(undrawable, font, ops, x, y, ch);
      }
    } else {
      const double w = font.text_width(text, size);
      show_text_at(undrawable, font, ops, aligned_x(quadding, margin, available_width, w, W), y, text);
    }
  }

  // 9. Content, resources and stream dictionary.
  std::string content = "/Tx BMC\nq\n";
  content += frame.content;
  content += fmt::format("{} {} {} {} re W n\n", format_number(frame.inset), format_number(frame.inset),
                         format_number(W - 2 * frame.inset), format_number(H - 2 * frame.inset));
  content += "BT\n";
  cos::Object::new_name(resource_name).write(content);  // delimiters in the name come out escaped
  content += fmt::format(" {} Tf\n{}\n", format_number(size), da.colour);
  content += ops;
  content += "ET\nQ\nEMC\n";

  cos::Dictionary font_resources;
  font_resources.set(resource_name, font.resource);
  cos::Dictionary resources;
  resources.set("Font", cos::Object(std::move(font_resources)));
  return {form_xobject(geometry, content, std::move(resources)), undrawable};
}

}  // namespace quill::forms
