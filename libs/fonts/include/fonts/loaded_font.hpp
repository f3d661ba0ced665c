// A font resource of a document, read once to measure, decode and re-encode
// text: how codes are cut from strings, code-to-CID ranges, widths, the text
// of each code, the reverse map from characters to codes, which CIDs of a
// subset font have outlines, metrics and style. It owns all its data (no
// references into the document, no font program) and is immutable once
// loaded, so it may be shared read-only between threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "fonts/encoding_cmap.hpp"
#include "fonts/interval_index.hpp"
#include "fonts/unicode_map.hpp"

namespace quill::fonts {

// How the bytes of a string are cut into codes.
struct CodeSpace {
  enum class Kind : std::uint8_t {
    OneByte,  // simple fonts
    TwoByte,  // Type0 fonts without codespace ranges of their own
    Ranges,   // the codespace ranges of an embedded encoding CMap
  };
  Kind kind = Kind::OneByte;
  std::vector<CodespaceRange> ranges;  // for Ranges: by length, shortest first
};

struct WidthRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  double width = 0;  // glyph units
  friend bool operator==(const WidthRange&, const WidthRange&) = default;
};

struct GlyphCode {
  std::uint32_t code = 0;
  std::uint64_t length = 0;  // bytes taken from the string
  friend bool operator==(const GlyphCode&, const GlyphCode&) = default;
};

struct LoadedFont {
  std::string name;  // BaseFont (subset tag and case kept), else a Type3 FontName
  bool is_cid = false;
  bool is_subset = false;
  bool bold = false;
  bool italic = false;
  bool legacy_indic = false;  // a legacy non-Unicode Indic font whose text claims Indic characters
  std::uint8_t standard_font = 255;  // a StandardFont whose widths serve a font without Widths
  CodeSpace codespace;
  std::uint64_t code_length = 1;  // bytes per code when re-encoding
  std::uint32_t first_char = 0;
  std::vector<double> widths;  // glyph units, entry i for code first_char + i
  double default_width = 0;
  bool has_default_width = false;
  std::vector<WidthRange> w_ranges;
  IntervalIndex w_range_index;  // earliest winning
  std::unordered_map<std::uint32_t, double> w_singles;
  std::vector<CidRange> cid_ranges;
  IntervalIndex cid_range_index;  // earliest winning
  UnicodeMap unicode;
  std::unordered_map<char32_t, std::uint32_t> char_codes;  // the smallest code showing each character
  std::vector<std::uint64_t> glyph_present;                 // bit c: CID c has an outline
  double glyph_scale = 0.001;
  double ascent = 0.9;
  double descent = -0.25;

  // The record for the standard Helvetica font: codes 32 to 126 read and
  // write as the ASCII character of the same value.
  static LoadedFont standard_helvetica();

  // The character codes of a string, in order; every byte belongs to one code.
  std::vector<GlyphCode> glyph_ids(std::string_view bytes) const;
  // A code's advance in text space per unit of font size.
  double advance_width(std::uint32_t code) const;
  // True when the code's text is exactly the character and the font has a glyph for it.
  bool can_encode(std::uint32_t code, char32_t c) const;
  // The text (UTF-8) as a string body in the font's codes; nothing when some
  // character has no code. Never substitutes a character.
  std::optional<std::string> record_used_chars(std::string_view text) const;
};

// Reads a font resource (a dictionary under a page's Font resources). Never
// fails: whatever is missing or malformed keeps its default.
LoadedFont load_pdf_font(const cos::Document& document, const cos::Dictionary& font);

// The first steps of the load: the font dictionary, its descendant font, its
// encoding CMap and its font descriptor.
LoadedFont read_font_dictionary(const cos::Document& document, const cos::Dictionary& font);

// Adds a character to a reverse map, keeping the smaller code.
void insert_char_code(std::unordered_map<char32_t, std::uint32_t>& map, char32_t c, std::uint32_t code);

}  // namespace quill::fonts
