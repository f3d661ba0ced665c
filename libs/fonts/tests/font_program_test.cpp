#include "fonts/font_program.hpp"

#include <gtest/gtest.h>

#include "test_objects.hpp"
#include "test_truetype.hpp"

namespace quill::fonts {
namespace {

using namespace test_support;

std::vector<std::uint32_t> set_bits(const std::vector<std::uint64_t>& bits) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 0; i < bits.size() * 64; ++i)
    if ((bits[i / 64] >> (i % 64)) & 1) out.push_back(i);
  return out;
}

std::vector<std::uint8_t> ten_glyph_program() {
  TestTrueType font;
  font.glyphs.assign(10, TestGlyph{});
  font.glyphs[0].outline = false;
  font.glyphs[3].outline = false;
  return build_truetype(font);
}

cos::Dictionary type0(TestDocument& t, cos::Object descriptor, std::optional<cos::Object> cid_to_gid) {
  cos::Dictionary descendant = dict({{"Type", name("Font")}, {"Subtype", name("CIDFontType2")}, {"FontDescriptor", descriptor}});
  if (cid_to_gid) descendant.set("CIDToGIDMap", *cid_to_gid);
  return dict({{"Subtype", name("Type0")}, {"BaseFont", name("ABCDEF+Test")}, {"DescendantFonts", arr({t.add(obj(descendant))})}});
}

TEST(SubsetGlyphPresence, ReadsTheDescendantsProgram) {
  TestDocument t;
  const auto program = ten_glyph_program();
  const auto good = t.add(obj(dict({{"FontFile2", t.add(stream(program))}})));
  EXPECT_EQ(set_bits(subset_glyph_presence(t.doc, type0(t, good, std::nullopt))),
            (std::vector<std::uint32_t>{1, 2, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(set_bits(subset_glyph_presence(t.doc, type0(t, good, name("Identity")))),
            (std::vector<std::uint32_t>{1, 2, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(set_bits(subset_glyph_presence(
                t.doc, type0(t, good, t.add(stream(std::string_view("\x00\x01\x00\x03\x00", 5)))))),
            (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(subset_glyph_presence(t.doc, type0(t, good, cos::Object(5))).empty());
  // FontFile3 is not used here, and missing entries give nothing.
  const auto cff_only = t.add(obj(dict({{"FontFile3", t.add(stream(program))}})));
  EXPECT_TRUE(subset_glyph_presence(t.doc, type0(t, cff_only, std::nullopt)).empty());
  EXPECT_TRUE(subset_glyph_presence(t.doc, dict({{"Subtype", name("Type0")}})).empty());
  EXPECT_TRUE(subset_glyph_presence(t.doc, dict({{"DescendantFonts", arr({})}})).empty());
}

TEST(ProgramWidthsOfAFont, FontFile2ThenFontFile3) {
  TestDocument t;
  TestTrueType font;
  font.glyphs = {{false, 250}, {true, 600}};
  font.unicode_cmap = {{0x41, 1}};
  const auto program = build_truetype(font);
  const std::unordered_map<std::uint32_t, std::string> text = {{0x41, "A"}};

  const auto broken_then_good = t.add(obj(dict({{"FontFile2", t.add(stream("not a font"))}, {"FontFile3", t.add(flate(std::string_view(reinterpret_cast<const char*>(program.data()), program.size())))}})));
  auto widths = program_widths(t.doc, dict({{"FontDescriptor", broken_then_good}}), text, false);
  ASSERT_TRUE(widths);
  EXPECT_EQ(widths->size(), 256u);
  EXPECT_DOUBLE_EQ((*widths)[0x41], 600);
  EXPECT_DOUBLE_EQ((*widths)[0x42], 250);

  EXPECT_FALSE(program_widths(t.doc, dict({}), text, false));
  EXPECT_FALSE(program_widths(t.doc, dict({{"FontDescriptor", obj(dict({{"FontFile2", t.add(stream("junk"))}}))}}), text, false));
  EXPECT_FALSE(program_widths(t.doc, dict({{"FontDescriptor", obj(dict({{"FontFile", t.add(stream(program))}}))}}), text, false));
}

TEST(ProgramWidthsOfAFont, DocumentDecodeLimitApplies) {
  TestDocument t;
  TestTrueType font;
  font.glyphs = {{false, 250}, {true, 600}};
  const auto program = build_truetype(font);
  const auto descriptor = obj(dict({{"FontFile2", t.add(flate(std::string_view(reinterpret_cast<const char*>(program.data()), program.size())))}}));
  EXPECT_TRUE(program_widths(t.doc, dict({{"FontDescriptor", descriptor}}), {}, false));
  t.doc.decode_limit = 100;
  EXPECT_FALSE(program_widths(t.doc, dict({{"FontDescriptor", descriptor}}), {}, false));
}

}  // namespace
}  // namespace quill::fonts
