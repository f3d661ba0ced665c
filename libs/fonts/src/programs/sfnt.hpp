// A TrueType/OpenType file read in place: its table directory, the few
// font-wide numbers the writer needs, and its character maps. Nothing is
// copied; the bytes must outlive the reader. Every read is bounds-checked, so
// hostile files give "absent" rather than reading past the data. A reader is
// immutable after open and may be shared between threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quill::fonts::sfnt {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t make_tag(std::string_view t) {
  return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
         (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

inline std::uint16_t u16(Bytes b, std::size_t at) {
  return at + 2 <= b.size() ? std::uint16_t((b[at] << 8) | b[at + 1]) : 0;
}
inline std::int16_t i16(Bytes b, std::size_t at) { return static_cast<std::int16_t>(u16(b, at)); }
inline std::uint32_t u32(Bytes b, std::size_t at) {
  return at + 4 <= b.size() ? (std::uint32_t(u16(b, at)) << 16) | u16(b, at + 2) : 0;
}

// At least 12 bytes starting with 00 01 00 00, "OTTO" or "true".
bool has_sfnt_version(Bytes bytes);

// The sum of the big-endian 32-bit words, a short last word padded with zeros.
std::uint32_t checksum(Bytes bytes);

struct TableRecord {
  std::uint32_t tag = 0;
  std::uint32_t checksum = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::size_t record_at = 0;  // where the 16-byte record stands in the file
};

// One subtable of the cmap table.
struct CmapSubtable {
  std::uint16_t platform = 0;
  std::uint16_t encoding = 0;
  Bytes data;  // from the subtable's start to the end of the cmap table
};

// One character map subtable of a supported format (0, 4, 6, 10, 12, 13).
class CharMap {
 public:
  // A subtable whose segments or groups are out of order maps nothing, so
  // that every lookup can search instead of scanning.
  explicit CharMap(CmapSubtable subtable);
  bool symbol() const { return sub_.platform == 3 && sub_.encoding == 0; }
  // The glyph of a code; 0 for none.
  std::uint32_t lookup(std::uint32_t code) const;
  // Calls f(code, glyph) for every mapping in the subtable's own order
  // (ascending codes), glyph 0 included where the subtable says so, codes
  // above U+10FFFF left out. f returns false to stop.
  template <typename F>
  void for_each(F&& f) const;

 private:
  bool visit(bool (*fn)(void*, std::uint32_t, std::uint32_t), void* ctx) const;
  CmapSubtable sub_;
  std::uint16_t format_ = 0;
  bool ordered_ = true;
  std::size_t count_ = 0;  // format 4 segments, format 12/13 groups
};

template <typename F>
void CharMap::for_each(F&& f) const {
  visit([](void* c, std::uint32_t code, std::uint32_t glyph) { return (*static_cast<F*>(c))(code, glyph); }, &f);
}

class Font {
 public:
  // None unless the bytes have an sfnt version (a collection is none) and a
  // table directory that lies inside them.
  static std::optional<Font> open(Bytes bytes);
  // The same for a directory elsewhere in the bytes (a collection's first
  // font); table offsets still count from the start of the bytes.
  static std::optional<Font> open_at(Bytes bytes, std::size_t directory);

  Bytes bytes() const { return bytes_; }
  const std::vector<TableRecord>& records() const { return records_; }
  // Whether the directory's tags are strictly ascending (binary search works).
  bool sorted() const { return sorted_; }
  const TableRecord* record(std::uint32_t tag) const;
  // A table's bytes; none when absent or when it runs past the file.
  std::optional<Bytes> table(std::uint32_t tag) const;
  std::optional<Bytes> table(std::string_view tag) const { return table(make_tag(tag)); }
  bool has_table(std::string_view tag) const { return table(tag).has_value(); }

  std::uint16_t units_per_em() const;   // head; 0 when unusable
  std::uint32_t glyph_count() const;    // maxp; 0 when unusable
  double italic_angle() const;          // post, degrees
  std::int16_t ascent() const;          // hhea, else OS/2
  std::int16_t descent() const;
  std::optional<std::int16_t> cap_height() const;  // OS/2 version 2 and later
  std::array<std::int16_t, 4> bbox() const;        // head xMin, yMin, xMax, yMax
  // hmtx advance in font units; none past the glyph count or the table.
  std::optional<std::uint16_t> advance(std::uint32_t glyph) const;

  // The cmap's subtables in the order of its encoding records.
  std::vector<CmapSubtable> cmap_subtables() const;
  // The preferred map: a Unicode subtable (full repertoire first), else the
  // Windows symbol (3,0) one; Macintosh subtables never count.
  std::optional<CharMap> unicode_map() const;

 private:
  Bytes bytes_;
  std::vector<TableRecord> records_;
  bool sorted_ = true;
};

// The glyph of a character in a preferred map; for a symbol map a character
// below U+0100 is tried again as the character plus 0xF000.
std::uint32_t map_char(const CharMap& map, char32_t c);

}  // namespace quill::fonts::sfnt
