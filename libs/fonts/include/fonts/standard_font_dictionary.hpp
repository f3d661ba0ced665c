#pragma once
// The font dictionary that names a standard font without embedding it, as
// the program writes into the resources of the content it generates.

#include <string_view>

#include <cos/object.hpp>

namespace quill::fonts {

// << /Type /Font /Subtype /Type1 /BaseFont /{base} /Encoding /WinAnsiEncoding >>
cos::Dictionary standard_font_dictionary(std::string_view base_font);

}  // namespace quill::fonts
