#include "fonts/standard_font.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fonts/glyph_names.hpp"
#include "fonts/win_ansi.hpp"

namespace quill::fonts {
namespace {

TEST(StandardFont, NamesAreInIndexOrder) {
  EXPECT_EQ(STANDARD_FONT_NAMES[0], "Helvetica");
  EXPECT_EQ(STANDARD_FONT_NAMES[static_cast<int>(StandardFont::TimesBoldItalic)], "Times-BoldItalic");
  EXPECT_EQ(STANDARD_FONT_NAMES[static_cast<int>(StandardFont::CourierOblique)], "Courier-Oblique");
  EXPECT_EQ(STANDARD_FONT_NAMES[13], "ZapfDingbats");
}

TEST(StandardWidths, HelveticaSamplesAndFamilyRules) {
  EXPECT_EQ(standard_width(StandardFont::Helvetica, 'H'), 722);
  EXPECT_EQ(standard_width(StandardFont::Helvetica, 0x40), 1015);
  EXPECT_EQ(standard_width(StandardFont::Helvetica, 0x27), 191);
  EXPECT_EQ(STANDARD_WIDTHS[2], STANDARD_WIDTHS[0]);
  EXPECT_EQ(STANDARD_WIDTHS[3], STANDARD_WIDTHS[1]);
  EXPECT_NE(STANDARD_WIDTHS[0], STANDARD_WIDTHS[1]);
  for (int a = 4; a < 8; ++a)
    for (int b = a + 1; b < 8; ++b) EXPECT_NE(STANDARD_WIDTHS[a], STANDARD_WIDTHS[b]) << a << " " << b;
}

TEST(StandardWidths, EuroAndGapsOfTheLatinFonts) {
  const int euro[12] = {556, 556, 556, 556, 500, 500, 500, 500, 600, 600, 600, 600};
  for (int font = 0; font < 12; ++font) {
    EXPECT_EQ(STANDARD_WIDTHS[font][0x80], euro[font]) << font;
    for (int code = 0; code < 256; ++code) {
      const bool gap = code < 0x20 || code == 0x7F || code == 0x81 || code == 0x8D ||
                       code == 0x8F || code == 0x90 || code == 0x9D;
      if (gap) {
        EXPECT_EQ(STANDARD_WIDTHS[font][code], 0) << font << " " << code;
      } else {
        EXPECT_NE(STANDARD_WIDTHS[font][code], 0) << font << " " << code;
        if (font >= 8) {
          EXPECT_EQ(STANDARD_WIDTHS[font][code], 600) << font << " " << code;
        }
      }
    }
  }
}

TEST(StandardWidths, SymbolAndDingbatsBuiltInEncodings) {
  const auto& symbol = STANDARD_WIDTHS[12];
  const auto& dingbats = STANDARD_WIDTHS[13];
  EXPECT_EQ(symbol[0x20], 250);
  EXPECT_EQ(symbol[0x61], 631);
  EXPECT_EQ(symbol[0xA0], 750);
  EXPECT_EQ(dingbats[0x20], 278);
  EXPECT_EQ(dingbats[0x21], 974);
  EXPECT_EQ(dingbats[0x80], 390);
  for (int code = 0; code < 256; ++code) {
    const bool symbol_gap = code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xF0 || code == 0xFF;
    const bool dingbat_gap =
        code < 0x20 || code == 0x7F || (code >= 0x8E && code <= 0xA0) || code == 0xF0 || code == 0xFF;
    EXPECT_EQ(symbol[code] == 0, symbol_gap) << code;
    EXPECT_EQ(dingbats[code] == 0, dingbat_gap) << code;
  }
}

// The widths of the standard fonts are those of the URW base-35 metrics.
struct AfmMetrics {
  std::map<std::string, int> by_name;
  std::map<int, int> by_code;
};

std::optional<AfmMetrics> read_afm(const std::string& font) {
  std::ifstream in("/usr/share/fonts/type1/urw-base35/" + font + ".afm");
  if (!in) return std::nullopt;
  AfmMetrics metrics;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("C ", 0) != 0) continue;
    std::istringstream fields(line);
    std::string word, name;
    int code = -1, width = 0;
    while (fields >> word) {
      if (word == "C") fields >> code;
      else if (word == "WX") fields >> width;
      else if (word == "N") fields >> name;
    }
    metrics.by_name[name] = width;
    if (code >= 0) metrics.by_code[code] = width;
  }
  return metrics;
}

TEST(StandardWidths, LatinTablesEqualTheUrwMetrics) {
  const char* files[12] = {"NimbusSans-Regular",   "NimbusSans-Bold",     "NimbusSans-Italic",
                           "NimbusSans-BoldItalic", "NimbusRoman-Regular", "NimbusRoman-Bold",
                           "NimbusRoman-Italic",    "NimbusRoman-BoldItalic", "NimbusMonoPS-Regular",
                           "NimbusMonoPS-Bold",     "NimbusMonoPS-Italic", "NimbusMonoPS-BoldItalic"};
  for (int font = 0; font < 12; ++font) {
    auto afm = read_afm(files[font]);
    if (!afm) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    // Each glyph of the metrics lands at the WinAnsi code of the character its name stands for.
    std::array<int, 256> expected{};
    for (const auto& [name, width] : afm->by_name) {
      auto text = glyph_name_text(name);
      if (!text) continue;
      std::size_t chars = 0;
      char32_t c = 0;
      for (std::size_t i = 0; i < text->size(); ++chars) {
        const unsigned char b = (*text)[i];
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        c = len == 1 ? b : b & (0xFF >> (len + 1));
        for (int k = 1; k < len; ++k) c = (c << 6) | ((*text)[i + k] & 0x3F);
        i += len;
      }
      if (chars != 1) continue;
      if (auto code = win_ansi_byte(c)) expected[*code] = width;
    }
    for (int code = 0; code < 256; ++code)
      EXPECT_EQ(STANDARD_WIDTHS[font][code], expected[code]) << files[font] << " code " << code;
  }
}

TEST(StandardWidths, SymbolTablesEqualTheUrwMetricsByCode) {
  const struct {
    int font;
    const char* file;
  } cases[] = {{12, "StandardSymbolsPS"}, {13, "D050000L"}};
  for (const auto& c : cases) {
    auto afm = read_afm(c.file);
    if (!afm) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    for (int code = 0; code < 256; ++code) {
      auto it = afm->by_code.find(code);
      int expected = it == afm->by_code.end() ? 0 : it->second;
      // URW adds an "apple" glyph at 0x80 that the standard Symbol font lacks.
      if (c.font == 12 && code == 0x80) expected = 0;
      EXPECT_EQ(STANDARD_WIDTHS[c.font][code], expected) << c.file << " code " << code;
    }
  }
}

TEST(StandardFontForName, ClassifiesNames) {
  using SF = StandardFont;
  const struct {
    const char* name;
    std::optional<StandardFontMatch> expected;
  } cases[] = {
      {"ABCDEF+Arial-BoldItalicMT", StandardFontMatch{SF::HelveticaBoldOblique, false}},
      {"Times New Roman", StandardFontMatch{SF::TimesRoman, false}},
      {"DejaVuSansMono-Bold", StandardFontMatch{SF::CourierBold, true}},
      {"LiberationSerif-Italic", StandardFontMatch{SF::TimesItalic, true}},
      {"MicrosoftSansSerif", std::nullopt},
      {"OpenSans", std::nullopt},
      {"SymbolMT", StandardFontMatch{SF::Symbol, false}},
      {"Symbol-Bold", StandardFontMatch{SF::Symbol, false}},
      {"ZapfDingbatsITC", StandardFontMatch{SF::ZapfDingbats, false}},
      {"Wingdings", std::nullopt},
      {"Helvetica", StandardFontMatch{SF::Helvetica, false}},
      {"Helvetica-Oblique", StandardFontMatch{SF::HelveticaOblique, false}},
      {"Courier-BoldOblique", StandardFontMatch{SF::CourierBoldOblique, false}},
      {"BookAntiqua-Roman", StandardFontMatch{SF::TimesRoman, true}},
      {"A+B+Courier", StandardFontMatch{SF::Courier, false}},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(standard_font_for_name(c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace quill::fonts
