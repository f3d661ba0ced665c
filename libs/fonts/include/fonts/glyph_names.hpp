// Glyph names to text by the rules of the Adobe Glyph List Specification,
// with a built-in list of the Latin glyph names. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quill::fonts {

// The text of a glyph name: the part before the first "." is split at "_"
// into components, each resolved through the built-in list, the "uniXXXX..."
// form or the "uXXXX[XX]" form; one unresolvable component (an empty one
// included) makes the whole name give nothing.
std::optional<std::string> glyph_name_text(std::string_view name);

}  // namespace quill::fonts
