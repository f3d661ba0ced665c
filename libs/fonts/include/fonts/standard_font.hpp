// The 14 standard PDF fonts: their names, their advance widths and the
// standard font that an arbitrary font name denotes. Constant data and pure
// functions; safe from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quill::fonts {

// The index is the family's first index (0, 4, 8) + 1 for bold + 2 for italic.
enum class StandardFont : std::uint8_t {
  Helvetica = 0,
  HelveticaBold = 1,
  HelveticaOblique = 2,
  HelveticaBoldOblique = 3,
  TimesRoman = 4,
  TimesBold = 5,
  TimesItalic = 6,
  TimesBoldItalic = 7,
  Courier = 8,
  CourierBold = 9,
  CourierOblique = 10,
  CourierBoldOblique = 11,
  Symbol = 12,
  ZapfDingbats = 13,
};

inline constexpr std::size_t standard_font_count = 14;
// Stored where a font record uses no standard font's widths.
inline constexpr std::uint8_t no_standard_font = 255;

inline constexpr std::array<std::string_view, standard_font_count> STANDARD_FONT_NAMES = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Symbol",      "ZapfDingbats"};

// Advance widths in thousandths of the font size, one table per standard font
// in index order. The Latin fonts are indexed by WinAnsiEncoding code, Symbol
// and ZapfDingbats by their built-in encoding; codes without a glyph are 0.
using StandardWidthTable = std::array<std::uint16_t, 256>;
using StandardWidthTables = std::array<StandardWidthTable, standard_font_count>;
extern const StandardWidthTables STANDARD_WIDTHS;

inline std::uint16_t standard_width(StandardFont font, std::uint8_t code) {
  return STANDARD_WIDTHS[static_cast<std::size_t>(font)][code];
}

struct StandardFontMatch {
  StandardFont font = StandardFont::Helvetica;
  // The name only hints at the font ("...Mono", "...Serif") rather than naming it.
  bool approximate = false;
  friend bool operator==(const StandardFontMatch&, const StandardFontMatch&) = default;
};

// The standard font that a font or family name denotes or hints at; a subset
// tag before "+" is ignored. None when the name suggests no standard font.
std::optional<StandardFontMatch> standard_font_for_name(std::string_view name);

}  // namespace quill::fonts
