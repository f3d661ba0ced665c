#include "fonts/loaded_font.hpp"

#include <algorithm>
#include <unordered_set>

#include "fonts/limits.hpp"
#include "fonts/standard_font.hpp"
#include "fonts/win_ansi.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

// The offsets k, as ascending inclusive intervals, at which a one-unit range
// starting at `base` holds a surrogate or U+FFFD (16-bit wrap-around).
std::vector<std::pair<std::uint32_t, std::uint32_t>> replacement_offsets(std::uint16_t base) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  const std::uint32_t surrogates = static_cast<std::uint16_t>(0xD800 - base);
  const std::uint32_t surrogates_end = surrogates + 0x7FF;
  if (surrogates_end > 0xFFFF) {
    out.emplace_back(0, surrogates_end - 0x10000);
    out.emplace_back(surrogates, 0xFFFF);
  } else {
    out.emplace_back(surrogates, surrogates_end);
  }
  const std::uint32_t replacement = static_cast<std::uint16_t>(0xFFFD - base);
  out.emplace_back(replacement, replacement);
  std::sort(out.begin(), out.end());
  return out;
}

std::uint32_t code_value(std::string_view bytes) {
  if (bytes.size() > 4) bytes.remove_prefix(bytes.size() - 4);
  std::uint32_t value = 0;
  for (char b : bytes) value = (value << 8) | static_cast<unsigned char>(b);
  return value;
}

bool in_range(std::string_view bytes, const CodespaceRange& range) {
  if (bytes.size() < range.length) return false;
  for (std::size_t i = 0; i < range.length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < static_cast<unsigned char>(range.low[i]) || b > static_cast<unsigned char>(range.high[i])) return false;
  }
  return true;
}

}  // namespace

void insert_char_code(std::unordered_map<char32_t, std::uint32_t>& map, char32_t c, std::uint32_t code) {
  auto [it, inserted] = map.try_emplace(c, code);
  if (!inserted) it->second = std::min(it->second, code);
}

LoadedFont LoadedFont::standard_helvetica() {
  LoadedFont font;
  font.name = "Helvetica";
  font.default_width = 500;
  font.standard_font = static_cast<std::uint8_t>(StandardFont::Helvetica);
  for (std::uint32_t code = 32; code <= 126; ++code) {
    font.unicode.encoding_text.emplace(code, std::string(1, static_cast<char>(code)));
    font.char_codes.emplace(static_cast<char32_t>(code), code);
  }
  return font;
}

std::vector<GlyphCode> LoadedFont::glyph_ids(std::string_view bytes) const {
  std::vector<GlyphCode> codes;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::string_view rest = bytes.substr(pos);
    std::uint64_t length = 1;
    switch (codespace.kind) {
      case CodeSpace::Kind::OneByte: length = 1; break;
      case CodeSpace::Kind::TwoByte: length = 2; break;
      case CodeSpace::Kind::Ranges:
        if (!codespace.ranges.empty()) {
          length = codespace.ranges.front().length;
          for (const auto& range : codespace.ranges) {
            if (in_range(rest, range)) {
              length = range.length;
              break;
            }
          }
        }
        break;
    }
    const std::size_t take = static_cast<std::size_t>(std::clamp<std::uint64_t>(length, 1, rest.size()));
    codes.push_back({code_value(rest.substr(0, take)), take});
    pos += take;
  }
  return codes;
}

namespace {

// The CID a code selects, or none when cid_ranges do not cover it.
std::optional<std::uint32_t> cid_of(const LoadedFont& font, std::uint32_t code) {
  if (font.cid_ranges.empty()) return code;
  auto index = font.cid_range_index.find(code);
  if (!index) return std::nullopt;
  const CidRange& range = font.cid_ranges[*index];
  const std::uint64_t cid = std::uint64_t{range.first_cid} + (code - range.low);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(cid, UINT32_MAX));
}

}  // namespace

double LoadedFont::advance_width(std::uint32_t code) const {
  if (is_cid) {
    const std::uint32_t cid = cid_of(*this, code).value_or(0);
    double width = default_width;
    if (auto it = w_singles.find(cid); it != w_singles.end()) {
      width = it->second;
    } else if (auto range = w_range_index.find(cid)) {
      width = w_ranges[*range].width;
    }
    return width * glyph_scale;
  }

  if (code >= first_char && std::uint64_t{code} - first_char < widths.size()) return widths[code - first_char] * glyph_scale;
  if (standard_font < standard_font_count) {
    std::uint32_t position = code;
    if (standard_font != static_cast<std::uint8_t>(StandardFont::Symbol) &&
        standard_font != static_cast<std::uint8_t>(StandardFont::ZapfDingbats)) {
      char32_t c = 0;
      if (auto it = unicode.encoding_text.find(code); it != unicode.encoding_text.end() && utf8::single_char(it->second, c)) {
        if (auto byte = win_ansi_byte(c)) position = *byte;
      }
    }
    if (position <= 255) {
      const std::uint16_t width = STANDARD_WIDTHS[standard_font][position];
      if (width != 0) return width / 1000.0;
    }
  }
  return default_width * glyph_scale;
}

bool LoadedFont::can_encode(std::uint32_t code, char32_t c) const {
  auto text = unicode.lookup(code);
  char32_t only = 0;
  if (!text || !utf8::single_char(*text, only) || only != c) return false;

  if (!is_cid) {
    if (code >= first_char && std::uint64_t{code} - first_char < widths.size())
      return widths[code - first_char] > 0 || code == 32;
    return widths.empty() && !is_subset;
  }

  auto cid = cid_of(*this, code);
  if (!cid || *cid == 0) return false;
  if (w_singles.contains(*cid)) return true;
  if (w_range_index.find(*cid)) return true;
  if (!is_subset) return true;
  if (!glyph_present.empty()) {
    if (*cid / 64 >= glyph_present.size()) return false;
    return (glyph_present[*cid / 64] >> (*cid % 64)) & 1;
  }
  return has_default_width;
}

std::optional<std::string> LoadedFont::record_used_chars(std::string_view text) const {
  if (text.empty()) return std::string();
  std::vector<char32_t> chars;
  {
    std::unordered_set<char32_t> seen;
    utf8::for_each_char(text, [&](char32_t c) {
      if (seen.insert(c).second) chars.push_back(c);
    });
  }

  std::unordered_map<char32_t, std::uint32_t> codes;
  codes.reserve(chars.size());
  for (char32_t c : chars) {
    if (auto it = char_codes.find(c); it != char_codes.end()) insert_char_code(codes, c, it->second);
  }

  std::uint64_t scan_steps = 0;
  std::uint64_t replacement_tries = 0;
  for (const UnicodeRange& range : unicode.ranges) {
    if (range.high < range.low) continue;
    const std::uint32_t span = range.high - range.low;
    for (char32_t p : chars) {
      if (++scan_steps > max_range_scan_steps) break;
      std::uint32_t offset = 0;
      if (range.base.size() == 2) {
        if (p < 0x10000 || p > 0x10FFFF) continue;
        const auto high = static_cast<std::uint16_t>(0xD800 + ((p - 0x10000) >> 10));
        const auto low = static_cast<std::uint16_t>(0xDC00 + ((p - 0x10000) & 0x3FF));
        if (high != range.base[0]) continue;
        offset = static_cast<std::uint16_t>(low - range.base[1]);
      } else if (range.base.size() == 1) {
        if (p == 0xFFFD) {
          // Codes whose unit is a surrogate or U+FFFD read as U+FFFD; the first one the font can show.
          for (const auto& [from, to] : replacement_offsets(range.base[0])) {
            bool done = false;
            for (std::uint32_t k = from; k <= std::min(to, span) && !done; ++k) {
              if (++replacement_tries > max_replacement_candidates) break;
              if (can_encode(range.low + k, p)) {
                insert_char_code(codes, p, range.low + k);
                done = true;
              }
            }
            if (done) break;
          }
          continue;
        }
        if (p > 0xFFFF) continue;
        offset = static_cast<std::uint16_t>(p - range.base[0]);
      } else {
        continue;
      }
      if (offset > span) continue;
      const std::uint32_t candidate = range.low + offset;
      if (can_encode(candidate, p)) insert_char_code(codes, p, candidate);
    }
    if (scan_steps > max_range_scan_steps) break;
  }

  const std::size_t n = static_cast<std::size_t>(std::clamp<std::uint64_t>(code_length, 1, 4));
  std::string out;
  out.reserve(n * text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = utf8::next(text, pos);
    auto it = codes.find(c);
    if (it == codes.end()) return std::nullopt;
    for (std::size_t i = n; i-- > 0;) out.push_back(static_cast<char>((it->second >> (8 * i)) & 0xFF));
  }
  return out;
}

}  // namespace quill::fonts
