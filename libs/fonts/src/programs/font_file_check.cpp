#include "fonts/font_file_check.hpp"

#include "fonts/limits.hpp"
#include "programs/sfnt.hpp"

namespace quill::fonts {
namespace {

constexpr const char* kTooLarge = "the selected font exceeds 16 MiB";
constexpr const char* kNotSingle = "select a standalone TrueType/OpenType font (not a font collection)";
constexpr const char* kVariable = "select a static instance of this variable font before embedding";
constexpr const char* kNoOutlines = "the selected font has no usable TrueType/CFF outlines and metrics";
constexpr const char* kRestricted = "this font's embedding permissions prohibit editable outline embedding";
constexpr const char* kNoMapping = "the selected font has no Unicode mapping or valid units per em";
constexpr const char* kTooManyMappings = "the selected font has too many Unicode mappings for one PDF font";
constexpr const char* kGlyphOutside = "the selected font maps Unicode to a glyph outside its program";

// fsType bits: restricted licence, preview and print, bitmap only.
constexpr std::uint16_t kForbiddenFsType = 0x0002 | 0x0004 | 0x0200;

// A CFF INDEX at `at`; the offset just past it, or none when it does not lie
// inside the table.
std::optional<std::size_t> skip_index(sfnt::Bytes cff, std::size_t at, std::size_t* count_out = nullptr) {
  if (at + 2 > cff.size()) return std::nullopt;
  const std::size_t count = sfnt::u16(cff, at);
  if (count_out) *count_out = count;
  if (count == 0) return at + 2;
  if (at + 3 > cff.size()) return std::nullopt;
  const unsigned off_size = cff[at + 2];
  if (off_size < 1 || off_size > 4) return std::nullopt;
  const std::size_t offsets = at + 3;
  if (offsets + (count + 1) * off_size > cff.size()) return std::nullopt;
  auto offset = [&](std::size_t i) {
    std::uint32_t v = 0;
    for (unsigned k = 0; k < off_size; ++k) v = (v << 8) | cff[offsets + i * off_size + k];
    return v;
  };
  if (offset(0) != 1) return std::nullopt;
  std::uint32_t previous = 1;
  for (std::size_t i = 1; i <= count; ++i) {
    const std::uint32_t o = offset(i);
    if (o < previous) return std::nullopt;
    previous = o;
  }
  const std::size_t data = offsets + (count + 1) * off_size - 1;  // offsets count from 1
  if (data + previous > cff.size()) return std::nullopt;
  return data + previous;
}

// The header and the Name, Top DICT, String and Global Subr indexes read.
bool readable_cff(sfnt::Bytes cff) {
  if (cff.size() < 4 || cff[0] != 1) return false;
  const std::size_t header = cff[2];
  if (header < 4) return false;
  std::size_t names = 0, top_dicts = 0;
  auto at = skip_index(cff, header, &names);
  if (!at || names == 0) return false;
  at = skip_index(cff, *at, &top_dicts);
  if (!at || top_dicts == 0) return false;
  at = skip_index(cff, *at);
  if (!at) return false;
  return skip_index(cff, *at).has_value();
}

}  // namespace

std::expected<void, std::string> check_font_file(std::span<const std::uint8_t> font_file) {
  if (font_file.size() > max_font_file_bytes) return std::unexpected(kTooLarge);
  if (!sfnt::has_sfnt_version(font_file)) return std::unexpected(kNotSingle);

  const auto font = sfnt::Font::open(font_file);
  auto table = [&](std::string_view tag) -> std::optional<sfnt::Bytes> {
    return font ? font->table(tag) : std::nullopt;
  };

  if (auto fvar = table("fvar"); fvar && fvar->size() >= 16) return std::unexpected(kVariable);

  bool outlines = table("glyf").has_value();
  if (!outlines) {
    auto cff = table("CFF ");
    outlines = cff && readable_cff(*cff);
  }
  auto head = table("head");
  auto hhea = table("hhea");
  if (!outlines || !head || head->size() < 54 || !hhea || hhea->size() < 36 || !table("hmtx")) {
    return std::unexpected(kNoOutlines);
  }

  if (auto os2 = table("OS/2"); os2 && os2->size() >= 78) {
    if (sfnt::u16(*os2, 8) & kForbiddenFsType) return std::unexpected(kRestricted);
  }

  const auto map = font->unicode_map();
  if (font->units_per_em() == 0 || !map) return std::unexpected(kNoMapping);
  const std::uint32_t glyphs = font->glyph_count();
  std::uint32_t mapped = 0;
  bool outside = false;
  map->for_each([&](std::uint32_t, std::uint32_t glyph) {
    ++mapped;
    if (glyph >= glyphs) outside = true;
    return mapped < max_unicode_mappings;
  });
  if (mapped == 0) return std::unexpected(kNoMapping);
  if (mapped >= max_unicode_mappings) return std::unexpected(kTooManyMappings);
  if (outside) return std::unexpected(kGlyphOutside);
  return {};
}

}  // namespace quill::fonts
