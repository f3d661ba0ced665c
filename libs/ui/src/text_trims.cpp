#include "ui/text_trims.hpp"

#include <cos/utf8.hpp>

namespace quill::ui::marks {

std::string trim_pattern_brackets(std::string_view text) {
  auto bracket = [](char c) { return c == '<' || c == '>'; };
  while (!text.empty() && bracket(text.front())) text.remove_prefix(1);
  while (!text.empty() && bracket(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace quill::ui::marks

namespace quill::ui::options {

std::string trim_percent_signs(std::string_view text) {
  while (!text.empty() && text.back() == '%') text.remove_suffix(1);
  return std::string(text);
}

std::string strip_measure_prefix(std::string_view name) {
  while (name.starts_with("measure-")) name.remove_prefix(8);
  return std::string(name);
}

}  // namespace quill::ui::options

namespace quill::ui::canvas {

namespace {
bool unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
}  // namespace

std::optional<std::string> keep_nonblank_text(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  bool blank = true;
  cos::utf8::for_each_char(*text, [&](char32_t c) { blank = blank && unicode_space(c); });
  if (blank) return std::nullopt;
  return text;
}

}  // namespace quill::ui::canvas
