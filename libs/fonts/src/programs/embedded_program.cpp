#include "fonts/embedded_program.hpp"

#include <map>

#include "fonts/limits.hpp"
#include "fonts/loaded_font.hpp"
#include "programs/sfnt.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

// The OpenType rule: checkSumAdjustment makes the whole file sum to this.
constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBA;

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v >> 24);
  out[at + 1] = static_cast<std::uint8_t>(v >> 16);
  out[at + 2] = static_cast<std::uint8_t>(v >> 8);
  out[at + 3] = static_cast<std::uint8_t>(v);
}
void append16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  append16(out, v >> 16);
  append16(out, v & 0xFFFF);
}

std::optional<sfnt::Font> open_program(sfnt::Bytes bytes) {
  if (bytes.size() >= 16 && sfnt::u32(bytes, 0) == sfnt::make_tag("ttcf")) {
    return sfnt::Font::open_at(bytes, sfnt::u32(bytes, 12));
  }
  return sfnt::Font::open(bytes);
}

bool maps_something(const sfnt::Font& font) {
  const auto map = font.unicode_map();
  if (!map) return false;
  bool any = false;
  map->for_each([&](std::uint32_t, std::uint32_t) {
    any = true;
    return false;
  });
  return any;
}

// A (3,10) format-12 cmap table, one group per character.
std::vector<std::uint8_t> unicode_cmap(const std::map<char32_t, std::uint32_t>& chars) {
  const auto n = static_cast<std::uint32_t>(chars.size());
  std::vector<std::uint8_t> out;
  out.reserve(28 + 12 * std::size_t(n));
  append16(out, 0);
  append16(out, 1);
  append16(out, 3);
  append16(out, 10);
  append32(out, 12);
  append16(out, 12);
  append16(out, 0);
  append32(out, 16 + 12 * n);
  append32(out, 0);
  append32(out, n);
  for (const auto& [c, glyph] : chars) {
    append32(out, c);
    append32(out, c);
    append32(out, glyph);
  }
  return out;
}

// The program with its cmap record pointing at a new Unicode cmap appended
// at the end; none when its table directory is unfit.
std::optional<std::vector<std::uint8_t>> with_unicode_cmap(std::vector<std::uint8_t> program,
                                                           const std::map<char32_t, std::uint32_t>& chars) {
  const sfnt::Bytes bytes(program);
  if (program.size() < 6) return std::nullopt;
  const std::size_t count = sfnt::u16(bytes, 4);
  if (count < 1 || count > max_sfnt_tables || 12 + 16 * count > program.size()) return std::nullopt;
  std::optional<std::size_t> cmap_record, head_offset;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 12 + 16 * i;
    const std::uint32_t tag = sfnt::u32(bytes, at);
    if (tag == sfnt::make_tag("cmap") && !cmap_record) cmap_record = at;
    if (tag == sfnt::make_tag("head") && !head_offset) head_offset = sfnt::u32(bytes, at + 8);
  }
  if (!cmap_record) return std::nullopt;

  while (program.size() % 4 != 0) program.push_back(0);
  const std::uint64_t offset = program.size();
  const std::vector<std::uint8_t> table = unicode_cmap(chars);
  if (offset + table.size() >= (std::uint64_t{1} << 32)) return std::nullopt;
  program.insert(program.end(), table.begin(), table.end());
  put32(program, *cmap_record + 4, sfnt::checksum(table));
  put32(program, *cmap_record + 8, static_cast<std::uint32_t>(offset));
  put32(program, *cmap_record + 12, static_cast<std::uint32_t>(table.size()));

  if (head_offset && std::uint64_t(*head_offset) + 12 <= program.size()) {
    const std::size_t field = *head_offset + 8;
    put32(program, field, 0);
    put32(program, field, kChecksumMagic - sfnt::checksum(program));
  }
  return program;
}

// The characters the font's ToUnicode map gives codes 0-255, each with the
// glyph the program's own cmap gives the code (the lowest code wins).
// Only the ToUnicode map counts: a code's encoding text names a character of
// the base encoding (StandardEncoding 0xA1 is U+00A1), while the Macintosh
// map shows that code's Mac Roman glyph (0xA1 is the degree sign).
std::map<char32_t, std::uint32_t> characters_from_codes(const sfnt::Font& font, const LoadedFont& loaded) {
  UnicodeMap to_unicode = loaded.unicode;
  to_unicode.encoding_text.clear();
  std::vector<sfnt::CharMap> subtables;
  for (const sfnt::CmapSubtable& s : font.cmap_subtables()) subtables.emplace_back(s);
  auto raw = [&](std::uint32_t code) -> std::uint32_t {
    for (const sfnt::CharMap& map : subtables) {
      if (const std::uint32_t g = map.lookup(code); g != 0) return g;
    }
    return 0;
  };
  std::map<char32_t, std::uint32_t> chars;
  for (std::uint32_t code = 0; code < 256; ++code) {
    const auto text = to_unicode.lookup(code);
    char32_t c = 0;
    if (!text || !utf8::single_char(*text, c)) continue;
    std::uint32_t glyph = raw(code);
    if (glyph == 0) glyph = raw(code + 0xF000);
    if (glyph != 0) chars.emplace(c, glyph);  // an earlier code keeps its glyph
  }
  return chars;
}

std::optional<std::vector<std::uint8_t>> try_program(const cos::Document& document, const cos::Dictionary& font,
                                                     const cos::Object& value) {
  const cos::ObjectPtr object = document.resolve(value);
  const cos::Stream* stream = object->as_stream();
  if (stream == nullptr) return std::nullopt;
  auto decoded = stream->decode_lenient(font_program_decode_limit);
  if (!decoded) return std::nullopt;
  std::vector<std::uint8_t> program = std::move(*decoded);

  const auto parsed = open_program(program);
  if (!parsed || parsed->units_per_em() == 0) return std::nullopt;
  if (maps_something(*parsed)) return program;

  // A collection's directory is not at the start: there is no record to
  // rewrite in place.
  if (sfnt::u32(program, 0) == sfnt::make_tag("ttcf")) return std::nullopt;
  auto cmap = parsed->table("cmap");
  if (!cmap || cmap->size() < 4) return std::nullopt;
  const LoadedFont loaded = load_pdf_font(document, font);
  if (loaded.is_cid) return std::nullopt;
  const auto chars = characters_from_codes(*parsed, loaded);
  if (chars.empty() || chars.size() > max_rebuilt_cmap_chars) return std::nullopt;

  auto rebuilt = with_unicode_cmap(program, chars);
  if (!rebuilt) return std::nullopt;
  const auto again = sfnt::Font::open(*rebuilt);
  if (!again || !maps_something(*again)) return std::nullopt;
  return rebuilt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> embedded_font_program(const cos::Document& document,
                                                               const cos::Dictionary& font) {
  std::optional<cos::Dictionary> holder;
  if (const cos::Object* descendants = font.get("DescendantFonts")) {
    const cos::ObjectPtr array = document.resolve(*descendants);
    if (const cos::Array* a = array->as_array(); a != nullptr && !a->empty()) holder = document.get_dictionary(a->front());
  }
  const cos::Dictionary& chosen = holder ? *holder : font;
  const cos::Object* descriptor_entry = chosen.get("FontDescriptor");
  if (descriptor_entry == nullptr) return std::nullopt;
  const auto descriptor = document.get_dictionary(*descriptor_entry);
  if (!descriptor) return std::nullopt;
  for (const char* key : {"FontFile2", "FontFile3"}) {
    const cos::Object* value = descriptor->get(key);
    if (value == nullptr) continue;
    if (auto program = try_program(document, font, *value)) return program;
  }
  return std::nullopt;
}

}  // namespace quill::fonts
