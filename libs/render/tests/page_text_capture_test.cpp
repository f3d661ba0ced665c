#include "render/page_text_capture.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "service/mupdf_base.hpp"
#include "service/parsed_document.hpp"
#include "render/pdf_handle.hpp"
#include "text/text_device.hpp"
#include "text_tools.hpp"

using namespace quill;

namespace {

const std::string mixed_span_error =
    "a replacement text span mixes included and excluded content; disable the exclusions to count this page";

// A stream object with the given dictionary entries.
std::string stream_object(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A form XObject drawing `content` with Helvetica as /F1 and /F2.
std::string form(const std::string& content, const std::string& bbox = "[0 0 200 30]") {
  return stream_object("/Type /XObject /Subtype /Form /BBox " + bbox +
                           " /Resources << /Font << /F1 3 0 R /F2 3 0 R >> >>",
                       content);
}

std::string one_page(const std::string& content, const std::string& extra = "", const std::vector<std::string>& objects = {},
                     const std::string& resources = "<< /Font << /F1 3 0 R >> >>") {
  test::TestPage page;
  page.content = content;
  page.extra = extra;
  page.resources = resources;
  return test::build_pdf({page}, objects);
}

std::expected<render::PageText, std::string> extract(const std::string& pdf, render::TextCaptureOptions options = {},
                                                     std::uint8_t links_and_fields_only = 0) {
  render::HandleOptions handle_options;
  handle_options.settings_switch = links_and_fields_only;
  render::PdfHandle handle(test::shared(pdf), handle_options);
  return handle.extract_text(0, std::move(options));
}

std::string text_of(const std::string& pdf, render::TextCaptureOptions options = {}, std::uint8_t flag = 0) {
  auto text = extract(pdf, std::move(options), flag);
  if (!text) return "error: " + text.error();
  return test::reader_text(*text);
}

std::string bt(double x, double y, const std::string& literal, int size = 12, const std::string& font = "/F1") {
  return "\nBT " + font + " " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" +
         literal + ") Tj ET\n";
}

TEST(PageTextCapture, PagesPastTheEndCannotBeRead) {
  render::PdfHandle handle(test::shared(one_page(bt(72, 700, "Hello"))), {});
  EXPECT_EQ(handle.extract_text(1).error(), "the page could not be read");
  EXPECT_EQ(test::reader_text(*handle.extract_text(0)), "Hello");
  // A page without text is empty, not an error.
  auto blank = extract(one_page("0 0 10 10 re f"));
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->words.empty());
}

TEST(PageTextCapture, TheLeftColumnComesFirstAsInPdftotext) {
  // The right column starts four points higher and is drawn first.
  std::string content;
  content += bt(320, 704, "Right column one") + bt(320, 690, "Right column two") + bt(320, 676, "Right column three");
  content += bt(72, 700, "Left column one") + bt(72, 686, "Left column two") + bt(72, 672, "Left column three");
  const std::string pdf = one_page(content);
  const std::string ours = text_of(pdf);
  EXPECT_EQ(ours,
            "Left column one\nLeft column two\nLeft column three\nRight column one\nRight column two\nRight column three");
  if (auto theirs = test::pdftotext_page(pdf, 0)) {
    EXPECT_EQ(test::split_words(*theirs), test::split_words(ours));
  }
  if (auto theirs = test::mutool_page(pdf, 0)) {
    EXPECT_EQ(test::word_agreement(test::split_words(*theirs), test::split_words(ours)), 1.0);
  }
}

TEST(PageTextCapture, RenderModesTwoAndSixAreNotDoubled) {
  for (const char* mode : {"2", "6"}) {
    const std::string pdf = one_page(std::string("BT /F1 24 Tf ") + mode + " Tr 72 700 Td (Bold words) Tj ET");
    EXPECT_EQ(text_of(pdf), "Bold words") << mode;
    if (auto theirs = test::pdftotext_page(pdf, 0)) EXPECT_EQ(test::split_words(*theirs), test::split_words("Bold words"));
  }
  // Mode 4 (fill and clip) neither.
  EXPECT_EQ(text_of(one_page("BT /F1 24 Tf 4 Tr 72 700 Td (Clipped) Tj ET")), "Clipped");
}

TEST(PageTextCapture, InvisibleAndClipOnlyText) {
  const std::string invisible = one_page("q BT /F1 24 Tf 3 Tr 72 700 Td (hidden layer) Tj ET Q" + bt(72, 600, "seen"));
  EXPECT_EQ(text_of(invisible), "hidden layer\nseen");
  render::TextCaptureOptions no_images;
  no_images.exclude_images = true;
  EXPECT_EQ(text_of(invisible, no_images), "seen");
  const std::string clip = one_page("BT /F1 24 Tf 7 Tr 72 700 Td (clip path) Tj ET");
  EXPECT_EQ(text_of(clip), "clip path");
  EXPECT_EQ(text_of(clip, no_images), "clip path");
}

TEST(PageTextCapture, ARotatedPageReadsLikeItsUprightTwin) {
  const std::string content = bt(72, 700, "First line of text") + bt(72, 686, "Second line here") +
                              bt(300, 500, "Another block");
  const std::string upright = text_of(one_page(content));
  EXPECT_EQ(upright, "First line of text\nSecond line here\nAnother block");
  for (const char* rotate : {"/Rotate 90", "/Rotate 180", "/Rotate 270", "/Rotate -90"}) {
    EXPECT_EQ(text_of(one_page(content, rotate)), upright) << rotate;
  }
  // Units lie in the turned page's display space: a 612 x 792 page turned by
  // 90 degrees is 792 wide.
  auto turned = extract(one_page(bt(72, 700, "x"), "/Rotate 90"));
  ASSERT_TRUE(turned);
  ASSERT_EQ(turned->words.size(), 1u);
  EXPECT_NEAR(turned->words[0].bounds[0], 700 - 2.4, 1e-3);  // display x = user y
  EXPECT_NEAR(turned->words[0].direction[1], 1, 1e-6);      // reading down the display
}

// Helvetica with code 1 mapped to a glyph name that has no Unicode value.
const std::string unmapped_font =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding /BaseEncoding "
    "/WinAnsiEncoding /Differences [1 /gx1] >> >>";

TEST(PageTextCapture, ReplacementTextReadsOverALigature) {
  const std::string content =
      "BT /F2 24 Tf 72 700 Td (de) Tj /Span <</ActualText (fi)>> BDC <01> Tj EMC (ne) Tj ET";
  const std::string pdf = one_page(content, "", {unmapped_font}, "<< /Font << /F1 3 0 R /F2 4 0 R >> >>");
  EXPECT_EQ(text_of(pdf), "define");
  if (auto theirs = test::pdftotext_page(pdf, 0)) EXPECT_EQ(test::split_words(*theirs), test::split_words("define"));
  // Without the replacement text the unmapped glyph is dropped, leaving a gap.
  const std::string bare = one_page("BT /F2 24 Tf 72 700 Td (de) Tj <01> Tj (ne) Tj ET", "", {unmapped_font},
                                    "<< /Font << /F1 3 0 R /F2 4 0 R >> >>");
  EXPECT_EQ(text_of(bare), "de ne");
  // A property list named in the resources, and UTF-16 text.
  const std::string named = one_page("/Span /P0 BDC " + bt(72, 700, "x") + " EMC", "", {},
                                     "<< /Font << /F1 3 0 R >> /Properties << /P0 << /ActualText <FEFF00E9> >> >> >>");
  EXPECT_EQ(text_of(named), "\xC3\xA9");
}

TEST(PageTextCapture, MarkedContentReachesTheCaptureInsideFormsAndAppearances) {
  // A form XObject holding a span and a tagged cell.
  const std::string inner = "/Span <</ActualText (fi)>> BDC BT /F2 12 Tf 0 10 Td <01> Tj ET EMC "
                            "/TD <</MCID 5>> BDC BT /F1 12 Tf 0 0 Td (cell) Tj ET EMC";
  const std::string formed = stream_object(
      "/Type /XObject /Subtype /Form /BBox [0 0 200 30] /Resources << /Font << /F1 3 0 R /F2 5 0 R >> >>", inner);
  const std::string pdf = one_page("q 1 0 0 1 72 700 cm /X0 Do Q" + bt(72, 500, "outside"), "", {formed, unmapped_font},
                                   "<< /Font << /F1 3 0 R >> /XObject << /X0 4 0 R >> >>");
  EXPECT_EQ(text_of(pdf), "fi\ncell\noutside");
  render::TextCaptureOptions tables;
  tables.exclude_tables = true;
  EXPECT_EQ(text_of(pdf, tables), "fi\noutside");
  render::TextCaptureOptions ids;
  ids.excluded_mcids = {5};
  EXPECT_EQ(text_of(pdf, ids), "fi\noutside");

  // The same inside a widget's appearance.
  const std::string widget = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f) /Rect [72 600 272 630] /AP << /N 4 0 R >> >>";
  const std::string annotated = one_page(bt(72, 700, "body"), "/Annots [6 0 R]", {formed, unmapped_font, widget});
  EXPECT_EQ(text_of(annotated, tables), "body\nfi");
}

TEST(PageTextCapture, TaggedTablesAreLeftOutOnRequest) {
  const std::string pdf = one_page("/TD <</MCID 0>> BDC " + bt(72, 700, "cell text") + "EMC /P BMC " +
                                   bt(72, 680, "paragraph") + "EMC /TD BMC /Span <</ActualText (X)>> BDC " +
                                   bt(72, 660, "y") + "EMC EMC");
  EXPECT_EQ(text_of(pdf), "cell text\nparagraph\nX");
  render::TextCaptureOptions tables;
  tables.exclude_tables = true;
  EXPECT_EQ(text_of(pdf, tables), "paragraph");
  if (auto theirs = test::pdftotext_page(pdf, 0)) {
    EXPECT_EQ(test::word_agreement(test::split_words(*theirs), test::split_words(text_of(pdf))), 1.0);
  }
}

TEST(PageTextCapture, ASpanCutByTheExclusionsFailsThePage) {
  const std::string pdf = one_page("/Span <</ActualText (Figure 1)>> BDC " + bt(72, 700, "Fig") +
                                   "/Figure BMC " + bt(100, 700, "1") + "EMC EMC" + bt(72, 600, "text"));
  render::TextCaptureOptions images;
  images.exclude_images = true;
  auto failed = extract(pdf, images);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), mixed_span_error);
  EXPECT_EQ(text_of(pdf), "Figure 1\ntext");
  // A span entirely inside the figure vanishes without failing the page.
  const std::string whole = one_page("/Figure BMC /Span <</ActualText (Fig)>> BDC " + bt(72, 700, "Fig") +
                                     "EMC EMC" + bt(72, 600, "text"));
  EXPECT_EQ(text_of(whole, images), "text");
}

TEST(PageTextCapture, AnnotationAppearancesAndTheLinksAndFieldsSwitch) {
  const std::string field = form("BT /F1 12 Tf 2 10 Td (Field value) Tj ET");
  const std::string note = form("BT /F1 12 Tf 2 10 Td (Free text note) Tj ET");
  const auto page_with = [&](const std::string& widget_flags) {
    const std::string widget = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) " + widget_flags +
                               " /Rect [72 600 272 630] /AP << /N 4 0 R >> >>";
    const std::string free_text = "<< /Type /Annot /Subtype /FreeText /Rect [72 500 272 530] /AP << /N 5 0 R >> >>";
    return one_page(bt(72, 700, "Body"), "/Annots [6 0 R 7 0 R]", {field, note, widget, free_text});
  };
  const std::string pdf = page_with("");
  EXPECT_EQ(text_of(pdf), "Body\nField value\nFree text note");
  EXPECT_EQ(text_of(pdf, {}, 1), "Body\nField value");
  EXPECT_EQ(text_of(page_with("/F 2")), "Body\nFree text note");   // hidden
  EXPECT_EQ(text_of(page_with("/F 32")), "Body\nFree text note");  // not viewed
  if (auto theirs = test::pdftotext_page(pdf, 0)) {
    EXPECT_EQ(test::word_agreement(test::split_words(*theirs), test::split_words(text_of(pdf))), 1.0);
  }
  if (auto theirs = test::pdftotext_page(page_with("/F 2"), 0)) {
    EXPECT_EQ(test::split_words(*theirs), test::split_words("Body Free text note"));
  }
  // The state-dependent appearance of a check box is chosen by /AS.
  const std::string on = form("BT /F1 12 Tf 2 10 Td (On state) Tj ET");
  const std::string off = form("BT /F1 12 Tf 2 10 Td (Off state) Tj ET");
  const std::string box =
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (c) /AS /On /Rect [72 600 272 630] /AP << /N << /On 4 0 R /Off 5 0 R >> >> >>";
  EXPECT_EQ(text_of(one_page("", "/Annots [6 0 R]", {on, off, box})), "On state");
}

TEST(PageTextCapture, ALinkAppearanceIsReadToo) {
  const std::string label = form("BT /F1 12 Tf 2 10 Td (Go there) Tj ET");
  const std::string link = "<< /Type /Annot /Subtype /Link /Rect [72 600 272 630] /AP << /N 4 0 R >> >>";
  const std::string pdf = one_page(bt(72, 700, "Body"), "/Annots [5 0 R]", {label, link});
  EXPECT_EQ(text_of(pdf), "Body\nGo there");
  EXPECT_EQ(text_of(pdf, {}, 1), "Body\nGo there");
}

TEST(PageTextCapture, AHeadingDrawnAgainOutsideItsSpanReadsAsTheReplacementText) {
  const std::string content = "/Span <</ActualText (Title)>> BDC " + bt(72, 700, "T\\r") + "EMC " +
                              bt(72.5, 700, "T\\r") + bt(72, 600, "body");
  // Pieces "T" and "\r"; only "T" is printable, so the repeat is one glyph.
  EXPECT_EQ(text_of(one_page(content)), "Title\nbody");
  const std::string shifted = "/Span <</ActualText (Title)>> BDC " + bt(72, 700, "Tt") + "EMC " +
                              bt(72.5, 700, "Tt") + bt(72, 600, "body");
  // The copy 0.5 points to the right reads as the replacement text too, and
  // the two equal glyphs at almost the same place are kept once.
  EXPECT_EQ(text_of(one_page(shifted)), "Title\nbody");
  const std::string far = "/Span <</ActualText (Title)>> BDC " + bt(72, 700, "Tt") + "EMC " + bt(75, 700, "Tt");
  const std::string read = text_of(one_page(far));
  EXPECT_NE(read.find("Tt"), std::string::npos) << read;
}

TEST(PageTextCapture, ADisplaySizeFromTheBoxesRotationAndUserUnit) {
  struct Case {
    std::string extra;
    float width;
    float height;
  };
  const Case cases[] = {
      {"", 612, 792},
      {"/Rotate 90", 792, 612},
      {"/Rotate 270 /CropBox [0 0 300 400]", 400, 300},
      {"/CropBox [1000 1000 1100 1100]", 595.2756f, 841.8898f},  // no overlap: A4
      {"/UserUnit 2", 1224, 1584},
  };
  auto base = render::MupdfBase::create();
  ASSERT_TRUE(base);
  auto context = render::InterpreterContext::create(base);
  ASSERT_TRUE(context);
  for (const Case& c : cases) {
    const cos::SharedBytes bytes = test::shared(one_page(bt(10, 10, "x"), c.extra));
    auto parsed = render::parse_document(base, bytes, nullptr);
    ASSERT_TRUE(parsed);
    render::DocumentLease document = parsed->lease(base, nullptr, nullptr);
    ASSERT_TRUE(document);
    render::DocumentSession session(*context, *document, nullptr, nullptr);
    ASSERT_TRUE(session.held());
    const render::PageAccess access{context->get(), document->document(), parsed->page_count(), nullptr};
    render::TextCapture capture;
    const auto run = render::run_text_device(access, 0, render::make_interpreter_settings(nullptr, 0), capture);
    EXPECT_FLOAT_EQ(run.width, c.width) << c.extra;
    EXPECT_FLOAT_EQ(run.height, c.height) << c.extra;
    EXPECT_FALSE(run.cancelled || run.glyph_limit_reached || run.content_incomplete);
    EXPECT_EQ(capture.glyphs().size(), 1u);
  }
}

TEST(PageTextCapture, AToUnicodeStringIsOneUnit) {
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def "
      "1 begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <01> <00660069> <41> <0041> endbfchar "
      "endcmap CMapName currentdict /CMap defineresource pop end end";
  const std::string font =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /ToUnicode 5 0 R >>";
  const std::string pdf = one_page("BT /F2 24 Tf 72 700 Td <410141> Tj ET", "", {font, stream_object("", cmap)},
                                   "<< /Font << /F1 3 0 R /F2 4 0 R >> >>");
  auto text = extract(pdf);
  ASSERT_TRUE(text) << text.error();
  ASSERT_EQ(text->words.size(), 3u);
  EXPECT_EQ(text->words[1].text, "fi");
  EXPECT_EQ(test::reader_text(*text), "AfiA");
  if (auto theirs = test::pdftotext_page(pdf, 0)) EXPECT_EQ(test::split_words(*theirs), test::split_words("AfiA"));
}

TEST(PageTextCapture, AnEmptyReplacementRemovesItsGlyphsAndTheirRepeats) {
  const std::string content = "/Span <</ActualText ()>> BDC " + bt(72, 700, "Tt") + "EMC " + bt(72.5, 700, "Tt") +
                              bt(72, 600, "body");
  EXPECT_EQ(text_of(one_page(content)), "body");
}

}  // namespace

