// Measuring text set in a standard font. Pure functions; text is UTF-8,
// sizes and widths are in the caller's units (PDF points).
#pragma once

#include <string_view>

#include "fonts/standard_font.hpp"

namespace quill::fonts {

// The Helvetica widths of the bytes win_ansi_text gives, times size / 1000:
// an unencodable character counts as "?", a tab as a space.
double helvetica_text_width(std::string_view text, double font_size);

// The same with another standard font's table (the text is converted to
// WinAnsiEncoding first, for Symbol and ZapfDingbats too).
double standard_text_width(StandardFont font, std::string_view text, double font_size);

}  // namespace quill::fonts
