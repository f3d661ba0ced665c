#include "fonts/embedded_program.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "programs/sfnt.hpp"
#include "sfnt_edit.hpp"
#include "test_objects.hpp"
#include "test_truetype.hpp"

using namespace quill;
using namespace quill::fonts::test_support;

namespace {

// A cmap holding one (1,0) format-0 subtable: code -> glyph.
ByteVec mac_cmap(const std::map<std::uint8_t, std::uint8_t>& codes) {
  ByteVec out;
  be16(out, 0);
  be16(out, 1);
  be16(out, 1);
  be16(out, 0);
  be32(out, 12);
  be16(out, 0);
  be16(out, 262);
  be16(out, 0);
  for (int c = 0; c < 256; ++c) out.push_back(codes.contains(c) ? codes.at(c) : 0);
  return out;
}

ByteVec mac_only_font(const std::map<std::uint8_t, std::uint8_t>& codes) {
  TestTrueType font;
  font.glyphs = {{false, 500}, {true, 600}, {true, 700}, {true, 800}};
  font.unicode_cmap = {{'a', 1}};
  SfntTables t = SfntTables::read(build_truetype(font));
  t.tables["cmap"] = mac_cmap(codes);
  return t.write();
}

std::string to_unicode_text(const std::string& entries) {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
         "endcodespacerange " +
         entries + " endcmap CMapName currentdict /CMap defineresource pop end end";
}

// A simple TrueType font over the program, with a ToUnicode stream.
cos::Dictionary simple_font(TestDocument& t, const ByteVec& program, const std::string& to_unicode,
                            const char* file_key = "FontFile2") {
  const cos::Object file = t.add(quill::fonts::test_support::flate(std::string(program.begin(), program.end())));
  const cos::Object descriptor = t.add(obj(dict({{"Type", name("FontDescriptor")}, {file_key, file}})));
  cos::Dictionary font = dict({{"Type", name("Font")}, {"Subtype", name("TrueType")}, {"BaseFont", name("Test")},
                               {"FontDescriptor", descriptor}});
  if (!to_unicode.empty()) font.set("ToUnicode", t.add(stream(to_unicode_text(to_unicode))));
  return font;
}

std::map<std::uint32_t, std::uint32_t> unicode_mappings(const std::vector<std::uint8_t>& program) {
  std::map<std::uint32_t, std::uint32_t> out;
  auto font = fonts::sfnt::Font::open(program);
  if (!font) return out;
  auto map = font->unicode_map();
  if (!map) return out;
  map->for_each([&](std::uint32_t c, std::uint32_t g) {
    out[c] = g;
    return true;
  });
  return out;
}

TEST(EmbeddedProgram, UnicodeProgramsComeBackUnchanged) {
  TestTrueType font;
  font.glyphs = {{false, 500}, {true, 600}};
  font.unicode_cmap = {{'a', 1}};
  const ByteVec unicode = build_truetype(font);
  font.unicode_cmap.clear();
  font.symbol_cmap = {{0xF041, 1}};
  const ByteVec symbol = build_truetype(font);
  for (const ByteVec* program : {&unicode, &symbol}) {
    TestDocument t;
    EXPECT_EQ(fonts::embedded_font_program(t.doc, simple_font(t, *program, "")), *program);
  }
}

TEST(EmbeddedProgram, MacintoshMapGetsAUnicodeMapFromToUnicode) {
  // Codes 0x41 and 0x42 show glyphs 1 and 2; 0x43 has the same text as 0x41
  // (the lower code wins); 0x44 is a ligature and is skipped.
  const ByteVec program = mac_only_font({{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x44, 3}});
  TestDocument t;
  const cos::Dictionary font =
      simple_font(t, program, "4 beginbfchar <41> <0041> <42> <0042> <43> <0041> <44> <00660069> endbfchar");
  auto rebuilt = fonts::embedded_font_program(t.doc, font);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(unicode_mappings(*rebuilt), (std::map<std::uint32_t, std::uint32_t>{{'A', 1}, {'B', 2}}));
  EXPECT_EQ(fonts::sfnt::checksum(*rebuilt), 0xB1B0AFBAu);
  // The old bytes stay in place, padded, and the new table follows.
  EXPECT_EQ(rebuilt->size(), (program.size() + 3) / 4 * 4 + 28 + 2 * 12);
  auto reparsed = fonts::sfnt::Font::open(*rebuilt).value();
  const auto* record = reparsed.record(fonts::sfnt::make_tag("cmap"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->checksum, fonts::sfnt::checksum(*reparsed.table("cmap")));
}

TEST(EmbeddedProgram, WhatGivesNothing) {
  const ByteVec program = mac_only_font({{0x41, 1}});
  TestDocument t;
  // No text for any mapped code (code 1 has no encoding text either).
  EXPECT_FALSE(fonts::embedded_font_program(t.doc, simple_font(t, mac_only_font({{0x01, 1}}), "")));
  // Type 1 program only.
  EXPECT_FALSE(fonts::embedded_font_program(t.doc, simple_font(t, program, "1 beginbfchar <41> <0041> endbfchar",
                                                                "FontFile")));
  // Bare CFF in FontFile3.
  const ByteVec cff = {1, 0, 4, 1, 0, 1, 1, 1, 0x41, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(fonts::embedded_font_program(t.doc, simple_font(t, cff, "", "FontFile3")));
  // A Type0 font whose program lacks Unicode mappings: no map is rebuilt.
  const cos::Dictionary simple = simple_font(t, program, "1 beginbfchar <41> <0041> endbfchar");
  cos::Dictionary cid = simple.clone();
  cid.set("Subtype", name("CIDFontType2"));
  const cos::Dictionary type0 = dict({{"Type", name("Font")}, {"Subtype", name("Type0")},
                                      {"Encoding", name("Identity-H")},
                                      {"DescendantFonts", arr({t.add(obj(cid))})},
                                      {"ToUnicode", *simple.get("ToUnicode")}});
  EXPECT_FALSE(fonts::embedded_font_program(t.doc, type0));
  // A table directory running past the data.
  ByteVec broken = program;
  broken.resize(20);
  EXPECT_FALSE(fonts::embedded_font_program(t.doc, simple_font(t, broken, "1 beginbfchar <41> <0041> endbfchar")));
}

TEST(EmbeddedProgram, UnusableFontFile2FallsThroughToFontFile3) {
  TestTrueType font;
  font.glyphs = {{false, 500}, {true, 600}};
  font.unicode_cmap = {{'a', 1}};
  const ByteVec good = build_truetype(font);
  TestDocument t;
  const cos::Object bad = t.add(stream("not a font"));
  const cos::Object file3 = t.add(stream(std::string(good.begin(), good.end())));
  const cos::Object descriptor = t.add(obj(dict({{"FontFile2", bad}, {"FontFile3", file3}})));
  const cos::Dictionary f = dict({{"Subtype", name("TrueType")}, {"FontDescriptor", descriptor}});
  EXPECT_EQ(fonts::embedded_font_program(t.doc, f), good);
}

// DejaVu Sans cut down to its Macintosh cmap, with a ToUnicode for ASCII:
// fontconfig reads the rebuilt file's charset.
TEST(EmbeddedProgram, RebuiltDejaVuReadsBackInFontconfig) {
  const std::filesystem::path path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(path) || std::system("command -v fc-query >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "DejaVuSans.ttf or fc-query is missing";
  }
  std::ifstream in(path, std::ios::binary);
  const ByteVec dejavu{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto font = fonts::sfnt::Font::open(dejavu).value();
  std::map<std::uint8_t, std::uint8_t> codes;
  for (const auto& sub : font.cmap_subtables()) {
    if (sub.platform != 1 || sub.encoding != 0) continue;
    fonts::sfnt::CharMap map(sub);
    for (int c = 0x20; c <= 0x7E; ++c) codes[c] = static_cast<std::uint8_t>(map.lookup(c));
  }
  ASSERT_FALSE(codes.empty());
  SfntTables t = SfntTables::read(dejavu);
  t.tables["cmap"] = mac_cmap(codes);
  const ByteVec reduced = t.write();

  TestDocument doc;
  auto rebuilt = fonts::embedded_font_program(
      doc.doc, simple_font(doc, reduced, "1 beginbfrange <20> <7E> <0020> endbfrange"));
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(fonts::sfnt::checksum(*rebuilt), 0xB1B0AFBAu);

  const auto file = std::filesystem::temp_directory_path() / fmt::format("rebuilt-{}.ttf", std::random_device{}());
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(rebuilt->data()), static_cast<std::streamsize>(rebuilt->size()));
  }
  std::string output;
  FILE* pipe = popen(fmt::format("fc-query --format='%{{charset}}' '{}'", file.string()).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  std::filesystem::remove(file);
  EXPECT_EQ(output, "20-7e") << output;
}

}  // namespace
