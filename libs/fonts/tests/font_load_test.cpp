#include <gtest/gtest.h>

#include <fmt/format.h>

#include "fonts/limits.hpp"
#include "fonts/loaded_font.hpp"
#include "fonts/object_readers.hpp"
#include "fonts/standard_font.hpp"
#include "test_objects.hpp"
#include "test_truetype.hpp"

namespace quill::fonts {
namespace {

using namespace test_support;

std::string text_of(const LoadedFont& font, std::uint32_t code) {
  return font.unicode.lookup(code).value_or("<none>");
}

TEST(StandardHelvetica, Record) {
  const LoadedFont font = LoadedFont::standard_helvetica();
  EXPECT_EQ(font.name, "Helvetica");
  EXPECT_EQ(font.standard_font, 0);
  EXPECT_DOUBLE_EQ(font.default_width, 500);
  EXPECT_EQ(font.code_length, 1u);
  EXPECT_EQ(font.unicode.encoding_text.size(), 95u);
  EXPECT_EQ(font.char_codes.size(), 95u);
  EXPECT_EQ(text_of(font, 'A'), "A");
  EXPECT_EQ(text_of(font, 0x7F), "<none>");
  EXPECT_DOUBLE_EQ(font.advance_width('H'), 0.722);
  EXPECT_DOUBLE_EQ(font.advance_width(0x7F), 0.5);
  EXPECT_EQ(font.record_used_chars("Hi there"), "Hi there");
  EXPECT_EQ(font.record_used_chars("caf\u00E9"), std::nullopt);
}

TEST(LoadPdfFont, EmptyDictionaryIsAType1FontWithStandardEncoding) {
  TestDocument t;
  const LoadedFont font = load_pdf_font(t.doc, cos::Dictionary{});
  EXPECT_EQ(font.name, "");
  EXPECT_FALSE(font.is_cid);
  EXPECT_DOUBLE_EQ(font.default_width, 0);
  EXPECT_EQ(font.standard_font, 0);
  EXPECT_EQ(text_of(font, 0x41), "A");
  EXPECT_EQ(text_of(font, 0x27), "\u2019");
  EXPECT_EQ(text_of(font, 0xE8), "\u0141");
  EXPECT_EQ(text_of(font, 0x1F), "<none>");
  EXPECT_DOUBLE_EQ(font.advance_width(0x41), 0.667);
  // U+2019 has WinAnsi code 0x92, so code 0x27 measures as Helvetica's quoteright.
  EXPECT_DOUBLE_EQ(font.advance_width(0x27), 0.222);
  EXPECT_EQ(font.char_codes.at(U'\u2019'), 0x27u);
  EXPECT_EQ(font.record_used_chars("A\u2019"), "A'");
}

TEST(LoadPdfFont, StandardWidthsThroughWinAnsiPositions) {
  TestDocument t;
  const LoadedFont font = load_pdf_font(
      t.doc, dict({{"Type", name("Font")}, {"Subtype", name("Type1")}, {"BaseFont", name("Helvetica-Bold")},
                   {"Encoding", obj(dict({{"BaseEncoding", name("WinAnsiEncoding")},
                                          {"Differences", arr({cos::Object(0x41), name("Euro")})}}))}}));
  EXPECT_EQ(font.standard_font, static_cast<std::uint8_t>(StandardFont::HelveticaBold));
  EXPECT_DOUBLE_EQ(font.advance_width(0x80), STANDARD_WIDTHS[1][0x80] / 1000.0);
  EXPECT_DOUBLE_EQ(font.advance_width(0x41), 0.556);  // the euro's position
  EXPECT_DOUBLE_EQ(font.advance_width(0x81), 0);      // no glyph there: the default width
  const LoadedFont symbol = load_pdf_font(t.doc, dict({{"BaseFont", name("Symbol")}}));
  EXPECT_EQ(symbol.standard_font, static_cast<std::uint8_t>(StandardFont::Symbol));
  EXPECT_TRUE(symbol.unicode.encoding_text.empty());
  EXPECT_DOUBLE_EQ(symbol.advance_width(0x61), 0.631);
  // An unknown name measures as Helvetica.
  EXPECT_EQ(load_pdf_font(t.doc, dict({{"BaseFont", name("Wingdings")}})).standard_font, 0);
}

TEST(LoadPdfFont, SimpleFontWidthsAndEncodability) {
  TestDocument t;
  const LoadedFont font = load_pdf_font(
      t.doc, dict({{"Subtype", name("TrueType")}, {"BaseFont", name("Arial")}, {"FirstChar", cos::Object(32)},
                   {"Widths", t.add(arr({cos::Object(0), cos::Object(500), cos::Object(0), t.add(cos::Object(600))}))},
                   {"FontDescriptor", t.add(obj(dict({{"MissingWidth", cos::Object(250)}})))}}));
  EXPECT_EQ(font.standard_font, no_standard_font);
  EXPECT_DOUBLE_EQ(font.advance_width(32), 0);
  EXPECT_DOUBLE_EQ(font.advance_width(33), 0.5);
  EXPECT_DOUBLE_EQ(font.advance_width(35), 0.6);
  EXPECT_DOUBLE_EQ(font.advance_width(36), 0.25);
  EXPECT_TRUE(font.can_encode(32, U' '));   // a zero-width space still counts
  EXPECT_FALSE(font.can_encode(34, U'"'));  // zero width
  EXPECT_TRUE(font.can_encode(35, U'#'));
  EXPECT_FALSE(font.can_encode(35, U'$'));  // not its text
  EXPECT_FALSE(font.can_encode(36, U'$'));  // outside a non-empty Widths
  EXPECT_EQ(font.record_used_chars("! #"), "! #");
  EXPECT_EQ(font.record_used_chars("\""), std::nullopt);
}

TEST(LoadPdfFont, NamesAndStyle) {
  TestDocument t;
  const struct {
    const char* base_font;
    bool subset, bold, italic;
  } cases[] = {
      {"ABCDEF+Arial-BoldItalic", true, true, true}, {"abc+Bold", false, true, false},
      {"Helvetica-Oblique", false, false, true},     {"MyFont-SemiBold", false, true, false},
      {"Foo-Slanted", false, false, true},           {"ABCDEF+", false, false, false},
      {"ABCDEFG+Black", false, true, false},         {"Bold+Regular", false, false, false},
  };
  for (const auto& c : cases) {
    const LoadedFont font = load_pdf_font(t.doc, dict({{"BaseFont", name(c.base_font)}}));
    EXPECT_EQ(font.name, c.base_font);
    EXPECT_EQ(font.is_subset, c.subset) << c.base_font;
    EXPECT_EQ(font.bold, c.bold) << c.base_font;
    EXPECT_EQ(font.italic, c.italic) << c.base_font;
  }
  EXPECT_EQ(load_pdf_font(t.doc, dict({{"BaseFont", name("Caf\xE9")}})).name, "Caf\uFFFD");
}

TEST(LoadPdfFont, DescriptorMetrics) {
  TestDocument t;
  const struct {
    std::optional<double> ascent, descent;
    double expected_ascent, expected_descent;
  } cases[] = {{2000, -800, 1.5, -0.6}, {200, -10, 0.9, -0.25}, {std::nullopt, std::nullopt, 0.9, -0.25},
               {718, -207, 0.718, -0.207}, {300, -50, 0.9, -0.25}};
  for (const auto& c : cases) {
    cos::Dictionary descriptor;
    if (c.ascent) descriptor.set("Ascent", real(*c.ascent));
    if (c.descent) descriptor.set("Descent", real(*c.descent));
    const LoadedFont font = load_pdf_font(t.doc, dict({{"FontDescriptor", obj(descriptor)}}));
    EXPECT_DOUBLE_EQ(font.ascent, c.expected_ascent);
    EXPECT_DOUBLE_EQ(font.descent, c.expected_descent);
  }
  const struct {
    cos::Dictionary descriptor;
    bool bold, italic;
  } styles[] = {
      {dict({{"Flags", cos::Object(0x40)}}), false, true},
      {dict({{"Flags", cos::Object(0x40000)}}), true, false},
      {dict({{"Flags", cos::Object(std::int64_t{0x40040} | (std::int64_t{1} << 33))}}), false, false},
      {dict({{"Flags", real(64.0)}}), false, true},
      {dict({{"FontWeight", cos::Object(600)}}), true, false},
      {dict({{"FontWeight", cos::Object(599)}}), false, false},
      {dict({{"ItalicAngle", real(-12)}}), false, true},
      {dict({{"ItalicAngle", real(0.1)}}), false, false},
  };
  for (const auto& s : styles) {
    const LoadedFont font = load_pdf_font(t.doc, dict({{"FontDescriptor", t.add(obj(s.descriptor))}}));
    EXPECT_EQ(font.bold, s.bold);
    EXPECT_EQ(font.italic, s.italic);
  }
}

TEST(LoadPdfFont, Type3MatrixAndBox) {
  TestDocument t;
  const cos::Dictionary base = dict({{"Subtype", name("Type3")}, {"FirstChar", cos::Object(65)},
                                     {"Widths", arr({cos::Object(500)})},
                                     {"FontMatrix", arr({real(0.01), cos::Object(0), cos::Object(0), real(0.01), cos::Object(0), cos::Object(0)})},
                                     {"FontBBox", arr({cos::Object(0), cos::Object(-20), cos::Object(100), cos::Object(80)})}});
  LoadedFont font = load_pdf_font(t.doc, base);
  EXPECT_DOUBLE_EQ(font.glyph_scale, 0.01);
  EXPECT_DOUBLE_EQ(font.ascent, 0.8);
  EXPECT_DOUBLE_EQ(font.descent, -0.2);
  EXPECT_DOUBLE_EQ(font.advance_width(65), 5.0);
  EXPECT_EQ(font.standard_font, no_standard_font);
  EXPECT_EQ(font.name, "");

  // A descriptor's Ascent replaces the box's; its missing Descent keeps the box's.
  cos::Dictionary with_descriptor = base;
  with_descriptor.set("FontDescriptor", obj(dict({{"Ascent", cos::Object(1200)}, {"FontName", name("Stamps")}})));
  font = load_pdf_font(t.doc, with_descriptor);
  EXPECT_DOUBLE_EQ(font.ascent, 1.2);
  EXPECT_DOUBLE_EQ(font.descent, -0.2);
  EXPECT_EQ(font.name, "Stamps");

  // A small box gives at least 0.5 and -0.1; a matrix that is not six numbers is ignored.
  cos::Dictionary small = base;
  small.set("FontBBox", arr({cos::Object(0), cos::Object(0), cos::Object(10), cos::Object(10)}));
  font = load_pdf_font(t.doc, small);
  EXPECT_DOUBLE_EQ(font.ascent, 0.5);
  EXPECT_DOUBLE_EQ(font.descent, -0.1);
  cos::Dictionary odd = base;
  odd.set("FontMatrix", arr({real(0.01)}));
  font = load_pdf_font(t.doc, odd);
  EXPECT_DOUBLE_EQ(font.glyph_scale, 0.001);
  EXPECT_DOUBLE_EQ(font.ascent, 0.9);
}

TEST(LoadPdfFont, Type0IdentityWithoutToUnicode) {
  TestDocument t;
  const LoadedFont font = load_pdf_font(
      t.doc, dict({{"Subtype", name("Type0")}, {"Encoding", name("Identity-H")},
                   {"DescendantFonts", arr({t.add(obj(dict({{"Subtype", name("CIDFontType2")}})))})}}));
  EXPECT_TRUE(font.is_cid);
  EXPECT_EQ(font.codespace.kind, CodeSpace::Kind::TwoByte);
  EXPECT_EQ(font.code_length, 2u);
  EXPECT_DOUBLE_EQ(font.default_width, 1000);
  EXPECT_FALSE(font.has_default_width);
  EXPECT_DOUBLE_EQ(font.ascent, 0.9);
  EXPECT_TRUE(font.unicode.encoding_text.empty());
  EXPECT_TRUE(font.char_codes.empty());
  EXPECT_EQ(font.glyph_ids(std::string_view("\x00\x41\x00", 3)), (std::vector<GlyphCode>{{0x41, 2}, {0, 1}}));
  EXPECT_DOUBLE_EQ(font.advance_width(0x41), 1.0);
  EXPECT_EQ(font.record_used_chars("A"), std::nullopt);
}

TEST(LoadPdfFont, Type0IdentityToUnicode) {
  TestDocument t;
  const LoadedFont font = load_pdf_font(
      t.doc, dict({{"Subtype", name("Type0")}, {"BaseFont", name("NotoSansCJK")}, {"Encoding", name("Identity-H")},
                   {"ToUnicode", name("Identity-H")},
                   {"DescendantFonts", arr({obj(dict({{"DW", cos::Object(900)}}))})}}));
  EXPECT_EQ(text_of(font, 0x4E2D), "\u4E2D");
  EXPECT_EQ(text_of(font, 0x41), "A");
  EXPECT_EQ(text_of(font, 0xD800), "<none>");
  EXPECT_TRUE(font.has_default_width);
  EXPECT_DOUBLE_EQ(font.advance_width(0x4E2D), 0.9);
  EXPECT_EQ(font.record_used_chars("A\u4E2D"), std::string("\x00\x41\x4E\x2D", 4));
  // The Name only counts for Type0 fonts.
  const LoadedFont simple = load_pdf_font(t.doc, dict({{"ToUnicode", name("Identity-H")}}));
  EXPECT_TRUE(simple.unicode.ranges.empty());
}

TEST(LoadPdfFont, WidthArray) {
  TestDocument t;
  auto load_w = [&](cos::Object w) {
    return load_pdf_font(t.doc, dict({{"Subtype", name("Type0")},
                                      {"DescendantFonts", arr({obj(dict({{"W", std::move(w)}}))})}}));
  };
  LoadedFont font = load_w(arr({cos::Object(1), arr({cos::Object(500), cos::Object(600)}), cos::Object(10),
                                cos::Object(20), cos::Object(700)}));
  EXPECT_DOUBLE_EQ(font.advance_width(1), 0.5);
  EXPECT_DOUBLE_EQ(font.advance_width(2), 0.6);
  EXPECT_DOUBLE_EQ(font.advance_width(3), 1.0);
  EXPECT_DOUBLE_EQ(font.advance_width(10), 0.7);
  EXPECT_DOUBLE_EQ(font.advance_width(20), 0.7);
  EXPECT_DOUBLE_EQ(font.advance_width(21), 1.0);

  // A non-number where a first CID belongs stops the reading.
  font = load_w(arr({cos::Object(1), arr({cos::Object(500)}), name("X"), cos::Object(5), cos::Object(6), cos::Object(700)}));
  EXPECT_EQ(font.w_singles.size(), 1u);
  EXPECT_TRUE(font.w_ranges.empty());

  // Non-numbers in a run keep their position; a later single replaces an earlier one; earliest triple wins.
  font = load_w(arr({cos::Object(1), arr({cos::Object(500), name("x"), cos::Object(700)}), cos::Object(1),
                     arr({cos::Object(400)}), cos::Object(5), cos::Object(9), cos::Object(100), cos::Object(8),
                     cos::Object(12), cos::Object(200), real(-3.5), real(0.7), cos::Object(300)}));
  EXPECT_DOUBLE_EQ(font.advance_width(1), 0.4);
  EXPECT_FALSE(font.w_singles.contains(2));
  EXPECT_DOUBLE_EQ(font.advance_width(3), 0.7);
  EXPECT_DOUBLE_EQ(font.advance_width(8), 0.1);
  EXPECT_DOUBLE_EQ(font.advance_width(11), 0.2);
  EXPECT_EQ(font.w_ranges.back(), (WidthRange{0, 0, 300}));  // clamped and truncated
  // A run at the top of the CID range stops there.
  font = load_w(arr({real(4294967295.0), arr({cos::Object(1), cos::Object(2)})}));
  EXPECT_EQ(font.w_singles.size(), 1u);
  EXPECT_DOUBLE_EQ(font.w_singles.at(4294967295u), 1);
  // A trailing first CID or an incomplete triple adds nothing.
  EXPECT_TRUE(load_w(arr({cos::Object(1), cos::Object(2)})).w_ranges.empty());
  EXPECT_TRUE(load_w(cos::Object(5)).w_ranges.empty());
}

TEST(LoadPdfFont, WidthTriplesAreCapped) {
  TestDocument t;
  cos::Array w;
  w.reserve(3 * (max_width_ranges + 5));
  for (std::size_t i = 0; i < max_width_ranges + 5; ++i) {
    w.emplace_back(static_cast<std::int64_t>(i));
    w.emplace_back(static_cast<std::int64_t>(i));
    w.emplace_back(static_cast<std::int64_t>(i % 1000));
  }
  cos::Dictionary descendant;
  descendant.set("W", cos::Object(std::move(w)));
  cos::Array descendants;
  descendants.emplace_back(std::move(descendant));
  cos::Dictionary type0;
  type0.set("Subtype", name("Type0"));
  type0.set("DescendantFonts", cos::Object(std::move(descendants)));
  const LoadedFont font = load_pdf_font(t.doc, type0);
  EXPECT_EQ(font.w_ranges.size(), max_width_ranges);
  EXPECT_DOUBLE_EQ(font.advance_width(max_width_ranges - 1), ((max_width_ranges - 1) % 1000) / 1000.0);
  EXPECT_DOUBLE_EQ(font.advance_width(max_width_ranges), 1.0);
}

TEST(LoadPdfFont, EmbeddedEncodingCmap) {
  TestDocument t;
  const std::string cmap =
      "begincmap 2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange\n"
      "2 begincidrange <20> <7E> 1 <8140> <817E> 633 endcidrange 1 begincidchar <8181> 700 endcidchar endcmap";
  const std::string to_unicode =
      "beginbfchar <41> <0041> <8140> <3000> <8181> <00410042> <42> <0041> endbfchar";
  const LoadedFont font = load_pdf_font(
      t.doc, dict({{"Subtype", name("Type0")}, {"Encoding", t.add(flate(cmap))}, {"ToUnicode", t.add(stream(to_unicode))},
                   {"DescendantFonts", arr({obj(dict({{"W", arr({cos::Object(34), arr({cos::Object(250)})})}}))})}}));
  EXPECT_EQ(font.codespace.kind, CodeSpace::Kind::Ranges);
  EXPECT_EQ(font.code_length, 2u);
  EXPECT_EQ(font.glyph_ids("\x41\x81\x40"), (std::vector<GlyphCode>{{0x41, 1}, {0x8140, 2}}));
  EXPECT_EQ(font.glyph_ids("\x81"), (std::vector<GlyphCode>{{0x81, 1}}));
  EXPECT_EQ(font.glyph_ids("\xA0\xA0"), (std::vector<GlyphCode>{{0xA0, 1}, {0xA0, 1}}));
  EXPECT_DOUBLE_EQ(font.advance_width(0x41), 0.25);  // CID 34
  EXPECT_DOUBLE_EQ(font.advance_width(0x8140), 1.0);
  // 0x42 and 0x41 both read "A": the smaller code wins; 0x8181 reads two characters.
  EXPECT_EQ(font.char_codes.at(U'A'), 0x41u);
  EXPECT_EQ(font.char_codes.at(U'\u3000'), 0x8140u);
  EXPECT_EQ(font.record_used_chars("A\u3000"), std::string("\x00\x41\x81\x40", 4));
  // A code outside the CID ranges measures as CID 0 and cannot be written.
  EXPECT_DOUBLE_EQ(font.advance_width(0x10), 1.0);
  EXPECT_FALSE(font.can_encode(0x10, U'A'));
}

TEST(LoadPdfFont, SubsetTrueTypeRefusesEmptyGlyphs) {
  TestDocument t;
  TestTrueType program;
  program.glyphs.assign(8, TestGlyph{});
  program.glyphs[2].outline = false;
  const auto bytes = build_truetype(program);
  const std::string to_unicode = "beginbfrange <0001> <0007> <0041> endbfrange";
  const LoadedFont font = load_pdf_font(
      t.doc,
      dict({{"Subtype", name("Type0")}, {"BaseFont", name("ABCDEF+Test")}, {"Encoding", name("Identity-H")},
            {"ToUnicode", t.add(stream(to_unicode))},
            {"DescendantFonts", arr({t.add(obj(dict({{"FontDescriptor", obj(dict({{"FontFile2", t.add(stream(bytes))}}))}})))})}}));
  ASSERT_TRUE(font.is_subset);
  ASSERT_FALSE(font.glyph_present.empty());
  EXPECT_TRUE(font.can_encode(1, U'A'));
  EXPECT_FALSE(font.can_encode(2, U'B'));  // its glyph has no outline
  EXPECT_FALSE(font.can_encode(8, U'H'));  // beyond the program
  EXPECT_EQ(font.record_used_chars("AC"), std::string("\x00\x01\x00\x03", 4));
  EXPECT_EQ(font.record_used_chars("AB"), std::nullopt);
}

TEST(LoadPdfFont, WidthsFromAnEmbeddedProgram) {
  TestDocument t;
  TestTrueType program;
  program.units_per_em = 2000;
  program.glyphs = {{false, 1000}, {true, 1300}};
  program.unicode_cmap = {{0x41, 1}};
  const auto bytes = build_truetype(program);
  const LoadedFont font = load_pdf_font(
      t.doc, dict({{"Subtype", name("TrueType")}, {"BaseFont", name("Arial")}, {"Widths", arr({})},
                   {"FontDescriptor", obj(dict({{"FontFile2", t.add(stream(bytes))}}))}}));
  EXPECT_EQ(font.widths.size(), 256u);
  EXPECT_EQ(font.first_char, 0u);
  EXPECT_DOUBLE_EQ(font.advance_width(0x41), 0.65);
  EXPECT_DOUBLE_EQ(font.advance_width(0x42), 0.5);
}

TEST(LoadPdfFont, LegacyIndicFonts) {
  TestDocument t;
  const std::string devanagari = "beginbfchar <41> <0915> endbfchar";
  const std::string latin = "beginbfchar <41> <0041> endbfchar";
  const std::string devanagari_range = "beginbfrange <41> <45> <0915> endbfrange";
  const struct {
    const char* name;
    const std::string* cmap;
    bool legacy;
  } cases[] = {{"KrutiDev010", &devanagari, true},  {"KrutiDev010", &latin, false},
               {"ABCDEF+DevLys010", &devanagari_range, true}, {"Arial", &devanagari, false},
               {"DV-TTYogesh", &devanagari, true},  {"xDV-TTYogesh", &devanagari, false},
               {"abcdef+Chanakya", &devanagari, true}};
  for (const auto& c : cases) {
    const LoadedFont font = load_pdf_font(t.doc, dict({{"BaseFont", name(c.name)}, {"ToUnicode", t.add(stream(*c.cmap))}}));
    EXPECT_EQ(font.legacy_indic, c.legacy) << c.name;
  }
}

TEST(LoadPdfFont, CmapStreamsThatDoNotDecodeAreIgnored) {
  TestDocument t;
  const std::string cmap = "beginbfchar <41> <0062> endbfchar" + std::string(1 << 20, ' ');
  const cos::Dictionary font = dict({{"ToUnicode", t.add(flate(cmap))}});
  EXPECT_EQ(text_of(load_pdf_font(t.doc, font), 0x41), "b");
  t.doc.decode_limit = 1000;
  EXPECT_EQ(text_of(load_pdf_font(t.doc, font), 0x41), "A");
}

TEST(LoadPdfFont, HostileToUnicodeStaysBounded) {
  TestDocument t;
  std::string cmap = "beginbfchar\n";
  for (std::uint32_t code = 0; code < 2'000'000; ++code) cmap += fmt::format("<{:06X}> <0041>\n", code);
  cmap += "endbfchar\n";
  const LoadedFont font = load_pdf_font(t.doc, dict({{"Subtype", name("Type0")}, {"ToUnicode", t.add(flate(cmap))}}));
  EXPECT_EQ(font.unicode.singles.size(), to_unicode_work_budget);
  EXPECT_EQ(font.char_codes.at(U'A'), 1u);  // code 0 is CID 0, which nothing shows

  const LoadedFont full = load_pdf_font(
      t.doc, dict({{"ToUnicode", t.add(stream("beginbfrange <0000> <FFFFFFFF> <0041> endbfrange"))}}));
  EXPECT_TRUE(full.unicode.ranges.empty());
  EXPECT_TRUE(full.unicode.dense_ranges.empty());
}

TEST(ObjectReaders, ResolveDictionaryAndNumberArray) {
  TestDocument t;
  const auto d = t.add(obj(dict({{"A", cos::Object(1)}})));
  const auto s = t.add(stream("x", dict({{"B", cos::Object(2)}})));
  EXPECT_TRUE(resolve_dictionary(t.doc, &d)->contains_key("A"));
  EXPECT_TRUE(resolve_dictionary(t.doc, &s)->contains_key("B"));
  const cos::Object missing = cos::Object::reference(999);
  EXPECT_FALSE(resolve_dictionary(t.doc, &missing));
  EXPECT_FALSE(resolve_dictionary(t.doc, nullptr));
  const cos::Object number(3);
  EXPECT_FALSE(resolve_dictionary(t.doc, &number));

  const auto a = t.add(arr({cos::Object(1), real(2.5), name("x"), t.add(cos::Object(4))}));
  EXPECT_EQ(number_array(t.doc, &a), (std::vector<double>{1, 2.5, 0, 4}));
  EXPECT_TRUE(number_array(t.doc, &number).empty());
  EXPECT_TRUE(number_array(t.doc, nullptr).empty());
}

}  // namespace
}  // namespace quill::fonts
