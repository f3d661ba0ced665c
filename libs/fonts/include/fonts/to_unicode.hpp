// ToUnicode CMaps: the text each code of a font stands for. The parser never
// fails and bounds its work on hostile input (see limits.hpp).
#pragma once

#include <string>
#include <string_view>

#include "fonts/unicode_map.hpp"

namespace quill::fonts {

// Adds the bfchar and bfrange mappings of a ToUnicode CMap to the map and
// rebuilds its indexes. Later definitions of a code win over earlier ones.
void parse_to_unicode(std::string_view bytes, UnicodeMap& map);

// The ToUnicode text that stands for the names Identity-H and Identity-V:
// codes 0x20-0x7E and 0xA0-0xFFFF (the surrogate block excepted) read as the
// character of the same value.
std::string identity_to_unicode_cmap();

}  // namespace quill::fonts
