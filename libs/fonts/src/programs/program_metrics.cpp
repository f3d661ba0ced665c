#include "programs/program_metrics.hpp"

#include <algorithm>

#include "fonts/limits.hpp"
#include "programs/font_reader.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

std::uint32_t read_be(const std::vector<std::uint8_t>& bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
  return value;
}

}  // namespace

std::vector<std::uint64_t> glyph_presence_bits(std::span<const std::uint8_t> program,
                                               const CidToGid& cid_to_gid) {
  auto reader = FontReader::open(program);
  if (!reader) return {};
  auto head = reader->table("head");
  auto loca = reader->table("loca");
  if (!head || head->size() < 54 || !loca) return {};
  const int entry_size = read_be(*head, 50, 2) == 1 ? 4 : 2;
  if (loca->size() % static_cast<std::size_t>(entry_size) != 0) return {};
  const std::size_t n = loca->size() / static_cast<std::size_t>(entry_size);
  auto has_outline = [&](std::uint64_t glyph) {
    if (glyph + 1 >= n) return false;
    const std::size_t at = static_cast<std::size_t>(glyph) * static_cast<std::size_t>(entry_size);
    return read_be(*loca, at, entry_size) < read_be(*loca, at + static_cast<std::size_t>(entry_size), entry_size);
  };

  std::vector<std::uint32_t> present;  // CIDs with outline data, ascending
  if (std::holds_alternative<IdentityCidToGid>(cid_to_gid)) {
    const std::uint64_t count = std::min<std::uint64_t>(n == 0 ? 0 : n - 1, max_presence_cid + 1);
    for (std::uint32_t cid = 0; cid < count; ++cid)
      if (has_outline(cid)) present.push_back(cid);
  } else if (const auto* map = std::get_if<std::vector<std::uint8_t>>(&cid_to_gid)) {
    const std::size_t pairs = std::min<std::size_t>(map->size() / 2, max_presence_cid + 1);
    for (std::uint32_t cid = 0; cid < pairs; ++cid)
      if (has_outline(read_be(*map, 2 * std::size_t{cid}, 2))) present.push_back(cid);
  }
  if (present.empty()) return {};
  std::vector<std::uint64_t> bits(present.back() / 64 + 1, 0);
  for (std::uint32_t cid : present) bits[cid / 64] |= std::uint64_t{1} << (cid % 64);
  return bits;
}

std::optional<std::vector<double>> widths_from_program(
    std::span<const std::uint8_t> program,
    const std::unordered_map<std::uint32_t, std::string>& encoding_text, bool is_subset) {
  auto reader = FontReader::open(program);
  if (!reader) return std::nullopt;
  const std::uint32_t units_per_em = reader->units_per_em();
  if (units_per_em == 0) return std::nullopt;
  reader->choose_unicode_map();

  std::vector<double> widths(256, 0.0);
  for (std::uint32_t code = 0; code < 256; ++code) {
    std::uint32_t glyph = 0;
    bool found = false;
    char32_t c = 0;
    if (auto it = encoding_text.find(code); it != encoding_text.end() && utf8::single_char(it->second, c)) {
      glyph = reader->map_char(c);
      if (glyph == 0 && c <= 0xFF && reader->symbol_map()) glyph = reader->map_char(c + 0xF000);
      found = glyph != 0;
    }
    if (!found) {
      for (std::uint32_t candidate : {code, code + 0xF000, code + 0xF100, code | 0xF200}) {
        glyph = reader->raw_cmap_lookup(candidate);
        if (glyph != 0) break;
      }
      found = glyph != 0;
    }
    if (!found) {
      if (is_subset) continue;
      glyph = 0;
    }
    if (auto advance = reader->advance(glyph))
      widths[code] = static_cast<double>(*advance) * 1000.0 / units_per_em;
  }
  return widths;
}

}  // namespace quill::fonts
