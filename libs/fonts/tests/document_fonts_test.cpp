// The fonts of real PDF files load, decode the text their pages show the way
// pdftotext reads it, measure it the way mutool places it, and re-encode new
// text that reads back unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include <cos/document.hpp>
#include <cos/encryption.hpp>
#include <cos/parser.hpp>

#include "fonts/loaded_font.hpp"
#include "fonts/object_readers.hpp"
#include "pdf_tools.hpp"

namespace quill::fonts {
namespace {

using namespace test_support;

struct ShownString {
  std::string font;
  double size = 0;
  std::string bytes;
};

struct PageText {
  std::map<std::string, LoadedFont> fonts;
  std::vector<ShownString> strings;
};

std::string without_space(const std::string& text) {
  std::string out;
  for (unsigned char c : text)
    if (!std::isspace(c) && c != '\f') out.push_back(static_cast<char>(c));
  return out;
}

std::optional<cos::Document> open(const std::string& path) {
  auto bytes = std::make_shared<cos::Buffer>();
  const std::string file = read_file(path);
  bytes->assign(file.begin(), file.end());
  auto doc = cos::Document::load(bytes, cos::SecuritySource{});
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

// The first page's fonts and the strings its content shows, in order.
PageText first_page(const cos::Document& doc) {
  PageText page_text;
  auto root = resolve_dictionary(doc, doc.trailer.get("Root"));
  auto pages = resolve_dictionary(doc, root->get("Pages"));
  const auto kids = doc.resolve(*pages->get("Kids"));
  auto page = resolve_dictionary(doc, &kids->as_array()->front());
  auto resources = resolve_dictionary(doc, page->get("Resources"));
  if (auto fonts = resolve_dictionary(doc, resources->get("Font"))) {
    for (const auto& entry : fonts->entries())
      page_text.fonts.emplace(entry.key, load_pdf_font(doc, *resolve_dictionary(doc, &entry.value)));
  }
  std::string content;
  const auto contents = doc.resolve(*page->get("Contents"));
  std::vector<cos::ObjectPtr> streams;
  if (contents->as_array() != nullptr) {
    for (const auto& part : *contents->as_array()) streams.push_back(doc.resolve(part));
  } else {
    streams.push_back(contents);
  }
  for (const auto& s : streams) {
    auto bytes = s->as_stream()->decode_lenient(1 << 24);
    content.append(bytes->begin(), bytes->end());
    content += ' ';
  }
  // Operands are PDF objects; anything else is an operator.
  std::string font;
  double size = 0;
  std::vector<cos::Object> operands;
  cos::parser::Cursor cursor(content);
  while (true) {
    cursor.skip_whitespace();
    if (cursor.at_end()) break;
    const std::size_t start = cursor.position();
    const std::string_view op = cursor.read_token();
    const bool is_operator = !op.empty() && !std::isdigit(static_cast<unsigned char>(op[0])) && op[0] != '-' &&
                             op[0] != '+' && op[0] != '.' && op != "true" && op != "false" && op != "null";
    if (!is_operator) {
      cursor.set_position(start);
      auto object = cos::parser::parse_object(cursor);
      if (!object) {
        cursor.set_position(start + 1);
        continue;
      }
      operands.push_back(std::move(*object));
      continue;
    }
    if (op == "Tf" && operands.size() == 2) {
      font = operands[0].as_name()->bytes;
      size = *operands[1].as_number();
    } else if ((op == "Tj" || op == "'" || op == "\"") && !operands.empty()) {
      page_text.strings.push_back({font, size, operands.back().as_string()->bytes});
    } else if (op == "TJ" && !operands.empty()) {
      for (const auto& item : *operands[0].as_array())
        if (const auto* s = item.as_string()) page_text.strings.push_back({font, size, s->bytes});
    }
    operands.clear();
  }
  return page_text;
}

// Decodes the page with the loaded fonts and compares it with pdftotext and mutool.
void check_page(const std::string& path) {
  SCOPED_TRACE(path);
  auto doc = open(path);
  ASSERT_TRUE(doc);
  const PageText page = first_page(*doc);
  std::string decoded;
  std::vector<double> advances;          // per glyph, in points
  std::vector<bool> last_of_string;
  for (const auto& shown : page.strings) {
    const LoadedFont& font = page.fonts.at(shown.font);
    const auto codes = font.glyph_ids(shown.bytes);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      decoded += font.unicode.lookup(codes[i].code).value_or("");
      advances.push_back(font.advance_width(codes[i].code) * shown.size);
      last_of_string.push_back(i + 1 == codes.size());
    }
  }
  EXPECT_GT(advances.size(), 10u);  // the page shows text at all
  auto text = run_command(fmt::format("pdftotext -raw -enc UTF-8 '{}' -", path));
  ASSERT_TRUE(text);
  EXPECT_EQ(without_space(decoded), without_space(*text));

  auto stext = run_command(fmt::format("mutool draw -F stext -o - '{}'", path));
  ASSERT_TRUE(stext);
  const auto chars = stext_chars(*stext);
  ASSERT_EQ(chars.size(), advances.size());
  for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
    if (last_of_string[i]) continue;
    EXPECT_NEAR(chars[i + 1].x - chars[i].x, advances[i], 0.01) << "glyph " << i;
  }
}

// Re-encodes `text` with a font of the page, shows it on a page of its own
// with the same font resource, and reads it back.
std::optional<std::string> round_trip(const std::string& path, const std::string& font_name, const std::string& text,
                                      const std::function<std::string(const std::string& line)>& rebuild) {
  auto doc = open(path);
  const PageText page = first_page(*doc);
  auto bytes = page.fonts.at(font_name).record_used_chars(text);
  if (!bytes) return std::nullopt;
  std::string hex = "<";
  for (unsigned char b : *bytes) hex += fmt::format("{:02X}", b);
  hex += ">";
  // The new line stands lowest on the page, so it is the last one read.
  const std::string copy = rebuild(fmt::format("BT /{} 12 Tf 72 100 Td {} Tj ET", font_name, hex));
  auto read = run_command(fmt::format("pdftotext -raw -enc UTF-8 '{}' -", copy));
  if (!read) return std::string("<pdftotext failed>");
  std::string last;
  std::istringstream in(*read);
  for (std::string line; std::getline(in, line);)
    if (!without_space(line).empty()) last = line;
  return last;
}

bool tools_present() { return have_tool("mutool") && have_tool("pdftotext"); }

const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string mutool_page(const std::string& extra) {
  std::string page = "%%MediaBox 0 0 595 842\n%%Font Helv Helvetica\n%%Font Tims Times-Roman\n%%Font Cour Courier-Bold\n";
  if (std::filesystem::exists(dejavu)) page += fmt::format("%%Font Deja {}\n", dejavu);
  page += "BT /Helv 12 Tf 72 780 Td (Hello caf\\351 \\(x\\) \\200 \\226) Tj ET\n";
  page += "BT /Tims 14 Tf 72 750 Td (Times: \\324t\\351 \\205 fi) Tj ET\n";
  page += "BT /Cour 10 Tf 72 720 Td (Courier ~ \\\\ 1.5) Tj ET\n";
  if (std::filesystem::exists(dejavu)) page += "BT /Deja 11 Tf 72 690 Td (DejaVu Sans caf\\351 \\223q\\224) Tj ET\n";
  return page + extra + "\n";
}

std::string make_with_mutool(const TempDir& dir, const std::string& name, const std::string& extra) {
  const std::string page = dir.file(name + ".txt");
  const std::string pdf = dir.file(name + ".pdf");
  write_file(page, mutool_page(extra));
  EXPECT_TRUE(run_command(fmt::format("mutool create -o '{}' '{}'", pdf, page)));
  return pdf;
}

TEST(DocumentFonts, MutoolCreatedFonts) {
  if (!tools_present()) GTEST_SKIP() << "mutool or pdftotext is not installed";
  TempDir dir;
  const std::string pdf = make_with_mutool(dir, "base", "");
  check_page(pdf);

  auto rebuild = [&](const std::string& line) { return make_with_mutool(dir, "copy", line); };
  EXPECT_EQ(without_space(round_trip(pdf, "Helv", "\u00E9cho \u20AC", rebuild).value_or("")), without_space("\u00E9cho \u20AC"));
  EXPECT_EQ(round_trip(pdf, "Helv", "\u03A9", rebuild), std::nullopt);
  if (std::filesystem::exists(dejavu)) {
    EXPECT_EQ(without_space(round_trip(pdf, "Deja", "Fa\u00E7ade \u201Cq\u201D", rebuild).value_or("")),
              without_space("Fa\u00E7ade \u201Cq\u201D"));
  }
}

// Fonts that mutool create does not make: Differences, Type3, and a Type0
// font with an embedded encoding CMap and a ToUnicode map.
std::string hand_written_pdf(const std::string& extra) {
  const std::string content =
      "BT /Diff 12 Tf 72 700 Td (ABab) Tj ET\n"
      "BT /T3 20 Tf 72 650 Td (abba) Tj ET\n"
      "BT /CMap 12 Tf 72 600 Td (Hi \x80\x41\x80\x42!) Tj ET\n" + extra + "\n";
  const std::string encoding_cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "/CMapName /Test-H def /CMapType 1 def\n"
      "2 begincodespacerange <00> <7F> <8000> <80FF> endcodespacerange\n"
      "2 begincidrange <20> <7E> 1 <8000> <80FF> 200 endcidrange\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end\n";
  const std::string to_unicode =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "1 beginbfrange <20> <7E> <0020> endbfrange\n"
      "2 beginbfchar <8041> <00E9> <8042> <0416> endbfchar\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end\n";
  return build_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /Diff 5 0 R /T3 6 0 R /CMap 9 0 R >> >> >>",
      stream_object("", content),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
      "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /B /A 97 /Euro] >> >>",
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 700 700] "
      "/CharProcs << /a 7 0 R /b 8 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] >> "
      "/FirstChar 97 /LastChar 98 /Widths [500 700] /Resources << >> >>",
      stream_object("", "500 0 0 0 400 600 d1 0 0 400 600 re f"),
      stream_object("", "700 0 0 0 600 600 d1 0 0 600 600 re f"),
      "<< /Type /Font /Subtype /Type0 /BaseFont /TestSans /Encoding 10 0 R /ToUnicode 11 0 R /DescendantFonts [12 0 R] >>",
      stream_object("/Type /CMap /CMapName /Test-H /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>",
                    encoding_cmap),
      stream_object("", to_unicode),
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TestSans "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 13 0 R "
      "/DW 1000 /W [41 [620 610] 70 70 300 265 [450] 266 [900]] /CIDToGIDMap /Identity >>",
      "<< /Type /FontDescriptor /FontName /TestSans /Flags 32 /FontBBox [0 -200 1000 800] /ItalicAngle 0 "
      "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>",
  });
}

TEST(DocumentFonts, HandWrittenFonts) {
  if (!tools_present()) GTEST_SKIP() << "mutool or pdftotext is not installed";
  TempDir dir;
  const std::string pdf = dir.file("hand.pdf");
  write_file(pdf, hand_written_pdf(""));
  check_page(pdf);

  auto doc = open(pdf);
  ASSERT_TRUE(doc);
  const PageText page = first_page(*doc);
  EXPECT_EQ(page.fonts.at("T3").glyph_scale, 0.001);
  EXPECT_EQ(page.fonts.at("CMap").code_length, 2u);

  auto rebuild = [&](const std::string& line) {
    const std::string copy = dir.file("hand-copy.pdf");
    write_file(copy, hand_written_pdf(line));
    return copy;
  };
  EXPECT_EQ(without_space(round_trip(pdf, "CMap", "\u00E9H\u0416", rebuild).value_or("")), "\u00E9H\u0416");
  EXPECT_EQ(without_space(round_trip(pdf, "Diff", "BA\u20AC", rebuild).value_or("")), "BA\u20AC");
  EXPECT_EQ(without_space(round_trip(pdf, "T3", "ab", rebuild).value_or("")), "ab");
  EXPECT_EQ(round_trip(pdf, "T3", "c", rebuild), std::nullopt);
  EXPECT_EQ(round_trip(pdf, "CMap", "\u00E8", rebuild), std::nullopt);
}

}  // namespace
}  // namespace quill::fonts
