// The font functions against real Debian font files and the reference tools:
// the file checks and policy on packaged fonts, shaping against hb-shape,
// outline bounds against hb-shape's extents and drawn with mutool, a rebuilt
// program read by fontconfig, and Unicode-CMap text read by poppler. Each
// test skips when a file or tool it needs is not installed; fixtures that
// need fontTools are made at run time in a temporary folder.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <cos/document.hpp>
#include <cos/writer.hpp>

#include "fonts/embedded_program.hpp"
#include "fonts/font_file_check.hpp"
#include "fonts/font_names.hpp"
#include "fonts/glyph_outline.hpp"
#include "fonts/text_row_shaping.hpp"
#include "fonts/typed_signature.hpp"
#include "fonts/unicode_cmap_text.hpp"
#include "pdf_tools.hpp"
#include "sfnt_edit.hpp"

using namespace quill;
using namespace quill::fonts::test_support;

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kNimbus = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
constexpr const char* kInterVariable = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
constexpr const char* kInter = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
constexpr const char* kLiberation1 = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
constexpr const char* kLiberation2 = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
constexpr const char* kHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
// Debian's interpreter, which has fontTools (a python3 earlier on PATH may not).
constexpr const char* kPython = "/usr/bin/python3";

ByteVec read_bytes(const std::string& path) {
  const std::string bytes = read_file(path);
  return ByteVec(bytes.begin(), bytes.end());
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::uint32_t units_per_em(const ByteVec& font) {
  const ByteVec head = SfntTables::read(font).tables.at("head");
  return (std::uint32_t(head[18]) << 8) | head[19];
}

// Runs a fontTools script on a font into a new file; none when fontTools is
// not there or the script fails.
std::optional<std::string> font_tools_fixture(const TempDir& dir, const std::string& script, const std::string& source,
                                              const std::string& out_name) {
  if (!std::filesystem::exists(kPython) || !std::filesystem::exists(source)) return std::nullopt;
  const std::string script_path = dir.file(out_name + ".py");
  write_file(script_path, "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n" + script +
                              "f.save(sys.argv[2])\n");
  const std::string out = dir.file(out_name);
  if (!run_command(fmt::format("{} {} {} {}", kPython, quoted(script_path), quoted(source), quoted(out)))) {
    return std::nullopt;
  }
  if (!std::filesystem::exists(out)) return std::nullopt;
  return out;
}

// ---- hb-shape's JSON output ----

struct HbGlyph {
  long g = 0, dx = 0, dy = 0, ax = 0;
  long xb = 0, yb = 0, w = 0, h = 0;  // extents, with --show-extents
};

long json_number(const std::string& object, const char* key) {
  const std::string tag = fmt::format("\"{}\":", key);
  const std::size_t at = object.find(tag);
  return at == std::string::npos ? 0 : std::strtol(object.c_str() + at + tag.size(), nullptr, 10);
}

std::vector<HbGlyph> parse_hb_json(const std::string& json) {
  std::vector<HbGlyph> out;
  std::size_t pos = 0;
  while ((pos = json.find('{', pos)) != std::string::npos) {
    const std::size_t end = json.find('}', pos);
    const std::string object = json.substr(pos, end - pos);
    out.push_back({json_number(object, "g"), json_number(object, "dx"), json_number(object, "dy"),
                   json_number(object, "ax"), json_number(object, "xb"), json_number(object, "yb"),
                   json_number(object, "w"), json_number(object, "h")});
    pos = end;
  }
  return out;
}

// hb-shape of the text with the font (positions in font units at the
// default size of one unit per em unit).
std::optional<std::vector<HbGlyph>> hb_shape(const TempDir& dir, const std::string& font, const std::string& text,
                                             const std::string& options) {
  const std::string text_file = dir.file("text.txt");
  write_file(text_file, text);
  auto json = run_command(fmt::format("hb-shape {} --no-glyph-names --output-format=json --text-file={} {}", options,
                                      quoted(text_file), quoted(font)));
  if (!json) return std::nullopt;
  return parse_hb_json(*json);
}

// The glyphs from `first` on match hb-shape's glyphs for one run, the pen
// starting at `pen` (ems); returns the pen after the run.
double expect_run_matches(const fonts::ShapedRow& row, std::size_t first, const std::vector<HbGlyph>& reference,
                          double upem, double pen) {
  EXPECT_LE(first + reference.size(), row.glyphs.size());
  for (std::size_t i = 0; i < reference.size() && first + i < row.glyphs.size(); ++i) {
    SCOPED_TRACE(fmt::format("glyph {}", first + i));
    const fonts::PositionedGlyph& glyph = row.glyphs[first + i];
    EXPECT_EQ(glyph.glyph_id, static_cast<std::uint32_t>(reference[i].g));
    EXPECT_NEAR(glyph.x, pen + reference[i].dx / upem, 1e-9);
    EXPECT_NEAR(glyph.y, reference[i].dy / upem, 1e-9);
    pen += reference[i].ax / upem;
  }
  return pen;
}

// ---- Pages written with the object library ----

// A document of one page with these resources and content stream, written
// in full into the file; false when writing failed.
bool write_one_page(cos::Document& doc, cos::Dictionary resources, const std::string& content, double width,
                    double height, const std::string& path) {
  const std::uint32_t contents = doc.add_object(cos::Object(cos::Stream::create(cos::Dictionary{}, content)));
  const auto catalog = doc.get_dictionary(*doc.trailer.get("Root"));
  if (!catalog) return false;
  const std::uint32_t pages = catalog->get_reference("Pages")->number;
  cos::Dictionary page;
  page.set("Type", cos::Object::new_name("Page"));
  page.set("Parent", cos::Object::reference(pages));
  page.set("MediaBox",
           cos::Object(cos::Array{cos::Object(0), cos::Object(0), cos::Object(width), cos::Object(height)}));
  page.set("Resources", cos::Object(std::move(resources)));
  page.set("Contents", cos::Object::reference(contents));
  const std::uint32_t page_number = doc.add_object(cos::Object(std::move(page)));
  cos::Dictionary tree = *doc.get_object(pages)->as_dictionary();
  tree.set("Kids", cos::Object(cos::Array{cos::Object::reference(page_number)}));
  tree.set("Count", cos::Object(1));
  doc.set_object(pages, 0, cos::Object(std::move(tree)));
  auto bytes = doc.write_full(cos::SaveOptions{});
  if (!bytes) return false;
  write_file(path, std::string(bytes->begin(), bytes->end()));
  return true;
}

struct GrayImage {
  int width = 0;
  int height = 0;
  std::string pixels;  // one byte per pixel, rows from the top
  int at(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]); }
};

// The first page drawn by mutool at 72 dpi in gray.
std::optional<GrayImage> draw_gray(const TempDir& dir, const std::string& pdf) {
  const std::string out = dir.file("page.pgm");
  std::filesystem::remove(out);
  if (!run_command(fmt::format("mutool draw -q -r 72 -c gray -o {} {} 1", quoted(out), quoted(pdf)))) {
    return std::nullopt;
  }
  const std::string data = read_file(out);
  std::istringstream in(data);
  std::string magic;
  GrayImage image;
  int max = 0;
  in >> magic >> image.width >> image.height >> max;
  if (magic != "P5" || image.width <= 0 || image.height <= 0) return std::nullopt;
  in.get();
  const std::size_t size = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  const std::size_t start = static_cast<std::size_t>(in.tellg());
  if (data.size() < start + size) return std::nullopt;
  image.pixels = data.substr(start, size);
  return image;
}

// ---- 2. Checks and policy on packaged fonts ----

constexpr std::string_view kRestricted = "this font's embedding permissions prohibit editable outline embedding";
constexpr std::string_view kVariable = "select a static instance of this variable font before embedding";
constexpr std::string_view kLicence =
    "select an openly licensed font whose name table declares its licence (OFL, Apache, Ubuntu, Bitstream Vera or "
    "MIT)";
constexpr std::string_view kCollection = "select a standalone TrueType/OpenType font (not a font collection)";
constexpr std::string_view kTooLarge = "the selected font exceeds 16 MiB";

std::string check_verdict(const ByteVec& font) {
  auto result = fonts::check_font_file(font);
  return result ? "ok" : result.error();
}

std::string policy_verdict(const ByteVec& font) {
  auto result = fonts::font_embedding_policy(font);
  return result ? "ok" : result.error();
}

TEST(FontAcceptance, ChecksAndPolicyOnPackagedFonts) {
  struct Case {
    const char* path;
    const char* package;
    std::string_view check;   // check_font_file
    std::string_view policy;  // font_embedding_policy
  };
  const Case cases[] = {
      {kNimbus, "fonts-urw-base35", kRestricted, kRestricted},  // fsType 0x0004
      {kInterVariable, "fonts-inter-variable", kVariable, kVariable},
      {kLiberation1, "fonts-liberation", "ok", kLicence},  // 1.07.4: no licence description marker
      {kLiberation2, "fonts-liberation2", "ok", "ok"},     // "SIL Open Font"
      {kDejaVu, "fonts-dejavu-core", "ok", "ok"},          // "Bitstream Vera"
  };
  int tried = 0;
  for (const Case& c : cases) {
    if (!std::filesystem::exists(c.path)) {
      std::printf("[  NOTE    ] %s is missing (package %s)\n", c.path, c.package);
      continue;
    }
    const ByteVec font = read_bytes(c.path);
    SCOPED_TRACE(fmt::format("{} ({})", c.path, fonts::name_table_string(font, 5).value_or("no version")));
    EXPECT_EQ(check_verdict(font), c.check);
    EXPECT_EQ(policy_verdict(font), c.policy);
    ++tried;
  }
  if (tried == 0) GTEST_SKIP() << "none of the packaged fonts is installed";
}

TEST(FontAcceptance, CollectionAndOversizedFiles) {
  const ByteVec collection = {'t', 't', 'c', 'f', 0, 2, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(collection.size(), 12u);
  EXPECT_EQ(check_verdict(collection), kCollection);
  EXPECT_EQ(policy_verdict(collection), kCollection);

  // A real font padded to one byte over 16 MiB: the size comes first.
  ByteVec large = std::filesystem::exists(kDejaVu) ? read_bytes(kDejaVu) : ByteVec{0, 1, 0, 0};
  large.resize(16777217, 0);
  EXPECT_EQ(check_verdict(large), kTooLarge);
  EXPECT_EQ(policy_verdict(large), kTooLarge);
}

// ---- 3. Shaping against hb-shape ----

TEST(FontAcceptance, ArabicMatchesHbShape) {
  if (!std::filesystem::exists(kArabic) || !have_tool("hb-shape")) {
    GTEST_SKIP() << "NotoSansArabic-Regular.ttf (fonts-noto-core) or hb-shape (libharfbuzz-bin) is missing";
  }
  TempDir dir;
  const ByteVec font = read_bytes(kArabic);
  const double upem = units_per_em(font);
  // Joined forms, a lam-alef ligature and a space between two words.
  for (const std::string text : {"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
                                 "\u0644\u0627 \u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645"}) {
    SCOPED_TRACE(text);
    auto reference = hb_shape(dir, kArabic, text, "--direction=rtl");
    ASSERT_TRUE(reference) << "hb-shape failed";
    ASSERT_FALSE(reference->empty());
    auto row = fonts::shape_text_row(font, text);
    ASSERT_TRUE(row) << row.error();
    ASSERT_EQ(row->glyphs.size(), reference->size());
    const double pen = expect_run_matches(*row, 0, *reference, upem, 0);
    EXPECT_NEAR(row->advance, pen, 1e-9);
  }
}

TEST(FontAcceptance, LatinThenHebrewMatchesHbShapePerRun) {
  if (!have_tool("hb-shape")) GTEST_SKIP() << "hb-shape (libharfbuzz-bin) is missing";
  TempDir dir;
  const std::string latin = "abc ";
  const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD";

  // Debian's Noto Sans Hebrew has no Latin letters: hb-shape gives glyph 0
  // for them, and the row is refused. Its Hebrew run alone matches.
  if (std::filesystem::exists(kHebrew)) {
    const ByteVec font = read_bytes(kHebrew);
    auto latin_reference = hb_shape(dir, kHebrew, latin, "--direction=ltr");
    ASSERT_TRUE(latin_reference);
    ASSERT_FALSE(latin_reference->empty());
    EXPECT_EQ(latin_reference->front().g, 0);
    auto mixed = fonts::shape_text_row(font, latin + hebrew);
    ASSERT_FALSE(mixed);
    EXPECT_EQ(mixed.error(), "the full font lacks a required contextual glyph; choose the complete source face");

    auto reference = hb_shape(dir, kHebrew, hebrew, "--direction=rtl");
    ASSERT_TRUE(reference);
    auto row = fonts::shape_text_row(font, hebrew);
    ASSERT_TRUE(row) << row.error();
    ASSERT_EQ(row->glyphs.size(), reference->size());
    EXPECT_NEAR(row->advance, expect_run_matches(*row, 0, *reference, units_per_em(font), 0), 1e-9);
  } else {
    std::printf("[  NOTE    ] %s is missing (package fonts-noto-core)\n", kHebrew);
  }

  // A face with both scripts: the Latin run first, then the Hebrew run right
  // to left, the pen running on.
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is missing";
  const ByteVec font = read_bytes(kDejaVu);
  const double upem = units_per_em(font);
  auto latin_reference = hb_shape(dir, kDejaVu, latin, "--direction=ltr");
  auto hebrew_reference = hb_shape(dir, kDejaVu, hebrew, "--direction=rtl");
  ASSERT_TRUE(latin_reference && hebrew_reference);
  for (const HbGlyph& g : *hebrew_reference) ASSERT_NE(g.g, 0) << "DejaVu Sans lacks a Hebrew letter";
  auto row = fonts::shape_text_row(font, latin + hebrew);
  ASSERT_TRUE(row) << row.error();
  ASSERT_EQ(row->glyphs.size(), latin_reference->size() + hebrew_reference->size());
  double pen = expect_run_matches(*row, 0, *latin_reference, upem, 0);
  pen = expect_run_matches(*row, latin_reference->size(), *hebrew_reference, upem, pen);
  EXPECT_NEAR(row->advance, pen, 1e-9);
  EXPECT_EQ(row->glyphs.front().text, "a");
  EXPECT_EQ(row->glyphs.back().text, "\u05E9");  // the word's first letter is drawn last
}

TEST(FontAcceptance, ArabicWithoutGsubIsRefused) {
  if (!std::filesystem::exists(kArabic)) GTEST_SKIP() << "NotoSansArabic-Regular.ttf (fonts-noto-core) is missing";
  TempDir dir;
  auto stripped = font_tools_fixture(dir, "del f['GSUB']\n", kArabic, "arabic-no-gsub.ttf");
  if (!stripped) GTEST_SKIP() << "could not remove GSUB with fontTools (python3-fonttools)";
  const ByteVec font = read_bytes(*stripped);
  ASSERT_FALSE(SfntTables::read(font).tables.contains("GSUB"));
  auto row = fonts::shape_text_row(font, "\u0645\u0631\u062D\u0628\u0627");
  ASSERT_FALSE(row);
  EXPECT_EQ(row.error(), "the source subset has no contextual substitution tables; select its full font");
}

// ---- 4. Outlines ----

TEST(FontAcceptance, OutlineBoundsMatchHbShapeExtents) {
  if (!std::filesystem::exists(kDejaVu) || !have_tool("hb-shape")) {
    GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) or hb-shape (libharfbuzz-bin) is missing";
  }
  TempDir dir;
  const ByteVec font = read_bytes(kDejaVu);
  const double upem = units_per_em(font);
  for (const char c : {'A', 'g', '@'}) {
    SCOPED_TRACE(std::string(1, c));
    auto reference = hb_shape(dir, kDejaVu, std::string(1, c), "--show-extents");
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->size(), 1u);
    const HbGlyph& g = reference->front();
    auto outline = fonts::outline_char(font, static_cast<char32_t>(c));
    ASSERT_TRUE(outline);
    EXPECT_FALSE(outline->contours.empty());
    EXPECT_NEAR(outline->x_min, g.xb / upem, 0.01);
    EXPECT_NEAR(outline->x_max, (g.xb + g.w) / upem, 0.01);
    EXPECT_NEAR(outline->y_max, g.yb / upem, 0.01);
    EXPECT_NEAR(outline->y_min, (g.yb + g.h) / upem, 0.01);
    EXPECT_NEAR(outline->advance, g.ax / upem, 1e-12);
  }
}

TEST(FontAcceptance, TypedSignatureDrawsInk) {
  if (!have_tool("mutool")) GTEST_SKIP() << "mutool (mupdf-tools) is missing";
  const fonts::SignatureOutline signature = fonts::prepare_font_face("Ada Lovelace");
  if (signature.contours.empty()) GTEST_SKIP() << "this build lacks the handwriting face";
  ASSERT_GT(signature.advance, 0);

  // The contours at 24 pt, baseline at (36, 40), filled black.
  constexpr double kSize = 24, kLeft = 36, kBaseline = 40;
  std::string content = "0 g\n";
  for (const fonts::Contour& contour : signature.contours) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      content += fmt::format("{:.3f} {:.3f} {}\n", kLeft + contour[i].x * kSize, kBaseline + contour[i].y * kSize,
                             i == 0 ? "m" : "l");
    }
    content += "h\n";
  }
  content += "f\n";
  const double width = std::ceil(kLeft * 2 + signature.advance * kSize);
  constexpr double kHeight = 100;

  TempDir dir;
  cos::Document doc = cos::Document::new_empty();
  const std::string pdf = dir.file("signature.pdf");
  ASSERT_TRUE(write_one_page(doc, cos::Dictionary{}, content, width, kHeight, pdf));
  auto image = draw_gray(dir, pdf);
  ASSERT_TRUE(image) << "mutool draw failed";

  // Ink, and all of it inside the text box (a little slack for the swashes).
  int ink = 0;
  int left = image->width, right = -1, top = image->height, bottom = -1;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if (image->at(x, y) >= 128) continue;
      ++ink;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_GT(ink, 200);
  const double box_left = kLeft - 0.5 * kSize;
  const double box_right = kLeft + signature.advance * kSize + 0.5 * kSize;
  EXPECT_GE(left, box_left);
  EXPECT_LE(right, box_right);
  EXPECT_GE(top, kHeight - kBaseline - signature.ascent * kSize * 1.5);
  EXPECT_LE(bottom, kHeight - kBaseline - signature.descent * kSize * 1.5);
}

TEST(FontAcceptance, TypedSignatureOverTheCharacterLimitIsEmpty) {
  const fonts::SignatureOutline at_limit = fonts::prepare_font_face(std::string(256, 'a'));
  if (at_limit.contours.empty()) GTEST_SKIP() << "this build lacks the handwriting face";
  EXPECT_GT(at_limit.advance, 0);
  // 257 characters, one of them two bytes long: characters count, not bytes.
  for (const std::string& text : {std::string(257, 'a'), std::string(256, 'a') + "\u00E9"}) {
    const fonts::SignatureOutline over = fonts::prepare_font_face(text);
    EXPECT_TRUE(over.contours.empty());
    EXPECT_EQ(over.advance, 0);
    EXPECT_EQ(over.ascent, 0);
    EXPECT_EQ(over.descent, 0);
  }
  EXPECT_FALSE(fonts::prepare_font_face(std::string(255, 'a') + "\u00E9").contours.empty());
}

// ---- 5. Program rebuild ----

std::uint32_t file_checksum(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < bytes.size() ? bytes[i + k] : 0);
    sum += word;
  }
  return sum;
}

cos::Object flate_file(cos::Document& doc, const ByteVec& program, const char* subtype = nullptr) {
  cos::Dictionary dict;
  dict.set("Length1", cos::Object(static_cast<std::int64_t>(program.size())));
  if (subtype != nullptr) dict.set("Subtype", cos::Object::new_name(subtype));
  return cos::Object::reference(doc.add_object(cos::Object(cos::Stream::new_flate(std::move(dict), program))));
}

cos::Object descriptor(cos::Document& doc, const char* key, const cos::Object& file) {
  cos::Dictionary d;
  d.set("Type", cos::Object::new_name("FontDescriptor"));
  d.set("FontName", cos::Object::new_name("DejaVuSans"));
  d.set("Flags", cos::Object(32));
  d.set("FontBBox",
        cos::Object(cos::Array{cos::Object(-1021), cos::Object(-463), cos::Object(1793), cos::Object(1232)}));
  d.set("ItalicAngle", cos::Object(0));
  d.set("Ascent", cos::Object(928));
  d.set("Descent", cos::Object(-236));
  d.set("CapHeight", cos::Object(729));
  d.set("StemV", cos::Object(80));
  d.set(key, file);
  return cos::Object::reference(doc.add_object(cos::Object(std::move(d))));
}

cos::Dictionary simple_font(const char* subtype, const cos::Object& font_descriptor, const cos::Object& to_unicode) {
  cos::Dictionary font;
  font.set("Type", cos::Object::new_name("Font"));
  font.set("Subtype", cos::Object::new_name(subtype));
  font.set("BaseFont", cos::Object::new_name("DejaVuSans"));
  font.set("FirstChar", cos::Object(32));
  font.set("LastChar", cos::Object(32));
  font.set("Widths", cos::Object(cos::Array{cos::Object(318)}));
  font.set("FontDescriptor", font_descriptor);
  font.set("ToUnicode", to_unicode);
  return font;
}

TEST(FontAcceptance, MacintoshOnlyProgramIsRebuiltForFontconfig) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is missing";
  TempDir dir;
  auto reduced_path = font_tools_fixture(
      dir, "cmap = f['cmap']\ncmap.tables = [t for t in cmap.tables if (t.platformID, t.platEncID) == (1, 0)]\n",
      kDejaVu, "dejavu-mac.ttf");
  if (!reduced_path) GTEST_SKIP() << "could not reduce the cmap with fontTools (python3-fonttools)";
  const ByteVec reduced = read_bytes(*reduced_path);

  // The fixture: F1 is the simple TrueType font; F2 a Type0 font over the
  // same program; F3 a descriptor with only FontFile; F4 bare CFF in FontFile3.
  cos::Document doc = cos::Document::new_empty();
  const std::string cmap_text =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CMapName /Adobe-Identity-UCS def\n"
      "/CMapType 2 def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n1 beginbfrange\n<20> <7E> <0020>\n"
      "endbfrange\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  const cos::Object to_unicode =
      cos::Object::reference(doc.add_object(cos::Object(cos::Stream::new_flate(cos::Dictionary{}, cmap_text))));
  const cos::Object program = flate_file(doc, reduced);
  cos::Dictionary resources_fonts;
  resources_fonts.set("F1", cos::Object::reference(doc.add_dictionary(
                                simple_font("TrueType", descriptor(doc, "FontFile2", program), to_unicode))));

  cos::Dictionary cid_font;
  cid_font.set("Type", cos::Object::new_name("Font"));
  cid_font.set("Subtype", cos::Object::new_name("CIDFontType2"));
  cid_font.set("BaseFont", cos::Object::new_name("DejaVuSans"));
  cos::Dictionary system_info;
  system_info.set("Registry", cos::Object::new_string("Adobe"));
  system_info.set("Ordering", cos::Object::new_string("Identity"));
  system_info.set("Supplement", cos::Object(0));
  cid_font.set("CIDSystemInfo", cos::Object(std::move(system_info)));
  cid_font.set("FontDescriptor", descriptor(doc, "FontFile2", program));
  cid_font.set("CIDToGIDMap", cos::Object::new_name("Identity"));
  cos::Dictionary type0;
  type0.set("Type", cos::Object::new_name("Font"));
  type0.set("Subtype", cos::Object::new_name("Type0"));
  type0.set("BaseFont", cos::Object::new_name("DejaVuSans"));
  type0.set("Encoding", cos::Object::new_name("Identity-H"));
  type0.set("DescendantFonts",
            cos::Object(cos::Array{cos::Object::reference(doc.add_dictionary(std::move(cid_font)))}));
  type0.set("ToUnicode", to_unicode);
  resources_fonts.set("F2", cos::Object::reference(doc.add_dictionary(std::move(type0))));

  resources_fonts.set("F3", cos::Object::reference(doc.add_dictionary(
                                simple_font("Type1", descriptor(doc, "FontFile", program), to_unicode))));
  bool have_cff = false;
  if (std::filesystem::exists(kInter)) {
    const ByteVec cff = SfntTables::read(read_bytes(kInter)).tables.at("CFF ");
    resources_fonts.set("F4", cos::Object::reference(doc.add_dictionary(simple_font(
                                  "Type1", descriptor(doc, "FontFile3", flate_file(doc, cff, "Type1C")), to_unicode))));
    have_cff = true;
  }
  cos::Dictionary resources;
  resources.set("Font", cos::Object(std::move(resources_fonts)));
  const std::string pdf = dir.file("fixture.pdf");
  ASSERT_TRUE(
      write_one_page(doc, std::move(resources), "BT /F1 12 Tf 20 50 Td (Hello, world!) Tj ET\n", 300, 100, pdf));

  // Read the fixture back as a file.
  const std::string file = read_file(pdf);
  auto buffer = std::make_shared<cos::Buffer>(file.begin(), file.end());
  auto loaded = cos::Document::load(buffer, cos::SecuritySource{});
  ASSERT_TRUE(loaded) << loaded.error().message();
  const auto root = loaded->get_dictionary(*loaded->trailer.get("Root"));
  const auto pages = loaded->get_dictionary(*root->get("Pages"));
  const auto kids = loaded->resolve(*pages->get("Kids"));
  const auto page = loaded->get_dictionary(kids->as_array()->front());
  const auto page_resources = loaded->get_dictionary(*page->get("Resources"));
  const auto page_fonts = loaded->get_dictionary(*page_resources->get("Font"));
  auto font = [&](const char* key) { return loaded->get_dictionary(*page_fonts->get(key)).value(); };

  auto rebuilt = fonts::embedded_font_program(*loaded, font("F1"));
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(file_checksum(*rebuilt), 0xB1B0AFBAu);
  EXPECT_TRUE(fonts::check_font_file(*rebuilt));
  for (const char c : {' ', 'A', 'z', '~'}) {
    auto outline = fonts::outline_char(*rebuilt, static_cast<char32_t>(c));
    auto original = fonts::outline_char(read_bytes(kDejaVu), static_cast<char32_t>(c));
    ASSERT_TRUE(outline && original) << c;
    EXPECT_EQ(outline->advance, original->advance) << c;
    EXPECT_EQ(outline->contours.size(), original->contours.size()) << c;
  }
  // Codes without ToUnicode text add nothing, although the font's encoding
  // names them: 0xA1 reads U+00A1 in StandardEncoding but shows the Mac Roman
  // degree sign.
  for (const char32_t c : {U'\u00A1', U'\u00C6', U'\uFB01'}) {
    EXPECT_FALSE(fonts::outline_char(*rebuilt, c)) << fmt::format("U+{:04X}", static_cast<std::uint32_t>(c));
  }

  EXPECT_FALSE(fonts::embedded_font_program(*loaded, font("F2")));
  EXPECT_FALSE(fonts::embedded_font_program(*loaded, font("F3")));
  if (have_cff) {
    EXPECT_FALSE(fonts::embedded_font_program(*loaded, font("F4")));
  }

  if (!have_tool("fc-query")) GTEST_SKIP() << "fc-query (fontconfig) is missing";
  const std::string rebuilt_path = dir.file("rebuilt.ttf");
  write_file(rebuilt_path, std::string(rebuilt->begin(), rebuilt->end()));
  auto charset = run_command(fmt::format("fc-query --format='%{{charset}}' {}", quoted(rebuilt_path)));
  ASSERT_TRUE(charset);
  EXPECT_EQ(*charset, "20-7e");
}

// ---- 6. Unicode-CMap text ----

// The page text as pdftotext gives it, without surrounding white space.
std::optional<std::string> extracted_text(const std::string& pdf) {
  auto text = run_command(fmt::format("pdftotext -enc UTF-8 {} -", quoted(pdf)));
  if (!text) return std::nullopt;
  const std::size_t first = text->find_first_not_of(" \n\f");
  const std::size_t last = text->find_last_not_of(" \n\f");
  return first == std::string::npos ? std::string() : text->substr(first, last - first + 1);
}

std::string hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) out += fmt::format("{:02X}", c);
  return out;
}

TEST(FontAcceptance, UnicodeCmapTextReadsBackInPoppler) {
  if (!have_tool("pdftotext") || !have_tool("mutool")) {
    GTEST_SKIP() << "pdftotext (poppler-utils) or mutool (mupdf-tools) is missing";
  }
  if (!std::filesystem::exists("/usr/share/poppler/cMap/Adobe-Japan1/UniJIS-UTF8-H")) {
    GTEST_SKIP() << "poppler-data's Japanese CMaps are not installed";
  }
  const std::string text = "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8";
  TempDir dir;

  // The reference: the same page from mutool create, whose CJK font uses
  // UniJIS-UTF16-H.
  // UTF-16BE of the text, written out here so that the reference does not
  // come from the code under test.
  const std::string content = "BT /F1 20 Tf 20 100 Td <65E5672C8A9E306E30C630AD30B930C8> Tj ET\n";
  write_file(dir.file("page.txt"), "%%MediaBox 0 0 400 200\n%%CJKFont F1 ja H serif\n" + content);
  ASSERT_TRUE(
      run_command(fmt::format("mutool create -o {} {}", quoted(dir.file("mutool.pdf")), quoted(dir.file("page.txt")))));
  auto reference_text = extracted_text(dir.file("mutool.pdf"));
  ASSERT_TRUE(reference_text);
  EXPECT_EQ(*reference_text, text);
  auto reference_image = draw_gray(dir, dir.file("mutool.pdf"));
  ASSERT_TRUE(reference_image);

  const char* cmaps[] = {"UniJIS-UCS2-H", "UniJIS-UTF16-H", "UniJIS-UTF8-H", "UniJIS-UTF32-H"};
  for (const char* cmap : cmaps) {
    SCOPED_TRACE(cmap);
    const auto encoding = fonts::unicode_cmap_encoding(cmap);
    ASSERT_TRUE(encoding);
    const std::string codes = fonts::unicode_cmap_text(*encoding, text);

    // A Type0 font without a program, as mutool writes one.
    cos::Document doc = cos::Document::new_empty();
    cos::Dictionary font_descriptor;
    font_descriptor.set("Type", cos::Object::new_name("FontDescriptor"));
    font_descriptor.set("FontName", cos::Object::new_name("Mincho"));
    font_descriptor.set("FontBBox", cos::Object(cos::Array{cos::Object(-200), cos::Object(-200), cos::Object(1200),
                                                           cos::Object(1200)}));
    font_descriptor.set("Flags", cos::Object(6));
    font_descriptor.set("ItalicAngle", cos::Object(0));
    font_descriptor.set("Ascent", cos::Object(1000));
    font_descriptor.set("Descent", cos::Object(-200));
    font_descriptor.set("StemV", cos::Object(80));
    cos::Dictionary system_info;
    system_info.set("Registry", cos::Object::new_string("Adobe"));
    system_info.set("Ordering", cos::Object::new_string("Japan1"));
    system_info.set("Supplement", cos::Object(6));
    cos::Dictionary cid_font;
    cid_font.set("Type", cos::Object::new_name("Font"));
    cid_font.set("Subtype", cos::Object::new_name("CIDFontType0"));
    cid_font.set("BaseFont", cos::Object::new_name("Mincho"));
    cid_font.set("CIDSystemInfo", cos::Object(std::move(system_info)));
    cid_font.set("FontDescriptor", cos::Object::reference(doc.add_dictionary(std::move(font_descriptor))));
    cos::Dictionary type0;
    type0.set("Type", cos::Object::new_name("Font"));
    type0.set("Subtype", cos::Object::new_name("Type0"));
    type0.set("BaseFont", cos::Object::new_name("Mincho"));
    type0.set("Encoding", cos::Object::new_name(cmap));
    type0.set("DescendantFonts",
              cos::Object(cos::Array{cos::Object::reference(doc.add_dictionary(std::move(cid_font)))}));
    cos::Dictionary font_resources;
    font_resources.set("F1", cos::Object::reference(doc.add_dictionary(std::move(type0))));
    cos::Dictionary resources;
    resources.set("Font", cos::Object(std::move(font_resources)));
    const std::string pdf = dir.file(fmt::format("{}.pdf", cmap));
    ASSERT_TRUE(write_one_page(doc, std::move(resources),
                               fmt::format("BT /F1 20 Tf 20 100 Td <{}> Tj ET\n", hex(codes)), 400, 200, pdf));

    auto ours = extracted_text(pdf);
    ASSERT_TRUE(ours);
    EXPECT_EQ(*ours, text);
    EXPECT_EQ(*ours, *reference_text);
    // MuPDF draws the same glyphs at the same places as on mutool's page,
    // where it has the CMap: Debian's MuPDF 1.21 lacks the UTF-8 and UTF-32
    // ones.
    auto messages = run_command(fmt::format("(mutool draw -q -F text -o /dev/null {} 2>&1)", quoted(pdf)));
    ASSERT_TRUE(messages);
    if (messages->find(fmt::format("no builtin cmap file: {}", cmap)) != std::string::npos) {
      std::printf("[  NOTE    ] mutool has no %s CMap; the drawing is not compared\n", cmap);
      continue;
    }
    auto image = draw_gray(dir, pdf);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, reference_image->width);
    EXPECT_EQ(image->height, reference_image->height);
    EXPECT_TRUE(image->pixels == reference_image->pixels);
  }
}

}  // namespace
