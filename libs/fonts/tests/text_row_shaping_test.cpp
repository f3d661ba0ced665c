#include "fonts/text_row_shaping.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sfnt_edit.hpp"
#include "test_truetype.hpp"

using namespace quill;
using namespace quill::fonts::test_support;

namespace {

constexpr const char* kUnbounded = "shape one bounded text row at a time";
constexpr const char* kNoGsub = "the source subset has no contextual substitution tables; select its full font";
constexpr const char* kMissing = "the full font lacks a required contextual glyph; choose the complete source face";

ByteVec read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

ByteVec latin_font() {
  TestTrueType font;
  font.units_per_em = 1000;
  font.glyphs = {{false, 0}, {true, 500}, {true, 600}, {true, 250}};
  font.unicode_cmap = {{'a', 1}, {'b', 2}, {' ', 3}};
  return build_truetype(font);
}

std::string error_of(const ByteVec& font, std::string_view text) {
  auto row = fonts::shape_text_row(font, text);
  return row ? "ok" : row.error();
}

TEST(TextRowShaping, TextBoundsAndFontChecks) {
  const ByteVec font = latin_font();
  auto empty = fonts::shape_text_row(font, "");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->glyphs.empty());
  EXPECT_EQ(empty->advance, 0);
  // An empty text does not look at the font.
  EXPECT_TRUE(fonts::shape_text_row(ByteVec{}, ""));

  EXPECT_EQ(error_of(font, "ab\nab"), kUnbounded);
  EXPECT_EQ(error_of(font, "ab\r"), kUnbounded);
  EXPECT_EQ(error_of(font, std::string(262145, 'a')), kUnbounded);
  // Exactly 262,144 bytes get past the text check (and then exceed the glyph budget).
  EXPECT_EQ(error_of(font, std::string(262144, 'a')), "shaped row exceeds its geometry budget");
  EXPECT_EQ(error_of(font, std::string(65534, 'a')), "ok");

  EXPECT_NE(error_of(ByteVec(11, 0), "a"), "ok");
  EXPECT_NE(error_of(ByteVec{'w', 'O', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0}, "a"), "ok");
  EXPECT_EQ(error_of(font, "abc"), kMissing);
}

TEST(TextRowShaping, LatinWithoutGsub) {
  auto row = fonts::shape_text_row(latin_font(), "ab a");
  ASSERT_TRUE(row);
  ASSERT_EQ(row->glyphs.size(), 4u);
  const double xs[] = {0, 0.5, 1.1, 1.35};
  const char* texts[] = {"a", "b", " ", "a"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(row->glyphs[i].x, xs[i]);
    EXPECT_EQ(row->glyphs[i].text, texts[i]);
    EXPECT_EQ(row->glyphs[i].y, 0);
  }
  EXPECT_DOUBLE_EQ(row->advance, 1.85);
}

TEST(TextRowShaping, ArabicNeedsGsub) {
  if (!std::filesystem::exists(kArabic)) GTEST_SKIP() << "NotoSansArabic-Regular.ttf is not installed";
  const ByteVec full = read_file(kArabic);
  SfntTables stripped = SfntTables::read(full);
  stripped.tables.erase("GSUB");
  const std::string word = "\u0633\u0644\u0627\u0645";  // سلام
  EXPECT_EQ(error_of(stripped.write(), word), kNoGsub);
  // Latin text in the stripped font skips that check.
  EXPECT_NE(error_of(stripped.write(), "1"), kNoGsub);

  auto row = fonts::shape_text_row(full, word);
  ASSERT_TRUE(row) << row.error();
  auto isolated = fonts::shape_text_row(full, "\u0633");
  ASSERT_TRUE(isolated);
  // Right to left: the first letter's glyph is the last, in its joining form.
  EXPECT_EQ(row->glyphs.back().text, "\u0633");
  EXPECT_NE(row->glyphs.back().glyph_id, isolated->glyphs.front().glyph_id);
  std::string logical;
  for (auto it = row->glyphs.rbegin(); it != row->glyphs.rend(); ++it) logical += it->text;
  EXPECT_EQ(logical, word);
  for (std::size_t i = 1; i < row->glyphs.size(); ++i) EXPECT_GE(row->glyphs[i].x, row->glyphs[i - 1].x);
}

TEST(TextRowShaping, ClustersWithMarksAndLigatures) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  const ByteVec dejavu = read_file(kDejaVu);
  // q has no precomposed form with the acute: base and mark share a cluster.
  auto marked = fonts::shape_text_row(dejavu, "q\u0301x");
  ASSERT_TRUE(marked) << marked.error();
  ASSERT_EQ(marked->glyphs.size(), 3u);
  EXPECT_EQ(marked->glyphs[0].text, "q\u0301");
  EXPECT_EQ(marked->glyphs[1].text, "");
  EXPECT_EQ(marked->glyphs[2].text, "x");
  // DejaVu Sans has an fi ligature.
  auto ligature = fonts::shape_text_row(dejavu, "fi");
  ASSERT_TRUE(ligature);
  ASSERT_EQ(ligature->glyphs.size(), 1u);
  EXPECT_EQ(ligature->glyphs[0].text, "fi");
  EXPECT_EQ(error_of(dejavu, "a\u4E00"), kMissing);
}

TEST(TextRowShaping, MixedDirectionsInVisualOrder) {
  // DejaVu Sans covers both scripts.
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  const ByteVec hebrew = read_file(kDejaVu);
  auto row = fonts::shape_text_row(hebrew, "abc \u05E9\u05DC\u05D5\u05DD");  // abc שלום
  ASSERT_TRUE(row) << row.error();
  std::vector<std::string> texts;
  for (const auto& g : row->glyphs) texts.push_back(g.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", " ", "\u05DD", "\u05D5", "\u05DC", "\u05E9"}));
  for (std::size_t i = 1; i < row->glyphs.size(); ++i) EXPECT_GT(row->glyphs[i].x, row->glyphs[i - 1].x);
  EXPECT_GT(row->advance, row->glyphs.back().x);

  // A right-to-left paragraph with Latin inside: the Latin run still reads
  // left to right, at the left end of the row.
  auto rtl = fonts::shape_text_row(hebrew, "\u05E9\u05DC\u05D5\u05DD abc");
  ASSERT_TRUE(rtl) << rtl.error();
  texts.clear();
  for (const auto& g : rtl->glyphs) texts.push_back(g.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", " ", "\u05DD", "\u05D5", "\u05DC", "\u05E9"}));
}

}  // namespace
