#include "sign/appearance_text.hpp"

#include <fonts/literal_string.hpp>
#include <fonts/win_ansi.hpp>

#include "sign/signature_values.hpp"

namespace quill::sign {

std::string appearance_point_text(double x, double y, double ox, double oy, double scale, double left,
                                  double bottom) {
  return format_number((x - ox) * scale + left) + " " + format_number((y - oy) * scale + bottom);
}

std::string appearance_label_string(const fonts::LoadedFont* font, std::string_view text) {
  std::optional<std::string> encoded;
  if (font) encoded = font->record_used_chars(text);
  if (!encoded) encoded = fonts::win_ansi_text(text);
  return fonts::pdf_literal_string(*encoded);
}

std::string upper_hex(ByteView bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0F]);
  }
  return out;
}

}  // namespace quill::sign
