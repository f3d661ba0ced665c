// A TrueType, OpenType or CFF program opened from bytes, for the few facts
// the library reads from embedded fonts. One reader per thread; it keeps its
// own FreeType library instance.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quill::fonts {

class FontReader {
 public:
  // None when FreeType cannot open the program. The bytes must outlive the reader.
  static std::unique_ptr<FontReader> open(std::span<const std::uint8_t> program);
  ~FontReader();
  FontReader(const FontReader&) = delete;
  FontReader& operator=(const FontReader&) = delete;

  // The bytes of an sfnt table ("head", "loca", ...); none when absent.
  std::optional<std::vector<std::uint8_t>> table(const char tag[4]) const;
  std::uint32_t units_per_em() const;

  // Chooses the Unicode character map, else the symbol one; false when the
  // program has neither. symbol_map() tells which was chosen.
  bool choose_unicode_map();
  bool symbol_map() const { return symbol_; }
  // The glyph of a character through the chosen map; 0 for none.
  std::uint32_t map_char(char32_t c) const;

  // A code looked up in the program's own cmap subtables, in table order;
  // the first non-zero glyph, else 0.
  std::uint32_t raw_cmap_lookup(std::uint32_t code);

  // The advance in font units; none for a glyph the program does not have.
  std::optional<std::int64_t> advance(std::uint32_t glyph) const;

 private:
  struct Handles;
  explicit FontReader(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
  bool has_map_ = false;
  bool symbol_ = false;
};

}  // namespace quill::fonts
