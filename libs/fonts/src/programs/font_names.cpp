#include "fonts/font_names.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "fonts/builtin_faces.hpp"
#include "fonts/font_file_check.hpp"
#include "fonts/limits.hpp"
#include "programs/sfnt.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

constexpr const char* kNoFamily = "the font has no family name";
constexpr const char* kExcludedFamily = "this font family is excluded by the project's asset policy";
constexpr const char* kAdobe = "Adobe-authored font assets are excluded by the project's asset policy";
constexpr const char* kNoLicence =
    "select an openly licensed font whose name table declares its licence (OFL, Apache, Ubuntu, Bitstream Vera or "
    "MIT)";

constexpr std::array<std::string_view, 5> kExcludedPrefixes = {"sourcehan", "sourcesans", "sourceserif",
                                                                "notosanscjk", "notoserifcjk"};
constexpr std::array<std::string_view, 6> kLicenceMarkers = {"SIL OPEN FONT",       "SIL Open Font",  "Apache License",
                                                             "Ubuntu Font Licence", "Bitstream Vera", "MIT License"};

// Mac OS Roman, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kMacRoman = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

struct NameRecord {
  std::uint16_t platform = 0, encoding = 0, language = 0, name_id = 0;
  sfnt::Bytes bytes;
};

struct NameTable {
  std::vector<NameRecord> records;
  std::vector<sfnt::Bytes> language_tags;  // format 1: tag i is language 0x8000 + i
};

std::optional<NameTable> read_name_table(sfnt::Bytes file) {
  auto font = sfnt::Font::open(file);
  if (!font) return std::nullopt;
  auto name = font->table("name");
  if (!name || name->size() < 6) return std::nullopt;
  const sfnt::Bytes t = *name;
  const std::size_t count = sfnt::u16(t, 2);
  const std::size_t storage = sfnt::u16(t, 4);
  NameTable out;
  auto slice = [&](std::size_t length, std::size_t offset) -> std::optional<sfnt::Bytes> {
    if (storage + offset + length > t.size()) return std::nullopt;
    return t.subspan(storage + offset, length);
  };
  std::size_t i = 0;
  for (; i < count && 6 + 12 * i + 12 <= t.size(); ++i) {
    const std::size_t at = 6 + 12 * i;
    auto bytes = slice(sfnt::u16(t, at + 8), sfnt::u16(t, at + 10));
    out.records.push_back({sfnt::u16(t, at), sfnt::u16(t, at + 2), sfnt::u16(t, at + 4), sfnt::u16(t, at + 6),
                           bytes.value_or(sfnt::Bytes{})});
    // A record whose string lies outside the table cannot be decoded.
    if (!bytes) out.records.back().platform = 0xFFFF;
  }
  if (sfnt::u16(t, 0) == 1) {
    const std::size_t tags_at = 6 + 12 * count;
    const std::size_t tags = sfnt::u16(t, tags_at);
    for (std::size_t k = 0; k < tags && tags_at + 2 + 4 * k + 4 <= t.size(); ++k) {
      const std::size_t at = tags_at + 2 + 4 * k;
      out.language_tags.push_back(slice(sfnt::u16(t, at), sfnt::u16(t, at + 2)).value_or(sfnt::Bytes{}));
    }
  }
  return out;
}

std::optional<std::string> utf16be(sfnt::Bytes bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t c = sfnt::u16(bytes, i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 4 <= bytes.size()) {
      const char32_t low = sfnt::u16(bytes, i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    utf8::append(out, c);  // an unpaired surrogate becomes U+FFFD
  }
  return out;
}

std::optional<std::string> decode(const NameRecord& r) {
  if (r.platform == 0 || (r.platform == 3 && (r.encoding == 0 || r.encoding == 1 || r.encoding == 10))) {
    return utf16be(r.bytes);
  }
  if (r.platform == 1 && r.encoding == 0) {
    std::string out;
    for (std::uint8_t b : r.bytes) utf8::append(out, b < 0x80 ? char32_t(b) : char32_t(kMacRoman[b - 0x80]));
    return out;
  }
  return std::nullopt;
}

// The language as the record states it: "en" for a Macintosh English record
// or a language-tag record "en"; Windows and Unicode records carry none that
// reads "en".
bool is_english(const NameTable& table, const NameRecord& r) {
  if (r.platform == 1) return r.language == 0;
  if (r.language >= 0x8000) {
    const std::size_t k = r.language - 0x8000;
    return k < table.language_tags.size() && utf16be(table.language_tags[k]) == "en";
  }
  return false;
}

std::optional<std::string> name_string(const NameTable& table, std::uint16_t id) {
  const NameRecord* first = nullptr;
  std::optional<std::string> chosen;
  bool searching = true;
  for (const NameRecord& r : table.records) {
    if (r.name_id != id) continue;
    if (first == nullptr) first = &r;
    if (!searching || !is_english(table, r)) continue;
    searching = false;
    chosen = decode(r);
  }
  if (!chosen && first != nullptr) chosen = decode(*first);
  if (!chosen || chosen->empty() || chosen->size() > max_font_name_bytes) return std::nullopt;
  return chosen;
}

std::string joined_names(const NameTable& table, std::uint16_t id) {
  std::string out;
  for (const NameRecord& r : table.records) {
    if (r.name_id != id) continue;
    auto text = decode(r);
    if (!text) break;
    out += *text;
  }
  return out;
}

}  // namespace

std::optional<std::string> name_table_string(std::span<const std::uint8_t> font_file, std::uint16_t name_id) {
  auto table = read_name_table(font_file);
  if (!table) return std::nullopt;
  return name_string(*table, name_id);
}

std::expected<FontNames, std::string> read_font_names(std::span<const std::uint8_t> font_file) {
  if (auto checked = check_font_file(font_file); !checked) return std::unexpected(checked.error());
  auto family = name_table_string(font_file, 1);
  if (!family) return std::unexpected(kNoFamily);
  FontNames names{*family, {}};
  if (auto postscript = name_table_string(font_file, 6)) {
    names.postscript = *postscript;
  } else {
    for (char c : *family) {
      if (c != ' ') names.postscript.push_back(c);
    }
  }
  return names;
}

std::expected<void, std::string> font_embedding_policy(std::span<const std::uint8_t> font_file) {
  auto names = read_font_names(font_file);
  if (!names) return std::unexpected(names.error());
  const std::string key = font_family_key(names->family);
  for (std::string_view prefix : kExcludedPrefixes) {
    if (key.starts_with(prefix)) return std::unexpected(kExcludedFamily);
  }
  const auto table = read_name_table(font_file);
  std::string authors = table ? joined_names(*table, 0) + joined_names(*table, 8) : std::string();
  for (char& c : authors) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (authors.find("adobe") != std::string::npos) return std::unexpected(kAdobe);
  const std::string licence = table ? joined_names(*table, 13) : std::string();
  for (std::string_view marker : kLicenceMarkers) {
    if (licence.find(marker) != std::string::npos) return {};
  }
  return std::unexpected(kNoLicence);
}

}  // namespace quill::fonts
