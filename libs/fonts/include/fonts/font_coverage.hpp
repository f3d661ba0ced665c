// Whether a font file's character map covers a text. A pure function; safe
// from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quill::fonts {

// True when every character of the text other than line feed and carriage
// return maps to a glyph other than 0 (a symbol map also through the
// character plus 0xF000 for characters below U+0100). False for bytes that
// are not a TrueType/OpenType file; a file without a usable character map
// covers only texts without such characters.
bool font_file_covers_text(std::span<const std::uint8_t> font_file, std::string_view text);

}  // namespace quill::fonts
