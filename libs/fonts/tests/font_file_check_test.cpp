#include "fonts/font_file_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "test_objects.hpp"

#include "fonts/builtin_faces.hpp"
#include "fonts/font_coverage.hpp"
#include "fonts/font_names.hpp"
#include "fonts/glyph_outline.hpp"
#include "fonts/text_row_shaping.hpp"
#include "fonts/type0_writer.hpp"
#include "sfnt_edit.hpp"
#include "test_truetype.hpp"

using namespace quill;
using namespace quill::fonts::test_support;

namespace {

constexpr const char* kTooLarge = "the selected font exceeds 16 MiB";
constexpr const char* kNotSingle = "select a standalone TrueType/OpenType font (not a font collection)";
constexpr const char* kVariable = "select a static instance of this variable font before embedding";
constexpr const char* kNoOutlines = "the selected font has no usable TrueType/CFF outlines and metrics";
constexpr const char* kRestricted = "this font's embedding permissions prohibit editable outline embedding";
constexpr const char* kNoMapping = "the selected font has no Unicode mapping or valid units per em";
constexpr const char* kTooMany = "the selected font has too many Unicode mappings for one PDF font";
constexpr const char* kOutside = "the selected font maps Unicode to a glyph outside its program";

ByteVec base_font() {
  TestTrueType font;
  font.glyphs = {{false, 500}, {true, 600}, {true, 700}};
  font.unicode_cmap = {{'a', 1}, {'b', 2}};
  return build_truetype(font);
}

ByteVec edited(void (*edit)(SfntTables&)) {
  SfntTables t = SfntTables::read(base_font());
  edit(t);
  return t.write();
}

std::string verdict(const ByteVec& font) {
  auto r = fonts::check_font_file(font);
  return r ? "ok" : r.error();
}

ByteVec with_glyph_count(ByteVec maxp, std::uint32_t count) {
  write16(maxp, 4, count);
  return maxp;
}

TEST(FontFileCheck, RefusalsInOrder) {
  ByteVec ttcf = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0};
  const ByteVec base = base_font();
  const ByteVec eleven(base.begin(), base.begin() + 11);
  struct Case {
    const char* label;
    ByteVec font;
    const char* message;
  };
  const Case cases[] = {
      {"valid", base_font(), "ok"},
      {"collection", ttcf, kNotSingle},
      {"11 bytes", eleven, kNotSingle},
      {"wOFF", edited([](SfntTables& t) { t.version = 0x774F4646; }), kNotSingle},
      {"fvar with glyf", edited([](SfntTables& t) { t.tables["fvar"] = ByteVec(16, 0); }), kVariable},
      {"fvar of 15 bytes", edited([](SfntTables& t) { t.tables["fvar"] = ByteVec(15, 0); }), "ok"},
      {"CFF2 only", edited([](SfntTables& t) {
         t.tables.erase("glyf");
         t.tables["CFF2"] = ByteVec{2, 0, 5, 0, 0};
       }), kNoOutlines},
      {"unreadable CFF", edited([](SfntTables& t) {
         t.tables.erase("glyf");
         t.tables["CFF "] = ByteVec{1, 0, 4, 1, 0, 1, 1, 1, 9};
       }), kNoOutlines},
      {"short head", edited([](SfntTables& t) { t.tables["head"].resize(53); }), kNoOutlines},
      {"short hhea", edited([](SfntTables& t) { t.tables["hhea"].resize(35); }), kNoOutlines},
      {"no hmtx", edited([](SfntTables& t) { t.tables.erase("hmtx"); }), kNoOutlines},
      {"fsType 0", edited([](SfntTables& t) { t.tables["OS/2"] = os2_table(0x0000); }), "ok"},
      {"fsType 8", edited([](SfntTables& t) { t.tables["OS/2"] = os2_table(0x0008); }), "ok"},
      {"fsType 0x100", edited([](SfntTables& t) { t.tables["OS/2"] = os2_table(0x0100); }), "ok"},
      {"fsType 2", edited([](SfntTables& t) { t.tables["OS/2"] = os2_table(0x0002); }), kRestricted},
      {"fsType 4", edited([](SfntTables& t) { t.tables["OS/2"] = os2_table(0x0004); }), kRestricted},
      {"fsType 0x200", edited([](SfntTables& t) { t.tables["OS/2"] = os2_table(0x0208); }), kRestricted},
      {"fsType 4, OS/2 of 77 bytes", edited([](SfntTables& t) { t.tables["OS/2"] = os2_table(0x0004, 77); }), "ok"},
      {"units per em 0", edited([](SfntTables& t) { write16(t.tables["head"], 18, 0); }), kNoMapping},
      {"no cmap", edited([](SfntTables& t) { t.tables.erase("cmap"); }), kNoMapping},
      {"only glyph 0", edited([](SfntTables& t) { t.tables["cmap"] = format12_cmap(0x41, 1, 0); }), kNoMapping},
      {"glyph outside", edited([](SfntTables& t) { t.tables["cmap"] = format12_cmap(0x41, 3, 1); }), kOutside},
      {"65,534 mappings", edited([](SfntTables& t) {
         t.tables["maxp"] = with_glyph_count(t.tables["maxp"], 65535);
         t.tables["cmap"] = format12_cmap(0x10000, 65534, 1);
       }), "ok"},
      {"65,535 mappings", edited([](SfntTables& t) {
         t.tables["maxp"] = with_glyph_count(t.tables["maxp"], 65535);
         t.tables["cmap"] = format12_cmap(0x10000, 65535, 1);
       }), kTooMany},
      {"many-to-one group over all of Unicode", edited([](SfntTables& t) {
         t.tables["cmap"] = format12_cmap(0, 0x110000, 1, 13);
       }), kTooMany},
      {"directory past the end", ByteVec{0, 1, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0}, kNoOutlines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(verdict(c.font), c.message);
  }
}

TEST(FontFileCheck, SixteenMiBIsTheLimit) {
  ByteVec font = base_font();
  font.resize(16777216, 0);
  EXPECT_EQ(verdict(font), "ok");
  font.push_back(0);
  EXPECT_EQ(verdict(font), kTooLarge);
}

ByteVec read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FontFileCheck, InstalledFonts) {
  const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::filesystem::path inter = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
  const std::filesystem::path nimbus = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
  if (std::filesystem::exists(dejavu)) {
    EXPECT_EQ(verdict(read_file(dejavu)), "ok");
  }
  if (std::filesystem::exists(inter)) {
    EXPECT_EQ(verdict(read_file(inter)), "ok");  // CFF outlines
  }
  if (std::filesystem::exists(nimbus)) {
    EXPECT_EQ(verdict(read_file(nimbus)), kRestricted);  // fsType 0x0004
  }
  for (const auto& face : fonts::builtin_fonts()) {
    SCOPED_TRACE(std::string(face.family));
    EXPECT_TRUE(fonts::check_font_file(face.bytes));
  }
}

// Damaged files: every entry point that reads a font file gives a verdict or
// an error, never reads past the data (the sanitizers watch this).
TEST(FontFileCheck, DamagedFilesNeverCrash) {
  TestTrueType base;
  base.glyphs = {{false, 500}, {true, 600}, {true, 700}};
  base.unicode_cmap = {{'a', 1}, {'b', 2}, {0x0627, 2}};
  SfntTables tables = SfntTables::read(build_truetype(base));
  tables.tables["OS/2"] = os2_table(0);
  tables.tables["CFF "] = ByteVec{1, 0, 4, 1, 0, 1, 1, 1, 0x41, 0, 1, 1, 1, 0x20, 0, 0, 0, 0};
  const ByteVec original = tables.write();
  std::mt19937 random(12345);
  for (int round = 0; round < 400; ++round) {
    ByteVec font = original;
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) font[random() % font.size()] = static_cast<std::uint8_t>(random());
    if (round % 10 == 0) font.resize(random() % font.size());
    (void)fonts::check_font_file(font);
    (void)fonts::font_embedding_policy(font);
    (void)fonts::font_file_covers_text(font, "ab\u0627");
    (void)fonts::shape_text_row(font, "ab \u0627");
    (void)fonts::outline_char(font, U'a');
    TestDocument doc;
    cos::Dictionary resources;
    (void)fonts::embed_font_file(doc.doc, resources, font, "Damaged");
  }
}

}  // namespace
