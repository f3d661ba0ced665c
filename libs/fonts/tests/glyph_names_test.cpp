#include "fonts/glyph_names.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "fonts/base_encodings.hpp"
#include "encodings/glyph_list_data.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

TEST(GlyphNameText, Forms) {
  const struct {
    const char* name;
    std::optional<std::string> text;
  } cases[] = {
      {"A", "A"},
      {"a", "a"},
      {"Aacute.sc", "\u00C1"},
      {".notdef", std::nullopt},
      {"", std::nullopt},
      {"f_f_i", "ffi"},
      {"uni0041", "A"},
      {"uni00410042", "AB"},
      {"uni0041004", std::nullopt},
      {"uni004a", "J"},
      {"uniD800", std::nullopt},
      {"uni0041D800", std::nullopt},
      {"uni", std::nullopt},
      {"u1F600", "\U0001F600"},
      {"u110000", std::nullopt},
      {"u004", std::nullopt},
      {"uD800", std::nullopt},
      {"u0041", "A"},
      {"u10FFFF", "\U0010FFFF"},
      {"u00410", "\u0410"},
      {"g123", std::nullopt},
      {"cid00042", std::nullopt},
      {"A_", std::nullopt},
      {"_A", std::nullopt},
      {"A__B", std::nullopt},
      {"A_nosuchglyph", std::nullopt},
      {"uni0041_B.alt.2", "AB"},
      {"Euro", "\u20AC"},
      {"nbspace", "\u00A0"},
      {"sfthyphen", "\u00AD"},
      {"alpha", std::nullopt},
      {"AE", "\u00C6"},
      {"ae", "\u00E6"},
      {"Ae", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(glyph_name_text(c.name), c.text) << c.name;
}

TEST(GlyphList, IsSortedAndHoldsTheListedValues) {
  for (std::size_t i = 1; i < GLYPH_LIST.size(); ++i) EXPECT_LT(GLYPH_LIST[i - 1].name, GLYPH_LIST[i].name);
  const std::map<std::string, char32_t> listed = {
      {"Euro", 0x20AC},   {"dotlessi", 0x131},       {"fi", 0xFB01},     {"fl", 0xFB02},
      {"fraction", 0x2044}, {"hyphen", 0x2D},        {"macron", 0xAF},   {"minus", 0x2212},
      {"mu", 0xB5},       {"periodcentered", 0xB7}, {"quotesingle", 0x27}, {"grave", 0x60},
      {"space", 0x20},    {"Ydieresis", 0x178}};
  for (const auto& [name, value] : listed) EXPECT_EQ(glyph_list_value(name), value) << name;
}

// The list agrees with the Adobe Glyph List as fontTools ships it (first value).
TEST(GlyphList, AgreesWithTheAdobeGlyphList) {
  std::FILE* file = std::fopen("/usr/lib/python3/dist-packages/fontTools/agl.py", "r");
  if (file == nullptr) GTEST_SKIP() << "python3-fonttools is not installed";
  std::map<std::string, char32_t> agl;
  char buffer[512];
  bool in_list = false;
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line(buffer);
    if (line.starts_with("_aglText = ")) in_list = true;
    else if (in_list && line.starts_with("\"\"\"")) break;
    if (!in_list) continue;
    const auto semi = line.find(';');
    if (semi == std::string::npos || line[0] == '#') continue;
    agl.emplace(line.substr(0, semi), std::stoul(line.substr(semi + 1, 4), nullptr, 16));
  }
  std::fclose(file);
  ASSERT_GT(agl.size(), 4000u);
  for (const auto& entry : GLYPH_LIST) {
    auto it = agl.find(std::string(entry.name));
    ASSERT_NE(it, agl.end()) << entry.name;
    EXPECT_EQ(entry.value, it->second) << entry.name;
    EXPECT_EQ(glyph_name_text(entry.name), utf8::encode(it->second)) << entry.name;
  }
}

TEST(BaseEncodings, SampleCodes) {
  EXPECT_EQ(STANDARD_ENCODING[0x27], 0x2019u);
  EXPECT_EQ(STANDARD_ENCODING[0x60], 0x2018u);
  EXPECT_EQ(STANDARD_ENCODING[0xA4], 0x2044u);
  EXPECT_EQ(STANDARD_ENCODING[0xA6], 0x192u);
  EXPECT_EQ(STANDARD_ENCODING[0xA9], 0x27u);
  EXPECT_EQ(STANDARD_ENCODING[0xAE], 0xFB01u);
  EXPECT_EQ(STANDARD_ENCODING[0xE8], 0x141u);
  EXPECT_EQ(STANDARD_ENCODING[0xF5], 0x131u);
  EXPECT_EQ(STANDARD_ENCODING[0xFB], 0xDFu);
  EXPECT_EQ(STANDARD_ENCODING[0xA0], 0u);
  EXPECT_EQ(STANDARD_ENCODING[0x7F], 0u);
  EXPECT_EQ(WIN_ANSI_ENCODING[0xA0], 0x20u);
  EXPECT_EQ(WIN_ANSI_ENCODING[0xAD], 0x2Du);
  EXPECT_EQ(WIN_ANSI_ENCODING[0x80], 0x20ACu);
  EXPECT_EQ(WIN_ANSI_ENCODING[0x81], 0u);
  EXPECT_EQ(WIN_ANSI_ENCODING[0x1F], 0u);
  EXPECT_EQ(MAC_ROMAN_ENCODING[0xAD], 0x2260u);
  EXPECT_EQ(MAC_ROMAN_ENCODING[0xB0], 0x221Eu);
  EXPECT_EQ(MAC_ROMAN_ENCODING[0xB9], 0x3C0u);
  EXPECT_EQ(MAC_ROMAN_ENCODING[0xBD], 0x3A9u);
  EXPECT_EQ(MAC_ROMAN_ENCODING[0xC6], 0x2206u);
  EXPECT_EQ(MAC_ROMAN_ENCODING[0xD7], 0x25CAu);
  EXPECT_EQ(MAC_ROMAN_ENCODING[0xCA], 0x20u);
  EXPECT_EQ(MAC_ROMAN_ENCODING[0xDB], 0x20ACu);
  EXPECT_EQ(MAC_ROMAN_ENCODING[0xF0], 0xF8FFu);
  EXPECT_EQ(MAC_ROMAN_ENCODING[0x7F], 0u);
}

}  // namespace
}  // namespace quill::fonts
