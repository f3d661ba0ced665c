#include "fonts/line_wrap.hpp"

#include "fonts/text_width.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool has_visible_char(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (!is_white_space(utf8::next(line, pos))) return true;
  }
  return false;
}

void wrap_paragraph(std::string_view paragraph, double font_size, double max_width,
                    std::vector<std::string>& lines) {
  const double space_width = helvetica_text_width(" ", font_size);
  std::string line;
  double line_width = 0;
  bool marked_empty = true;

  std::size_t start = 0;
  while (true) {
    const std::size_t end = paragraph.find(' ', start);
    const std::string_view word =
        paragraph.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const double width = helvetica_text_width(word, font_size);
    const double candidate = marked_empty ? width : line_width + space_width + width;
    if (max_width >= candidate) {
      if (!marked_empty) line.push_back(' ');
      line += word;
      line_width = candidate;
      marked_empty = false;
    } else {
      if (has_visible_char(line)) lines.push_back(line);
      line.clear();
      line_width = 0;
      std::size_t pos = 0;
      while (pos < word.size()) {
        const std::size_t char_start = pos;
        utf8::next(word, pos);
        const std::string_view ch = word.substr(char_start, pos - char_start);
        const double char_width = helvetica_text_width(ch, font_size);
        if (!line.empty() && line_width + char_width > max_width) {
          lines.push_back(line);
          line.clear();
          line_width = 0;
        }
        line += ch;
        line_width += char_width;
      }
      marked_empty = line.empty();
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  lines.push_back(line);
}

}  // namespace

std::vector<std::string> wrap_helvetica_lines(std::string_view text, double font_size,
                                              double max_width) {
  std::string normalised;
  normalised.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    normalised.push_back(text[i]);
  }

  std::vector<std::string> lines;
  std::string_view rest = normalised;
  while (true) {
    const std::size_t brk = rest.find_first_of("\r\n");
    wrap_paragraph(rest.substr(0, brk), font_size, max_width, lines);
    if (brk == std::string_view::npos) break;
    rest.remove_prefix(brk + 1);
  }
  return lines;
}

}  // namespace quill::fonts
