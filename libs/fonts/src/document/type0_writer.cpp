#include "fonts/type0_writer.hpp"

#include <cmath>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "fonts/font_file_check.hpp"
#include "fonts/font_reuse.hpp"
#include "fonts/limits.hpp"
#include "programs/sfnt.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

constexpr const char* kBudget = "shaped font mapping exceeds its budget";
constexpr const char* kGlyphLimit = "font glyph limit";
constexpr const char* kUnavailable = "font contains an unavailable shaped glyph";
constexpr const char* kBadAdvance = "font contains an invalid advance";
constexpr const char* kBadName = "the font family name is invalid";

std::string cmap_header(std::string_view name, int type) {
  return fmt::format(
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CMapName /{} def\n/CMapType {} def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n",
      name, type);
}

constexpr std::string_view kCmapTrailer =
    "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

// The text as UTF-16 code units in upper-case hex, four digits each.
std::string utf16_hex(std::string_view text) {
  std::string out;
  utf8::for_each_char(text, [&](char32_t c) {
    if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      out += fmt::format("{:04X}{:04X}", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
    } else {
      out += fmt::format("{:04X}", static_cast<std::uint32_t>(c));
    }
  });
  return out;
}

cos::Object name(std::string_view bytes) { return cos::Object::new_name(bytes); }
cos::Object ref(std::uint32_t number) { return cos::Object::reference(number); }

cos::Dictionary cid_system_info() {
  cos::Dictionary info;
  info.set("Registry", cos::Object::new_string("Adobe"));
  info.set("Ordering", cos::Object::new_string("Identity"));
  info.set("Supplement", cos::Object(0));
  return info;
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// "1.6" as (1, 6); unreadable text as (0, 0).
std::pair<int, int> version_number(std::string_view text) {
  int major = 0, minor = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') major = major * 10 + (text[i++] - '0');
  if (i == 0 || i >= text.size() || text[i] != '.') return {0, 0};
  const std::size_t digits = ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') minor = minor * 10 + (text[i++] - '0');
  if (i == digits) return {0, 0};
  return {major, minor};
}

// FontFile3 /OpenType needs PDF 1.6. A full save writes the header version;
// an incremental update keeps the old header, so the catalog's /Version says
// it there.
void require_version_1_6(cos::Document& document) {
  constexpr std::pair<int, int> kNeeded{1, 6};
  if (version_number(document.version) >= kNeeded) return;
  document.version = "1.6";
  auto root = document.root_reference();
  if (!root) return;
  const cos::ObjectPtr catalog = document.get_object(root->number);
  const cos::Dictionary* dict = catalog->as_dictionary();
  if (dict == nullptr) return;
  if (auto stated = dict->get_name("Version"); stated && version_number(*stated) >= kNeeded) return;
  cos::Dictionary changed = dict->clone();
  changed.set("Version", name("1.6"));
  document.set_object(root->number, document.generation_of(root->number), cos::Object(std::move(changed)));
}

}  // namespace

std::string sanitize_font_name(std::string_view family_name) {
  std::string out;
  for (char c : family_name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out.push_back(c);
    }
  }
  return out;
}

cos::ObjectId write_font_file_stream(cos::Document& document, std::span<const std::uint8_t> font_file, bool cff) {
  cos::Dictionary dict;
  dict.set("Length1", cos::Object(static_cast<std::int64_t>(font_file.size())));
  if (cff) dict.set("Subtype", name("OpenType"));
  dict.set("BFFullFont", cos::Object(true));
  return {document.add_object(cos::Object(cos::Stream::new_flate(std::move(dict), font_file))), 0};
}

cos::ObjectId add_plain_stream(cos::Document& document, std::string_view bytes) {
  return {document.add_object(cos::Object(cos::Stream::create(cos::Dictionary{}, bytes))), 0};
}

std::expected<std::string, std::string> write_type0_font(cos::Document& document, cos::Dictionary& font_resources,
                                                         std::span<const std::uint8_t> font_file,
                                                         std::string_view family_name,
                                                         std::span<const ShapedGlyph> glyphs) {
  if (auto checked = check_font_file(font_file); !checked) return std::unexpected(checked.error());
  if (glyphs.size() >= max_type0_entries) return std::unexpected(kBudget);
  for (const ShapedGlyph& g : glyphs) {
    if (g.text.size() > max_glyph_text_bytes) return std::unexpected(kBudget);
  }

  const auto font = sfnt::Font::open(font_file);
  if (!font) return std::unexpected(kUnavailable);  // unreachable once the checks passed
  const bool cff = !font->has_table("glyf");
  const double scale = 1000.0 / font->units_per_em();
  const std::uint32_t glyph_count = font->glyph_count();

  std::string glyph_cmap = cmap_header("BFGlyphs", 1);
  std::string to_unicode = cmap_header("BFUnicode", 2);
  std::string cid_to_gid(2, '\0');
  cos::Array widths;
  std::map<std::uint32_t, double> glyph_widths;

  for (std::size_t block = 0; block < glyphs.size(); block += cmap_block_entries) {
    const std::size_t end = std::min(glyphs.size(), block + cmap_block_entries);
    to_unicode += fmt::format("{} beginbfchar\n", end - block);
    glyph_cmap += fmt::format("{} begincidchar\n", end - block);
    for (std::size_t i = block; i < end; ++i) {
      const ShapedGlyph& g = glyphs[i];
      const std::size_t code = i + 1;
      if (g.glyph_id > max_type0_glyph_id) return std::unexpected(kGlyphLimit);
      if (g.glyph_id == 0 || g.glyph_id >= glyph_count) return std::unexpected(kUnavailable);
      const double width = font->advance(g.glyph_id).value_or(0) * scale;
      if (!std::isfinite(width) || width < 0 || width > max_type0_width) return std::unexpected(kBadAdvance);
      cid_to_gid.push_back(static_cast<char>(g.glyph_id >> 8));
      cid_to_gid.push_back(static_cast<char>(g.glyph_id & 0xFF));
      widths.emplace_back(width);
      glyph_widths[g.glyph_id] = width;
      glyph_cmap += fmt::format("<{:04X}> {}\n", code, g.glyph_id);
      to_unicode += fmt::format("<{:04X}> <{}>\n", code, utf16_hex(g.text));
    }
    to_unicode += "endbfchar\n";
    glyph_cmap += "endcidchar\n";
  }
  glyph_cmap += kCmapTrailer;
  to_unicode += kCmapTrailer;

  const std::string pdf_name = sanitize_font_name(family_name);
  if (pdf_name.empty() || pdf_name.size() > max_font_name_bytes) return std::unexpected(kBadName);

  const std::string_view glyph_data = cff ? std::string_view(glyph_cmap) : std::string_view(cid_to_gid);
  if (auto key = find_written_font(document, font_resources.entries(), pdf_name, font_file, as_bytes(glyph_data),
                                   as_bytes(to_unicode))) {
    return *key;
  }

  // ---- From here on the document changes. ----
  cos::Object font_file_ref;
  if (auto found = find_font_file_in_resources(document, font_resources.entries(), font_file)) {
    font_file_ref = std::move(*found);
  } else if (auto in_document = find_font_file_in_document(document, font_file)) {
    font_file_ref = cos::Object(*in_document);
  } else {
    font_file_ref = cos::Object(write_font_file_stream(document, font_file, cff));
  }

  const auto [x_min, y_min, x_max, y_max] = font->bbox();
  const double ascent = font->ascent() * scale;
  const auto cap_height = font->cap_height();
  cos::Dictionary descriptor;
  descriptor.set("Type", name("FontDescriptor"));
  descriptor.set("FontName", name(pdf_name));
  descriptor.set("FontFamily", cos::Object::new_string(family_name));
  descriptor.set("Flags", cos::Object(4));
  descriptor.set("ItalicAngle", cos::Object(font->italic_angle()));
  descriptor.set("Ascent", cos::Object(ascent));
  descriptor.set("Descent", cos::Object(font->descent() * scale));
  descriptor.set("CapHeight", cos::Object(cap_height ? *cap_height * scale : ascent));
  descriptor.set("StemV", cos::Object(80));
  descriptor.set("FontBBox", cos::Object(cos::Array{cos::Object(x_min * scale), cos::Object(y_min * scale),
                                                    cos::Object(x_max * scale), cos::Object(y_max * scale)}));
  descriptor.set(cff ? "FontFile3" : "FontFile2", std::move(font_file_ref));
  const std::uint32_t descriptor_number = document.add_object(cos::Object(std::move(descriptor)));

  std::optional<cos::ObjectId> cid_to_gid_ref;
  if (!cff) cid_to_gid_ref = add_plain_stream(document, cid_to_gid);

  cos::Dictionary cid_font;
  cid_font.set("Type", name("Font"));
  cid_font.set("Subtype", name(cff ? "CIDFontType0" : "CIDFontType2"));
  cid_font.set("BaseFont", name(pdf_name));
  cid_font.set("CIDSystemInfo", cos::Object(cid_system_info()));
  cid_font.set("FontDescriptor", ref(descriptor_number));
  if (cid_to_gid_ref) cid_font.set("CIDToGIDMap", cos::Object(*cid_to_gid_ref));
  cos::Array w;
  if (cff) {
    for (const auto& [glyph, width] : glyph_widths) {
      w.emplace_back(static_cast<std::int64_t>(glyph));
      w.emplace_back(cos::Array{cos::Object(width)});
    }
  } else {
    w.emplace_back(1);
    w.emplace_back(std::move(widths));
  }
  cid_font.set("W", cos::Object(std::move(w)));
  const std::uint32_t cid_font_number = document.add_object(cos::Object(std::move(cid_font)));

  // The embedded CMap carries the entries that strict readers and PDF/A
  // checks require of a CMap stream.
  std::optional<std::uint32_t> glyph_cmap_number;
  if (cff) {
    cos::Dictionary dict;
    dict.set("Type", name("CMap"));
    dict.set("CMapName", name("BFGlyphs"));
    dict.set("CIDSystemInfo", cos::Object(cid_system_info()));
    glyph_cmap_number = document.add_object(cos::Object(cos::Stream::create(std::move(dict), glyph_cmap)));
  }
  const cos::ObjectId to_unicode_ref = add_plain_stream(document, to_unicode);

  cos::Dictionary type0;
  type0.set("Type", name("Font"));
  type0.set("Subtype", name("Type0"));
  type0.set("BaseFont", name(pdf_name));
  type0.set("Encoding", glyph_cmap_number ? ref(*glyph_cmap_number) : name("Identity-H"));
  type0.set("DescendantFonts", cos::Object(cos::Array{ref(cid_font_number)}));
  type0.set("ToUnicode", cos::Object(to_unicode_ref));
  const std::uint32_t type0_number = document.add_object(cos::Object(std::move(type0)));

  std::string key;
  for (std::uint64_t n = 0;; ++n) {
    key = fmt::format("BFFull{}", n);
    if (!font_resources.contains_key(key)) break;
  }
  font_resources.set(key, ref(type0_number));
  if (cff) require_version_1_6(document);
  return key;
}

std::expected<std::string, std::string> embed_font_file(cos::Document& document, cos::Dictionary& font_resources,
                                                        std::span<const std::uint8_t> font_file,
                                                        std::string_view family_name) {
  if (auto checked = check_font_file(font_file); !checked) return std::unexpected(checked.error());
  std::vector<ShapedGlyph> glyphs;
  const auto font = sfnt::Font::open(font_file);
  if (auto map = font ? font->unicode_map() : std::nullopt) {
    map->for_each([&](std::uint32_t code, std::uint32_t glyph) {
      if (utf8::is_scalar(code)) glyphs.push_back({utf8::encode(code), glyph});
      return true;
    });
  }
  return write_type0_font(document, font_resources, font_file, family_name, glyphs);
}

}  // namespace quill::fonts
