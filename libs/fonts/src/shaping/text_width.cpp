#include "fonts/text_width.hpp"

#include <cstdint>

#include "fonts/win_ansi.hpp"

namespace quill::fonts {

double standard_text_width(StandardFont font, std::string_view text, double font_size) {
  std::uint64_t total = 0;
  for (char b : win_ansi_text(text)) total += standard_width(font, static_cast<std::uint8_t>(b));
  return static_cast<double>(total) * font_size / 1000.0;
}

double helvetica_text_width(std::string_view text, double font_size) {
  return standard_text_width(StandardFont::Helvetica, text, font_size);
}

}  // namespace quill::fonts
