#include <algorithm>
#include <cmath>

#include "fonts/encoding_cmap.hpp"
#include "fonts/font_program.hpp"
#include "fonts/limits.hpp"
#include "fonts/loaded_font.hpp"
#include "fonts/object_readers.hpp"
#include "fonts/simple_encoding.hpp"
#include "fonts/standard_font.hpp"
#include "fonts/to_unicode.hpp"
#include "document/resolved.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return text.find(p) != std::string_view::npos; });
}

// Clamped to the u32 range and truncated; NaN gives 0.
std::uint32_t clamp_u32(double value) {
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return UINT32_MAX;
  return static_cast<std::uint32_t>(value);
}

// Six uppercase letters and "+" before the name proper.
bool has_subset_tag(std::string_view name) {
  if (name.size() < 8 || name[6] != '+') return false;
  return std::all_of(name.begin(), name.begin() + 6, [](char ch) { return ch >= 'A' && ch <= 'Z'; });
}

std::optional<std::vector<std::uint8_t>> decode_cmap(const cos::Document& document, const cos::Stream& stream) {
  auto bytes = stream.decode_lenient(std::min(cmap_decode_limit, document.decode_limit));
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct DictionaryReading {
  LoadedFont font;
  std::string subtype;
  std::optional<cos::Dictionary> descriptor;
};

void read_widths_array(const cos::Document& document, const cos::Array& w, LoadedFont& font) {
  std::size_t i = 0;
  while (i < w.size()) {
    auto first = Resolved::of(document, &w[i]).number();
    if (!first) break;
    const std::uint32_t c = clamp_u32(*first);
    if (i + 1 >= w.size()) break;
    const Resolved next = Resolved::of(document, &w[i + 1]);
    if (const cos::Array* run = next.array()) {
      std::uint64_t cid = c;
      for (const cos::Object& element : *run) {
        if (cid > UINT32_MAX) break;
        if (auto width = Resolved::of(document, &element).number())
          font.w_singles.insert_or_assign(static_cast<std::uint32_t>(cid), *width);
        ++cid;
      }
      i += 2;
    } else {
      auto last = next.number();
      auto width = i + 2 < w.size() ? Resolved::of(document, &w[i + 2]).number() : std::nullopt;
      if (last && width && font.w_ranges.size() < max_width_ranges)
        font.w_ranges.push_back({c, clamp_u32(*last), *width});
      i += 3;
    }
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> bounds;
  bounds.reserve(font.w_ranges.size());
  for (const auto& r : font.w_ranges) bounds.emplace_back(r.first, r.last);
  font.w_range_index = IntervalIndex::build(bounds, IntervalIndex::Winner::Earliest);
}

void read_composite(const cos::Document& document, const cos::Dictionary& dict, DictionaryReading& r) {
  LoadedFont& font = r.font;
  font.is_cid = true;
  font.default_width = 1000;
  font.codespace.kind = CodeSpace::Kind::TwoByte;

  const Resolved encoding = Resolved::get(document, dict, "Encoding");
  if (encoding.stream() != nullptr) {
    if (auto bytes = decode_cmap(document, *encoding.stream())) {
      EncodingCmap cmap = parse_encoding_cmap(as_text(*bytes));
      if (!cmap.codespace.empty()) {
        font.codespace.kind = CodeSpace::Kind::Ranges;
        font.codespace.ranges = std::move(cmap.codespace);
      }
      font.cid_ranges = std::move(cmap.cid_ranges);
      font.cid_range_index = std::move(cmap.cid_range_index);
    }
  }

  const Resolved descendants = Resolved::get(document, dict, "DescendantFonts");
  if (descendants.array() == nullptr || descendants.array()->empty()) return;
  auto descendant = resolve_dictionary(document, &descendants.array()->front());
  if (!descendant) return;

  if (auto dw = Resolved::get(document, *descendant, "DW").number()) {
    font.default_width = *dw;
    font.has_default_width = true;
  }
  const Resolved w = Resolved::get(document, *descendant, "W");
  if (w.array() != nullptr) read_widths_array(document, *w.array(), font);
  r.descriptor = resolve_dictionary(document, descendant->get("FontDescriptor"));
}

void read_simple(const cos::Document& document, const cos::Dictionary& dict, DictionaryReading& r) {
  LoadedFont& font = r.font;
  if (auto first = Resolved::get(document, dict, "FirstChar").number()) font.first_char = clamp_u32(*first);
  font.widths = number_array(document, dict.get("Widths"));
  r.descriptor = resolve_dictionary(document, dict.get("FontDescriptor"));
  font.default_width = 0;
  if (r.descriptor) {
    if (auto missing = Resolved::get(document, *r.descriptor, "MissingWidth").number()) font.default_width = *missing;
  }

  const bool type3 = r.subtype == "Type3";
  if (type3) {
    const auto matrix = number_array(document, dict.get("FontMatrix"));
    if (matrix.size() == 6) {
      font.glyph_scale = matrix[0];
      const auto bbox = number_array(document, dict.get("FontBBox"));
      const double d = matrix[3];
      if (bbox.size() == 4 && d != 0) {  // a NaN counts as not 0
        font.ascent = std::fmax(bbox[3] * d, 0.5);
        font.descent = std::fmin(bbox[1] * d, -0.1);
      }
    }
  } else if (font.widths.empty()) {
    const Resolved base_font = Resolved::get(document, dict, "BaseFont");
    const std::string name = base_font.name() != nullptr ? utf8::lossy(base_font.name()->bytes) : std::string();
    auto standard = standard_font_for_name(name);
    font.standard_font = standard ? static_cast<std::uint8_t>(standard->font) : 0;
  }
}

void read_descriptor_metrics(const cos::Document& document, DictionaryReading& r) {
  if (!r.descriptor) return;
  LoadedFont& font = r.font;
  const cos::Dictionary& descriptor = *r.descriptor;

  std::uint32_t flags = 0;
  if (auto value = Resolved::get(document, descriptor, "Flags").number()) {
    double v = std::isnan(*value) ? 0 : *value;
    if (v >= 0 && v <= 4294967295.0) flags = static_cast<std::uint32_t>(v);
  }
  const auto italic_angle = Resolved::get(document, descriptor, "ItalicAngle").number();
  const auto weight = Resolved::get(document, descriptor, "FontWeight").number();
  if ((italic_angle && std::fabs(*italic_angle) > 0.1) || (flags & 0x40) != 0) font.italic = true;
  if ((weight && *weight >= 600) || (flags & 0x40000) != 0) font.bold = true;

  const bool type3 = r.subtype == "Type3";
  const auto ascent = Resolved::get(document, descriptor, "Ascent").number();
  const auto descent = Resolved::get(document, descriptor, "Descent").number();
  if (ascent || !type3) {
    const double a = ascent.value_or(0) / 1000;
    font.ascent = ascent && a > 0.3 ? std::min(a, 1.5) : 0.9;
  }
  if (descent || !type3) {
    const double d = descent.value_or(0) / 1000;
    font.descent = descent && d < -0.05 ? std::max(d, -0.6) : -0.25;
  }
}

DictionaryReading read_dictionary(const cos::Document& document, const cos::Dictionary& dict) {
  DictionaryReading r{LoadedFont::standard_helvetica(), "Type1", std::nullopt};
  r.font.standard_font = no_standard_font;
  if (const cos::Name* subtype = Resolved::get(document, dict, "Subtype").name()) r.subtype = subtype->bytes;

  if (r.subtype == "Type0") read_composite(document, dict, r);
  else read_simple(document, dict, r);
  read_descriptor_metrics(document, r);
  return r;
}

bool is_legacy_indic_name(std::string_view name) {
  std::string key(name);
  if (has_subset_tag(key)) key.erase(0, 7);
  key = ascii_lower(key);
  return contains_any(key, {"kruti", "devlys", "chanakya", "shusha", "shivaji", "walkman", "akruti"}) ||
         key.starts_with("aps-") || key.starts_with("dv-");
}

bool has_indic_text(const UnicodeMap& map) {
  auto indic = [](std::string_view text) {
    bool found = false;
    utf8::for_each_char(text, [&](char32_t c) { found = found || (c >= 0x0900 && c <= 0x0D7F); });
    return found;
  };
  for (const auto& [code, single] : map.singles)
    if (indic(single.text)) return true;
  for (const auto& [code, text] : map.encoding_text)
    if (indic(text)) return true;
  for (const auto& range : map.ranges)
    for (std::uint16_t unit : range.base)
      if (unit >= 0x0900 && unit <= 0x0D7F) return true;
  return false;
}

}  // namespace

LoadedFont read_font_dictionary(const cos::Document& document, const cos::Dictionary& font) {
  return read_dictionary(document, font).font;
}

LoadedFont load_pdf_font(const cos::Document& document, const cos::Dictionary& dict) {
  DictionaryReading r = read_dictionary(document, dict);
  LoadedFont& font = r.font;
  const bool type3 = r.subtype == "Type3";

  // Name and style from the name.
  if (const cos::Name* base_font = Resolved::get(document, dict, "BaseFont").name()) {
    font.name = utf8::lossy(base_font->bytes);
  } else if (type3 && r.descriptor) {
    if (const cos::Name* font_name = Resolved::get(document, *r.descriptor, "FontName").name())
      font.name = utf8::lossy(font_name->bytes);
    else
      font.name.clear();
  } else {
    font.name.clear();
  }
  font.is_subset = has_subset_tag(font.name);
  {
    std::string key = ascii_lower(font.name);
    if (auto plus = key.find('+'); plus != std::string::npos) key.erase(0, plus + 1);
    if (contains_any(key, {"bold", "black", "heavy", "semibold", "demi"})) font.bold = true;
    if (contains_any(key, {"italic", "oblique", "slanted"})) font.italic = true;
  }

  switch (font.codespace.kind) {
    case CodeSpace::Kind::OneByte: font.code_length = 1; break;
    case CodeSpace::Kind::TwoByte: font.code_length = 2; break;
    case CodeSpace::Kind::Ranges: {
      std::uint64_t longest = 0;
      for (const auto& range : font.codespace.ranges) longest = std::max(longest, range.length);
      font.code_length = font.codespace.ranges.empty() ? 2 : longest;
      break;
    }
  }

  if (font.is_cid && font.is_subset) font.glyph_present = subset_glyph_presence(document, dict);

  UnicodeMap map;
  if (!font.is_cid) simple_font_encoding_text(document, dict, map);
  const Resolved to_unicode = Resolved::get(document, dict, "ToUnicode");
  if (to_unicode.stream() != nullptr) {
    if (auto bytes = decode_cmap(document, *to_unicode.stream())) parse_to_unicode(as_text(*bytes), map);
  } else if (font.is_cid && to_unicode.name() != nullptr &&
             (to_unicode.name()->bytes == "Identity-H" || to_unicode.name()->bytes == "Identity-V")) {
    parse_to_unicode(identity_to_unicode_cmap(), map);
  }
  font.unicode = std::move(map);

  if (!font.is_cid && font.standard_font != no_standard_font) {
    auto widths = program_widths(document, dict, font.unicode.encoding_text, font.is_subset);
    if (widths && widths->size() == 256) {
      font.widths = std::move(*widths);
      font.first_char = 0;
    }
  }

  font.char_codes.clear();
  auto add = [&font](std::uint32_t code, std::string_view text) {
    char32_t c = 0;
    if (utf8::single_char(text, c) && font.can_encode(code, c)) insert_char_code(font.char_codes, c, code);
  };
  for (const auto& [code, single] : font.unicode.singles) add(code, single.text);
  for (const auto& [code, text] : font.unicode.encoding_text) add(code, text);

  font.legacy_indic = is_legacy_indic_name(font.name) && has_indic_text(font.unicode);
  return font;
}

}  // namespace quill::fonts
