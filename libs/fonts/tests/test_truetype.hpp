// Builds small TrueType programs for tests: chosen glyphs with or without
// outlines, advances, and Unicode or symbol cmaps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quill::fonts::test_support {

struct TestGlyph {
  bool outline = true;
  std::uint16_t advance = 500;
};

struct TestTrueType {
  std::vector<TestGlyph> glyphs;
  std::uint16_t units_per_em = 1000;
  std::int16_t index_to_loc_format = 0;
  std::map<std::uint32_t, std::uint16_t> unicode_cmap;  // (3,1), format 4
  std::map<std::uint32_t, std::uint16_t> symbol_cmap;   // (3,0), format 4
  std::optional<std::vector<std::uint8_t>> loca;        // replaces the built loca table
};

namespace detail {

inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}
inline void set16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v >> 8);
  out[at + 1] = static_cast<std::uint8_t>(v);
}

inline std::vector<std::uint8_t> format4(const std::map<std::uint32_t, std::uint16_t>& map) {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> segments;  // one per code, then 0xFFFF
  for (const auto& [code, glyph] : map) segments.emplace_back(static_cast<std::uint16_t>(code), glyph);
  segments.emplace_back(0xFFFF, 0);
  const std::uint32_t seg_count = static_cast<std::uint32_t>(segments.size());
  std::vector<std::uint8_t> out;
  put16(out, 4);
  put16(out, 16 + 8 * seg_count);
  put16(out, 0);
  put16(out, seg_count * 2);
  put16(out, 2);
  put16(out, 0);
  put16(out, 0);
  for (const auto& s : segments) put16(out, s.first);
  put16(out, 0);
  for (const auto& s : segments) put16(out, s.first);
  for (const auto& s : segments) put16(out, s.first == 0xFFFF ? 1 : static_cast<std::uint16_t>(s.second - s.first));
  for (std::size_t i = 0; i < segments.size(); ++i) put16(out, 0);
  return out;
}

}  // namespace detail

inline std::vector<std::uint8_t> build_truetype(const TestTrueType& font) {
  using namespace detail;
  const auto num_glyphs = static_cast<std::uint32_t>(font.glyphs.size());

  std::vector<std::uint8_t> glyf;
  std::vector<std::uint32_t> offsets;
  for (const auto& g : font.glyphs) {
    offsets.push_back(static_cast<std::uint32_t>(glyf.size()));
    if (!g.outline) continue;
    // One triangle: 1 contour, bbox, end point 2, no instructions, 3 on-curve points.
    put16(glyf, 1);
    for (int v : {0, 0, 100, 100}) put16(glyf, static_cast<std::uint32_t>(v));
    put16(glyf, 2);
    put16(glyf, 0);
    for (int i = 0; i < 3; ++i) glyf.push_back(0x01);
    for (int v : {0, 100, 0}) put16(glyf, static_cast<std::uint32_t>(v));
    for (int v : {0, 0, 100}) put16(glyf, static_cast<std::uint32_t>(v));
    glyf.push_back(0);  // pad to an even length
  }
  offsets.push_back(static_cast<std::uint32_t>(glyf.size()));

  std::vector<std::uint8_t> loca;
  if (font.loca) {
    loca = *font.loca;
  } else {
    for (std::uint32_t o : offsets) font.index_to_loc_format == 1 ? put32(loca, o) : put16(loca, o / 2);
  }

  std::vector<std::uint8_t> head(54, 0);
  set16(head, 0, 1);
  set16(head, 12, 0x5F0F);
  set16(head, 14, 0x3CF5);
  set16(head, 18, font.units_per_em);
  set16(head, 40, 100);
  set16(head, 42, 100);
  set16(head, 50, static_cast<std::uint16_t>(font.index_to_loc_format));

  std::vector<std::uint8_t> hhea(36, 0);
  set16(hhea, 0, 1);
  set16(hhea, 4, 800);
  set16(hhea, 6, static_cast<std::uint16_t>(-200));
  set16(hhea, 18, 1);
  set16(hhea, 34, num_glyphs);

  std::vector<std::uint8_t> maxp(32, 0);
  set16(maxp, 0, 1);
  set16(maxp, 4, num_glyphs);
  set16(maxp, 6, 8);
  set16(maxp, 8, 1);
  set16(maxp, 14, 2);

  std::vector<std::uint8_t> hmtx;
  for (const auto& g : font.glyphs) {
    put16(hmtx, g.advance);
    put16(hmtx, 0);
  }

  std::vector<std::uint8_t> cmap;
  std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> subtables;
  if (!font.symbol_cmap.empty()) subtables.emplace_back(0, format4(font.symbol_cmap));
  if (!font.unicode_cmap.empty()) subtables.emplace_back(1, format4(font.unicode_cmap));
  put16(cmap, 0);
  put16(cmap, static_cast<std::uint32_t>(subtables.size()));
  std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(subtables.size());
  for (const auto& [encoding, bytes] : subtables) {
    put16(cmap, 3);
    put16(cmap, encoding);
    put32(cmap, offset);
    offset += static_cast<std::uint32_t>(bytes.size());
  }
  for (const auto& [encoding, bytes] : subtables) cmap.insert(cmap.end(), bytes.begin(), bytes.end());

  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> tables = {
      {"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea},
      {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}};
  if (subtables.empty()) tables.erase(tables.begin());

  std::vector<std::uint8_t> out;
  put32(out, 0x00010000);
  put16(out, static_cast<std::uint32_t>(tables.size()));
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  std::uint32_t data_offset = 12 + 16 * static_cast<std::uint32_t>(tables.size());
  for (const auto& [tag, bytes] : tables) {
    for (char ch : tag) out.push_back(static_cast<std::uint8_t>(ch));
    put32(out, 0);
    put32(out, data_offset);
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    data_offset += (static_cast<std::uint32_t>(bytes.size()) + 3) & ~3u;
  }
  for (const auto& [tag, bytes] : tables) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    while (out.size() % 4 != 0) out.push_back(0);
  }
  return out;
}

}  // namespace quill::fonts::test_support
