#pragma once
// Small pieces of signature appearance content and hexadecimal text. Pure;
// any thread.

#include <optional>
#include <string>
#include <string_view>

#include <fonts/loaded_font.hpp>

#include "sign/der.hpp"

namespace quill::sign {

// "(x - ox) * s + left (y - oy) * s + bottom", numbers by format_number.
std::string appearance_point_text(double x, double y, double ox, double oy, double scale, double left,
                                  double bottom);

// The text in the embedded font's codes (else WinAnsi bytes) as a PDF
// literal string.
std::string appearance_label_string(const fonts::LoadedFont* font, std::string_view text);

// Two upper-case digits per byte: 0x0A gives "0A".
std::string upper_hex(ByteView bytes);

}  // namespace quill::sign
