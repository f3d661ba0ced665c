// Taking a page font's embedded TrueType/OpenType program out of the
// document for writing new text with it. A program whose only character map
// is a Macintosh one gets a Unicode (3,10) map rebuilt from the font's
// ToUnicode map. Only reads the document; safe from any thread that may read
// it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

namespace quill::fonts {

// The decoded FontFile2, else FontFile3, of the font's descriptor (for a
// Type0 font, its descendant's): unchanged when it has a Unicode or symbol
// character map; with a rebuilt Unicode map for a simple font whose program
// maps only its own codes; none when neither gives a usable sfnt program.
std::optional<std::vector<std::uint8_t>> embedded_font_program(const cos::Document& document,
                                                               const cos::Dictionary& font);

}  // namespace quill::fonts
