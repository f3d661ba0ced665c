#include "fonts/type0_writer.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <cos/writer.hpp>

#include "fonts/loaded_font.hpp"

#include "fonts/builtin_faces.hpp"
#include "sfnt_edit.hpp"
#include "test_objects.hpp"
#include "test_truetype.hpp"

using namespace quill;
using namespace quill::fonts::test_support;

namespace {

// Glyphs 0-3 with advances 500, 600, 700, 800 in a 2000-unit em.
ByteVec small_font() {
  TestTrueType font;
  font.units_per_em = 2000;
  font.glyphs = {{false, 500}, {true, 600}, {true, 700}, {true, 800}};
  font.unicode_cmap = {{'a', 1}, {'b', 2}, {'c', 3}, {'d', 1}};
  return build_truetype(font);
}

ByteVec read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string decoded(const cos::Document& doc, const cos::Object& ref) {
  auto object = doc.resolve(ref);
  auto bytes = object->as_stream()->decode_lenient(1 << 26).value();
  return std::string(bytes.begin(), bytes.end());
}

std::string written(const cos::Object& object) {
  std::string out;
  object.write(out);
  return out;
}

constexpr std::string_view kHeader =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CMapName /BFUnicode def\n/CMapType 2 def\n"
    "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
constexpr std::string_view kTrailer = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

TEST(Type0Writer, TrueTypeObjectsInOrder) {
  TestDocument t;
  cos::Dictionary resources;
  const std::vector<std::uint32_t> before = t.doc.object_numbers();
  const std::vector<fonts::ShapedGlyph> glyphs = {{"fi", 1}, {"", 2}, {"\U0001F600", 3}, {"x", 1}};
  auto key = fonts::write_type0_font(t.doc, resources, small_font(), "Test Sans!", glyphs);
  ASSERT_TRUE(key) << key.error();
  EXPECT_EQ(*key, "BFFull0");

  auto numbers = t.doc.object_numbers();
  ASSERT_EQ(numbers.size(), before.size() + 6);  // file, descriptor, map, CIDFont, ToUnicode, Type0
  const std::uint32_t first = numbers[before.size()];
  auto object = [&](int i) { return t.doc.get_object(first + i); };

  const auto& file = *object(0)->as_stream();
  const ByteVec font_bytes = small_font();
  EXPECT_EQ(written(cos::Object(file.dict)),
            "<</Length1 " + std::to_string(font_bytes.size()) + "/BFFullFont true/Filter /FlateDecode>>");
  EXPECT_EQ(decoded(t.doc, cos::Object::reference(first)), std::string(font_bytes.begin(), font_bytes.end()));

  EXPECT_EQ(written(*object(1)),
            fmt::format("<</Type /FontDescriptor/FontName /TestSans/FontFamily (Test Sans!)/Flags 4/ItalicAngle 0"
                        "/Ascent 400/Descent -100/CapHeight 400/StemV 80/FontBBox [0 0 50 50]/FontFile2 {} 0 R>>",
                        first));
  EXPECT_EQ(decoded(t.doc, cos::Object::reference(first + 2)), std::string("\0\0\0\1\0\2\0\3\0\1", 10));
  EXPECT_EQ(written(*object(3)),
            fmt::format("<</Type /Font/Subtype /CIDFontType2/BaseFont /TestSans/CIDSystemInfo <</Registry (Adobe)"
                        "/Ordering (Identity)/Supplement 0>>/FontDescriptor {} 0 R/CIDToGIDMap {} 0 R"
                        "/W [1 [300 350 400 300]]>>",
                        first + 1, first + 2));
  EXPECT_EQ(decoded(t.doc, cos::Object::reference(first + 4)),
            std::string(kHeader) +
                "4 beginbfchar\n<0001> <00660069>\n<0002> <>\n<0003> <D83DDE00>\n<0004> <0078>\nendbfchar\n" +
                std::string(kTrailer));
  EXPECT_TRUE(object(4)->as_stream()->dict.empty());
  EXPECT_EQ(written(*object(5)),
            fmt::format("<</Type /Font/Subtype /Type0/BaseFont /TestSans/Encoding /Identity-H/DescendantFonts [{} 0 R]"
                        "/ToUnicode {} 0 R>>",
                        first + 3, first + 4));
  EXPECT_EQ(written(*resources.get("BFFull0")), fmt::format("{} 0 R", first + 5));
  EXPECT_EQ(t.doc.version, "1.7");
}

TEST(Type0Writer, EmptyListAndBlocksOfAHundred) {
  TestDocument t;
  cos::Dictionary resources;
  ASSERT_TRUE(fonts::write_type0_font(t.doc, resources, small_font(), "Empty", {}));
  auto type0 = t.doc.get_dictionary(*resources.get("BFFull0")).value();
  EXPECT_EQ(decoded(t.doc, *type0.get("ToUnicode")), std::string(kHeader) + std::string(kTrailer));
  auto cid = t.doc.get_dictionary(type0.get("DescendantFonts")->as_array()->front()).value();
  EXPECT_EQ(decoded(t.doc, *cid.get("CIDToGIDMap")), std::string(2, '\0'));
  EXPECT_EQ(written(*cid.get("W")), "[1 []]");

  std::vector<fonts::ShapedGlyph> many(101, fonts::ShapedGlyph{"a", 1});
  ASSERT_TRUE(fonts::write_type0_font(t.doc, resources, small_font(), "Many", many));
  type0 = t.doc.get_dictionary(*resources.get("BFFull1")).value();
  const std::string text = decoded(t.doc, *type0.get("ToUnicode"));
  EXPECT_NE(text.find("\n100 beginbfchar\n<0001> <0061>\n"), std::string::npos);
  EXPECT_NE(text.find("<0064> <0061>\nendbfchar\n1 beginbfchar\n<0065> <0061>\nendbfchar\nendcmap\n"),
            std::string::npos);
}

TEST(Type0Writer, RefusalsLeaveTheDocumentUnchanged) {
  ByteVec wide = [] {
    TestTrueType font;
    font.units_per_em = 16;
    font.glyphs = {{false, 0}, {true, 256}, {true, 257}};
    font.unicode_cmap = {{'a', 1}, {'b', 2}};
    return build_truetype(font);
  }();
  const ByteVec ttcf = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* label;
    ByteVec font;
    std::string family;
    std::vector<fonts::ShapedGlyph> glyphs;
    const char* message;
  };
  const Case cases[] = {
      {"collection", ttcf, "X", {}, "select a standalone TrueType/OpenType font (not a font collection)"},
      {"long text", small_font(), "X", {{std::string(4097, 'a'), 1}}, "shaped font mapping exceeds its budget"},
      {"65,535 entries", small_font(), "X", std::vector<fonts::ShapedGlyph>(65535, {"a", 1}),
       "shaped font mapping exceeds its budget"},
      {"glyph above 65,535", small_font(), "X", {{"a", 1}, {"b", 65536}}, "font glyph limit"},
      {"glyph 0", small_font(), "X", {{"a", 0}}, "font contains an unavailable shaped glyph"},
      {"glyph past the font", small_font(), "X", {{"a", 4}}, "font contains an unavailable shaped glyph"},
      {"16,000 passes, 16,062.5 does not", wide, "X", {{"a", 1}, {"b", 2}}, "font contains an invalid advance"},
      {"Japanese family", small_font(), "\u6E38\u30B4\u30B7\u30C3\u30AF", {}, "the font family name is invalid"},
      {"200 letters", small_font(), std::string(200, 'A'), {}, "the font family name is invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestDocument t;
    cos::Dictionary resources;
    resources.set("F1", cos::Object(1));
    const auto before = t.doc.object_numbers();
    auto key = fonts::write_type0_font(t.doc, resources, c.font, c.family, c.glyphs);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error(), c.message);
    EXPECT_EQ(t.doc.object_numbers(), before);
    EXPECT_EQ(resources.size(), 1u);
  }
  TestDocument t;
  cos::Dictionary resources;
  EXPECT_TRUE(fonts::write_type0_font(t.doc, resources, wide, "X", std::vector<fonts::ShapedGlyph>{{"a", 1}}));
}

TEST(Type0Writer, MissingAdvanceIsZero) {
  SfntTables t = SfntTables::read(small_font());
  t.tables["hmtx"].resize(8);  // glyphs 2 and 3 have no metrics
  write16(t.tables["hhea"], 34, 4);
  TestDocument doc;
  cos::Dictionary resources;
  ASSERT_TRUE(fonts::write_type0_font(doc.doc, resources, t.write(), "X",
                                      std::vector<fonts::ShapedGlyph>{{"a", 1}, {"b", 3}}));
  auto type0 = doc.doc.get_dictionary(*resources.get("BFFull0")).value();
  auto cid = doc.doc.get_dictionary(type0.get("DescendantFonts")->as_array()->front()).value();
  EXPECT_EQ(written(*cid.get("W")), "[1 [300 0]]");
}

TEST(Type0Writer, FirstFreeKey) {
  TestDocument t;
  cos::Dictionary resources;
  resources.set("BFFull1", cos::Object(1));
  resources.set("BFFull0", cos::Object(1));
  auto key = fonts::write_type0_font(t.doc, resources, small_font(), "X", {});
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, "BFFull2");
  EXPECT_EQ(resources.entries().back().key, "BFFull2");
}

TEST(Type0Writer, ReusesFontsAndFontFiles) {
  TestDocument t;
  cos::Dictionary resources;
  const std::vector<fonts::ShapedGlyph> list = {{"a", 1}, {"b", 2}};
  auto first = fonts::write_type0_font(t.doc, resources, small_font(), "Same", list);
  ASSERT_TRUE(first);
  const auto numbers = t.doc.object_numbers();
  auto again = fonts::write_type0_font(t.doc, resources, small_font(), "Same", list);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(t.doc.object_numbers(), numbers);
  EXPECT_EQ(resources.size(), 1u);

  // Another list: a second font, sharing the font file stream.
  auto other = fonts::write_type0_font(t.doc, resources, small_font(), "Same", std::vector<fonts::ShapedGlyph>{{"c", 3}});
  ASSERT_TRUE(other);
  EXPECT_EQ(*other, "BFFull1");
  EXPECT_EQ(t.doc.object_numbers().size(), numbers.size() + 5);
  auto file_of = [&](const std::string& key) {
    auto type0 = t.doc.get_dictionary(*resources.get(key)).value();
    auto cid = t.doc.get_dictionary(type0.get("DescendantFonts")->as_array()->front()).value();
    auto descriptor = t.doc.get_dictionary(*cid.get("FontDescriptor")).value();
    return written(*descriptor.get("FontFile2"));
  };
  EXPECT_EQ(file_of("BFFull0"), file_of("BFFull1"));

  // A new resource dictionary of the same document still finds the stream.
  cos::Dictionary page2;
  ASSERT_TRUE(fonts::write_type0_font(t.doc, page2, small_font(), "Same", list));
  auto type0 = t.doc.get_dictionary(*page2.get("BFFull0")).value();
  auto cid = t.doc.get_dictionary(type0.get("DescendantFonts")->as_array()->front()).value();
  auto descriptor = t.doc.get_dictionary(*cid.get("FontDescriptor")).value();
  EXPECT_EQ(written(*descriptor.get("FontFile2")), file_of("BFFull0"));
}

TEST(Type0Writer, CffFontsUseTheGlyphCMapAndRaiseTheVersion) {
  const std::filesystem::path path = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "Inter-Regular.otf is not installed";
  const ByteVec inter = read_file(path);
  TestDocument t;
  t.doc.version = "1.4";
  cos::Dictionary resources;
  auto key = fonts::embed_font_file(t.doc, resources, inter, "Inter");
  ASSERT_TRUE(key) << key.error();
  EXPECT_EQ(t.doc.version, "1.6");
  auto catalog = t.doc.get_dictionary(*t.doc.trailer.get("Root")).value();
  EXPECT_EQ(catalog.get_name("Version"), "1.6");

  auto type0 = t.doc.get_dictionary(*resources.get(*key)).value();
  const cos::Object* encoding = type0.get("Encoding");
  ASSERT_TRUE(encoding->is_reference());
  auto cmap = t.doc.resolve(*encoding);
  EXPECT_EQ(written(cos::Object(cmap->as_stream()->dict)),
            "<</Type /CMap/CMapName /BFGlyphs/CIDSystemInfo <</Registry (Adobe)/Ordering (Identity)/Supplement 0>>>>");
  const std::string text = decoded(t.doc, *encoding);
  EXPECT_TRUE(text.starts_with("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                               "/CMapName /BFGlyphs def\n/CMapType 1 def\n"));
  EXPECT_NE(text.find("100 begincidchar\n<0001> "), std::string::npos);

  auto cid = t.doc.get_dictionary(type0.get("DescendantFonts")->as_array()->front()).value();
  EXPECT_EQ(cid.get_name("Subtype"), "CIDFontType0");
  EXPECT_FALSE(cid.contains_key("CIDToGIDMap"));
  // W lists each glyph once, ascending, as "g [w]".
  const cos::Array& w = *cid.get("W")->as_array();
  ASSERT_GE(w.size(), 4u);
  EXPECT_LT(*w[0].as_integer(), *w[2].as_integer());
  EXPECT_EQ(w[1].as_array()->size(), 1u);
  auto descriptor = t.doc.get_dictionary(*cid.get("FontDescriptor")).value();
  ASSERT_TRUE(descriptor.contains_key("FontFile3"));
  auto file = t.doc.resolve(*descriptor.get("FontFile3"));
  EXPECT_EQ(file->as_stream()->dict.get_name("Subtype"), "OpenType");

  // A document already at 1.7 keeps its version and its catalog.
  TestDocument fresh;
  const auto catalog_before = written(*fresh.doc.get_object(fresh.doc.root_reference()->number));
  cos::Dictionary r2;
  ASSERT_TRUE(fonts::write_type0_font(fresh.doc, r2, inter, "Inter", std::vector<fonts::ShapedGlyph>{{"A", 1}}));
  EXPECT_EQ(fresh.doc.version, "1.7");
  EXPECT_EQ(written(*fresh.doc.get_object(fresh.doc.root_reference()->number)), catalog_before);
}

TEST(Type0Writer, SanitizedNames) {
  EXPECT_EQ(fonts::sanitize_font_name("BIZ UDPGothic"), "BIZUDPGothic");
  EXPECT_EQ(fonts::sanitize_font_name("Foo-Bar_9 (Std)"), "Foo-Bar_9Std");
  EXPECT_EQ(fonts::sanitize_font_name("\u6E38\u30B4"), "");
}

// ---- A real PDF read back by other programs ----

bool have_tool(const char* name) { return std::system(fmt::format("command -v {} >/dev/null 2>&1", name).c_str()) == 0; }

// The command's standard output; its exit status in *status.
std::string run(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  *status = pclose(pipe);
  return out;
}

std::string hex(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) out += fmt::format("{:02X}", b);
  return out;
}

std::size_t marked_streams(const cos::Document& doc) {
  std::size_t n = 0;
  for (std::uint32_t number : doc.object_numbers()) {
    const auto object = doc.get_object(number);
    if (object->is_stream() && object->as_stream()->dict.contains_key("BFFullFont")) ++n;
  }
  return n;
}

TEST(Type0Writer, RealFontsInAOnePagePdf) {
  const std::filesystem::path dejavu_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::filesystem::path inter_path = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
  if (!std::filesystem::exists(dejavu_path) || !std::filesystem::exists(inter_path)) {
    GTEST_SKIP() << "DejaVuSans.ttf or Inter-Regular.otf is not installed";
  }
  const ByteVec dejavu = read_file(dejavu_path);
  const ByteVec inter = read_file(inter_path);
  const std::string text = "\u041F\u0440\u0438\u0432\u0435\u0442, \u0395\u03BB\u03BB\u03AC\u03B4\u03B1, na\u00EFve \u00BD";

  cos::Document doc = cos::Document::new_empty();
  cos::Dictionary fonts_dict;
  auto tt_key = fonts::embed_font_file(doc, fonts_dict, dejavu, "DejaVu Sans");
  auto cff_key = fonts::embed_font_file(doc, fonts_dict, inter, "Inter");
  ASSERT_TRUE(tt_key) << tt_key.error();
  ASSERT_TRUE(cff_key) << cff_key.error();

  // Embedding the same file again adds nothing.
  const auto numbers = doc.object_numbers();
  EXPECT_EQ(fonts::embed_font_file(doc, fonts_dict, dejavu, "DejaVu Sans"), tt_key);
  EXPECT_EQ(doc.object_numbers(), numbers);
  // Another glyph list: a second Type0 font over the same font file stream.
  auto third = fonts::write_type0_font(doc, fonts_dict, dejavu, "DejaVu Sans",
                                       std::vector<fonts::ShapedGlyph>{{"A", 36}});
  ASSERT_TRUE(third);
  EXPECT_EQ(marked_streams(doc), 2u);

  std::string content;
  double y = 740;
  for (const std::string& key : {*tt_key, *cff_key}) {
    const auto type0 = doc.get_dictionary(*fonts_dict.get(key)).value();
    const fonts::LoadedFont loaded = fonts::load_pdf_font(doc, type0);
    auto codes = loaded.record_used_chars(text);
    ASSERT_TRUE(codes) << key;
    content += fmt::format("BT /{} 20 Tf 40 {} Td <{}> Tj ET\n", key, y, hex(*codes));
    y -= 40;
  }
  const std::uint32_t contents = doc.add_object(cos::Object(cos::Stream::create(cos::Dictionary{}, content)));
  const auto catalog = doc.get_dictionary(*doc.trailer.get("Root")).value();
  const std::uint32_t pages = catalog.get_reference("Pages")->number;
  cos::Dictionary resources;
  resources.set("Font", cos::Object(fonts_dict));
  cos::Dictionary page;
  page.set("Type", cos::Object::new_name("Page"));
  page.set("Parent", cos::Object::reference(pages));
  page.set("MediaBox", cos::Object(cos::Array{cos::Object(0), cos::Object(0), cos::Object(612), cos::Object(792)}));
  page.set("Resources", cos::Object(std::move(resources)));
  page.set("Contents", cos::Object::reference(contents));
  const std::uint32_t page_number = doc.add_object(cos::Object(std::move(page)));
  cos::Dictionary tree = *doc.get_object(pages)->as_dictionary();
  tree.set("Kids", cos::Object(cos::Array{cos::Object::reference(page_number)}));
  tree.set("Count", cos::Object(1));
  doc.set_object(pages, 0, cos::Object(std::move(tree)));

  auto bytes = doc.write_full(cos::SaveOptions{});
  ASSERT_TRUE(bytes) << bytes.error().message();
  EXPECT_TRUE(std::string_view(reinterpret_cast<const char*>(bytes->data()), 8).starts_with("%PDF-1.7"));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / fmt::format("fonts-type0-{}", std::random_device{}());
  std::filesystem::create_directories(dir);
  const std::filesystem::path pdf = dir / "fonts.pdf";
  {
    std::ofstream out(pdf, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  }

  int status = -1;
  if (have_tool("qpdf")) {
    const std::string check = run(fmt::format("qpdf --check '{}' 2>&1", pdf.string()), &status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
  }
  if (have_tool("pdffonts")) {
    const std::string list = run(fmt::format("pdffonts '{}' 2>&1", pdf.string()), &status);
    EXPECT_EQ(status, 0) << list;
    std::size_t embedded_cid = 0;
    std::size_t start = 0;
    while (start < list.size()) {
      std::size_t end = list.find('\n', start);
      if (end == std::string::npos) end = list.size();
      const std::string line = list.substr(start, end - start);
      if (line.find("CID") != std::string::npos && line.find(" yes ") != std::string::npos) {
        ++embedded_cid;
      }
      start = end + 1;
    }
    EXPECT_GE(embedded_cid, 2u) << list;
    EXPECT_NE(list.find("DejaVuSans"), std::string::npos) << list;
    EXPECT_NE(list.find("Inter"), std::string::npos) << list;
  }
  if (have_tool("pdftotext")) {
    const std::string extracted = run(fmt::format("pdftotext -enc UTF-8 '{}' - 2>&1", pdf.string()), &status);
    EXPECT_EQ(status, 0) << extracted;
    const std::size_t first = extracted.find(text);
    ASSERT_NE(first, std::string::npos) << extracted;
    EXPECT_NE(extracted.find(text, first + text.size()), std::string::npos) << extracted;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

