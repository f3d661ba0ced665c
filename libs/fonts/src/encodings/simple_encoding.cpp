#include "fonts/simple_encoding.hpp"

#include "fonts/base_encodings.hpp"
#include "fonts/glyph_names.hpp"
#include "fonts/standard_font.hpp"
#include "document/resolved.hpp"
#include "utf8.hpp"

namespace quill::fonts {

void simple_font_encoding_text(const cos::Document& document, const cos::Dictionary& font, UnicodeMap& map) {
  const BaseEncodingTable* table = &STANDARD_ENCODING;
  const Resolved base_font = Resolved::get(document, font, "BaseFont");
  if (base_font.name() != nullptr) {
    auto standard = standard_font_for_name(utf8::lossy(base_font.name()->bytes));
    if (standard && (standard->font == StandardFont::Symbol || standard->font == StandardFont::ZapfDingbats))
      table = nullptr;
  }

  const Resolved encoding = Resolved::get(document, font, "Encoding");
  const cos::Dictionary* encoding_dict = encoding ? encoding->as_dictionary() : nullptr;
  const cos::Name* base_name = encoding.name();
  Resolved base_encoding;
  if (encoding_dict != nullptr) {
    base_encoding = Resolved::get(document, *encoding_dict, "BaseEncoding");
    base_name = base_encoding.name();
  }
  if (base_name != nullptr) {
    const std::string_view name = base_name->bytes;
    if (name == "WinAnsiEncoding") table = &WIN_ANSI_ENCODING;
    else if (name == "StandardEncoding") table = &STANDARD_ENCODING;
    else if (name == "MacRomanEncoding") table = &MAC_ROMAN_ENCODING;
    else if (name == "MacExpertEncoding") table = nullptr;
  }

  if (table != nullptr) {
    for (std::uint32_t code = 0; code < 256; ++code) {
      const char32_t c = (*table)[code];
      if (c != 0 && utf8::is_scalar(c)) map.encoding_text[code] = utf8::encode(c);
    }
  }

  if (encoding_dict == nullptr) return;
  const Resolved differences = Resolved::get(document, *encoding_dict, "Differences");
  if (differences.array() == nullptr) return;
  std::uint32_t code = 0;
  for (const cos::Object& element : *differences.array()) {
    if (auto value = element.as_integer()) {
      code = *value < 1 ? 0 : *value >= std::int64_t{UINT32_MAX} ? UINT32_MAX : static_cast<std::uint32_t>(*value);
    } else if (const cos::Name* glyph = element.as_name()) {
      if (auto text = glyph_name_text(glyph->bytes)) map.encoding_text[code] = std::move(*text);
      else map.encoding_text.erase(code);
      if (code != UINT32_MAX) ++code;
    }
  }
}

}  // namespace quill::fonts
