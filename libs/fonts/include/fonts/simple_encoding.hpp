// The text of each code of a simple font (Type1, TrueType, Type3), from its
// base encoding and Differences array.
#pragma once

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "fonts/unicode_map.hpp"

namespace quill::fonts {

// Fills map.encoding_text from the font's Encoding: a base table
// (StandardEncoding by default, none for Symbol and ZapfDingbats names or
// MacExpertEncoding) and then the Differences, whose glyph names set or
// remove a code's text. Codes from Differences may exceed 255.
void simple_font_encoding_text(const cos::Document& document, const cos::Dictionary& font,
                               UnicodeMap& map);

}  // namespace quill::fonts
