// Breaking text into lines measured with the Helvetica widths. Pure function.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quill::fonts {

// Lines no wider than max_width by helvetica_text_width (a character wider
// than max_width stands alone). A CR LF pair is one break; each line break
// ends a paragraph, and a trailing break gives a final empty line. Words are
// cut at U+0020 only, so repeated spaces survive; a word too long for a line
// is split between characters; a line of nothing but white space that is
// pushed out by the next word is dropped rather than emitted. The lines hold
// the caller's characters, not WinAnsi bytes.
std::vector<std::string> wrap_helvetica_lines(std::string_view text, double font_size,
                                              double max_width);

}  // namespace quill::fonts
