#include "fonts/font_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fonts/builtin_faces.hpp"
#include "sfnt_edit.hpp"
#include "test_truetype.hpp"

using namespace quill;
using namespace quill::fonts::test_support;

namespace {

constexpr const char* kNoFamily = "the font has no family name";
constexpr const char* kExcluded = "this font family is excluded by the project's asset policy";
constexpr const char* kAdobe = "Adobe-authored font assets are excluded by the project's asset policy";
constexpr const char* kNoLicence =
    "select an openly licensed font whose name table declares its licence (OFL, Apache, Ubuntu, Bitstream Vera or "
    "MIT)";

ByteVec font_with_names(const std::vector<NameEntry>& entries, const std::vector<std::string>& tags = {}) {
  TestTrueType font;
  font.glyphs = {{false, 500}, {true, 600}};
  font.unicode_cmap = {{'a', 1}};
  SfntTables t = SfntTables::read(build_truetype(font));
  t.tables["name"] = name_table(entries, tags);
  return t.write();
}

NameEntry win(std::uint16_t id, std::string text) { return {3, 1, 0x409, id, std::move(text)}; }
NameEntry mac(std::uint16_t id, std::string text) { return {1, 0, 0, id, std::move(text)}; }

TEST(FontNames, EnglishRecordsAndFallbacks) {
  // A Windows en-US record is not "en": the Macintosh English one wins.
  EXPECT_EQ(fonts::name_table_string(font_with_names({win(1, "Windows"), mac(1, "Mac")}), 1), "Mac");
  EXPECT_EQ(fonts::name_table_string(font_with_names({win(1, "Windows"), win(2, "Regular")}), 1), "Windows");
  // A language-tag record "en" counts; "en-GB" does not.
  EXPECT_EQ(fonts::name_table_string(
                font_with_names({win(1, "First"), {3, 1, 0x8001, 1, "Tagged"}, {3, 1, 0x8000, 1, "British"}},
                                {"en-GB", "en"}),
                1),
            "Tagged");
  // Macintosh Roman bytes are decoded as such.
  EXPECT_EQ(fonts::name_table_string(font_with_names({{1, 0, 0, 0, "\xA9 2024"}}), 0), "\u00A9 2024");
  EXPECT_EQ(fonts::name_table_string(font_with_names({win(1, std::string(128, 'x'))}), 1), std::string(128, 'x'));
  EXPECT_FALSE(fonts::name_table_string(font_with_names({win(1, std::string(129, 'x'))}), 1));
  EXPECT_FALSE(fonts::name_table_string(font_with_names({win(1, "")}), 1));
  EXPECT_FALSE(fonts::name_table_string(font_with_names({win(2, "Regular")}), 1));
}

TEST(FontNames, FamilyAndPostScriptNames) {
  auto names = fonts::read_font_names(font_with_names({win(1, "Open Sans Condensed")}));
  ASSERT_TRUE(names);
  EXPECT_EQ(names->family, "Open Sans Condensed");
  EXPECT_EQ(names->postscript, "OpenSansCondensed");

  names = fonts::read_font_names(font_with_names({win(1, "Family"), win(6, "Family-Regular")}));
  ASSERT_TRUE(names);
  EXPECT_EQ(names->postscript, "Family-Regular");

  auto missing = fonts::read_font_names(font_with_names({win(1, std::string(200, 'F'))}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), kNoFamily);

  // The file checks come first.
  const ByteVec ttcf = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(fonts::read_font_names(ttcf).error(),
            "select a standalone TrueType/OpenType font (not a font collection)");
}

TEST(FontNames, Policy) {
  const NameEntry ofl = win(13, "This Font Software is licensed under the SIL Open Font License, Version 1.1.");
  struct Case {
    const char* label;
    std::vector<NameEntry> names;
    const char* verdict;
  };
  const Case cases[] = {
      {"OFL", {win(1, "Noto Sans JP"), ofl}, "ok"},
      {"Source Han Serif JP", {win(1, "Source Han Serif JP"), ofl}, kExcluded},
      {"subset Noto Sans CJK", {win(1, "ABCDEF+Noto Sans CJK SC"), ofl}, kExcluded},
      {"Source Sans 3", {win(1, "Source Sans 3"), ofl}, kExcluded},
      {"ADOBE in the copyright", {win(0, "Copyright ADOBE Systems"), win(1, "Free"), ofl}, kAdobe},
      {"Adobe as manufacturer", {win(1, "Free"), win(8, "Adobe"), ofl}, kAdobe},
      {"abbreviation only", {win(1, "Free"), win(13, "SIL OFL 1.1")}, kNoLicence},
      {"lower case", {win(1, "Free"), win(13, "sil open font license")}, kNoLicence},
      {"no licence", {win(1, "Free")}, kNoLicence},
      {"licence split across records", {win(1, "Free"), win(13, "Apache "), win(13, "License 2.0")}, "ok"},
      {"Bitstream Vera", {win(1, "Free"), win(13, "Bitstream Vera Fonts Copyright")}, "ok"},
      {"MIT", {win(1, "Free"), win(13, "MIT License")}, "ok"},
      {"no family", {win(13, "MIT License")}, kNoFamily},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto verdict = fonts::font_embedding_policy(font_with_names(c.names));
    EXPECT_EQ(verdict ? std::string("ok") : verdict.error(), c.verdict);
  }
}

TEST(FontNames, InstalledFonts) {
  const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (std::filesystem::exists(dejavu)) {
    std::ifstream in(dejavu, std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(fonts::font_embedding_policy(bytes));
    auto names = fonts::read_font_names(bytes);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->family, "DejaVu Sans");
    EXPECT_EQ(names->postscript, "DejaVuSans");
  }
  for (const auto& face : fonts::builtin_fonts()) {
    SCOPED_TRACE(std::string(face.family));
    EXPECT_TRUE(fonts::font_embedding_policy(face.bytes));
  }
  if (const auto* inter = fonts::inter_regular_face()) {
    EXPECT_TRUE(fonts::font_embedding_policy(inter->bytes));
  }
}

}  // namespace
