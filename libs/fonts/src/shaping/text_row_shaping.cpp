#include "fonts/text_row_shaping.hpp"

#include <algorithm>
#include <cmath>

#include <fribidi.h>

#include "fonts/limits.hpp"
#include "programs/sfnt.hpp"
#include "shaping/hb_handles.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

constexpr const char* kUnbounded = "shape one bounded text row at a time";
constexpr const char* kNotFont = "the font data is not a TrueType or OpenType font";
constexpr const char* kBadDirectory = "the font's table directory runs past the end of its data";
constexpr const char* kNoGsub = "the source subset has no contextual substitution tables; select its full font";
constexpr const char* kMissingGlyph =
    "the full font lacks a required contextual glyph; choose the complete source face";
constexpr const char* kBudget = "shaped row exceeds its geometry budget";

// Arabic and its supplements, the Indic scripts, Sinhala, Thai, Lao, Tibetan
// and Khmer: text in them cannot be set without the font's GSUB table.
bool needs_contextual_shaping(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x0FFF) ||
         (c >= 0x1780 && c <= 0x17FF);
}

bool on_boundary(std::string_view text, std::size_t at) {
  return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

struct Run {
  std::size_t begin = 0, end = 0;  // byte range
  FriBidiLevel level = 0;
};

// UAX #9 over the row as one paragraph: runs of equal level in visual order.
std::vector<Run> visual_runs(std::string_view text) {
  std::vector<FriBidiChar> chars;
  std::vector<std::size_t> offsets;  // byte offset of each character, and the end
  std::size_t pos = 0;
  while (pos < text.size()) {
    offsets.push_back(pos);
    chars.push_back(utf8::next(text, pos));
  }
  offsets.push_back(text.size());
  const auto n = static_cast<FriBidiStrIndex>(chars.size());
  std::vector<FriBidiCharType> types(chars.size());
  std::vector<FriBidiBracketType> brackets(chars.size());
  std::vector<FriBidiLevel> levels(chars.size());
  fribidi_get_bidi_types(chars.data(), n, types.data());
  fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0) {
    return {{0, text.size(), 0}};
  }
  // Rule L1 (trailing white space and separators back to the paragraph level).
  if (fribidi_reorder_line(0, types.data(), n, 0, direction, levels.data(), nullptr, nullptr) == 0) {
    return {{0, text.size(), 0}};
  }

  std::vector<Run> runs;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (runs.empty() || runs.back().level != levels[i]) runs.push_back({offsets[i], offsets[i], levels[i]});
    runs.back().end = offsets[i + 1];
  }
  // Rule L2: from the highest level down to the lowest odd one, reverse every
  // stretch of runs at that level or above.
  FriBidiLevel highest = 0, lowest_odd = 255;
  for (const Run& r : runs) {
    highest = std::max(highest, r.level);
    if (r.level % 2 == 1) lowest_odd = std::min(lowest_odd, r.level);
  }
  for (int level = highest; level >= lowest_odd && level > 0; --level) {
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  return runs;
}

}  // namespace

std::expected<ShapedRow, std::string> shape_text_row(std::span<const std::uint8_t> font_file, std::string_view text) {
  if (text.size() > max_shaped_row_bytes || text.find_first_of("\r\n") != std::string_view::npos) {
    return std::unexpected(kUnbounded);
  }
  ShapedRow row;
  if (text.empty()) return row;

  if (!sfnt::has_sfnt_version(font_file)) return std::unexpected(kNotFont);
  const auto font = sfnt::Font::open(font_file);
  if (!font) return std::unexpected(kBadDirectory);

  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!needs_contextual_shaping(utf8::next(text, pos))) continue;
    const auto gsub = font->table("GSUB");
    if (!gsub || gsub->size() < 10) return std::unexpected(kNoGsub);
    break;
  }

  const std::uint16_t upem = font->units_per_em();
  const double s = 1.0 / (upem == 0 ? 1 : upem);
  HbFont shaper = open_hb_font(font_file);
  HbBuffer buffer(hb_buffer_create());
  double pen = 0;

  for (const Run& run : visual_runs(text)) {
    if (!on_boundary(text, run.begin) || !on_boundary(text, run.end)) continue;
    const std::string_view part = text.substr(run.begin, run.end - run.begin);
    hb_buffer_clear_contents(buffer.get());
    hb_buffer_add_utf8(buffer.get(), part.data(), static_cast<int>(part.size()), 0, static_cast<int>(part.size()));
    hb_buffer_set_direction(buffer.get(), run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(shaper.get(), buffer.get(), nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    const std::vector<std::uint32_t> starts = cluster_starts(infos, count);
    std::vector<bool> seen(starts.size(), false);

    for (unsigned i = 0; i < count; ++i) {
      if (infos[i].codepoint == 0) return std::unexpected(kMissingGlyph);
      PositionedGlyph glyph;
      const std::uint32_t cluster = infos[i].cluster;
      const auto at = static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), cluster) - starts.begin());
      if (!seen[at]) {
        seen[at] = true;
        const std::size_t end = at + 1 < starts.size() ? starts[at + 1] : part.size();
        if (cluster <= end && end <= part.size() && on_boundary(part, cluster) && on_boundary(part, end)) {
          glyph.text = std::string(part.substr(cluster, end - cluster));
        }
      }
      glyph.x = pen + positions[i].x_offset * s;
      glyph.y = positions[i].y_offset * s;
      glyph.glyph_id = infos[i].codepoint;
      pen += positions[i].x_advance * s;
      row.glyphs.push_back(std::move(glyph));
    }
  }
  if (!std::isfinite(pen) || row.glyphs.size() >= max_shaped_row_glyphs) return std::unexpected(kBudget);
  row.advance = pen;
  return row;
}

}  // namespace quill::fonts
