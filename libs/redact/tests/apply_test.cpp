#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "redact/apply.hpp"
#include "redact/marks.hpp"
#include "redact_fixture.hpp"

namespace {

using namespace redact_test;

const std::string content_text =
    "BT /F1 12 Tf 72 700 Td (Name: ) Tj (SECRET-4711) Tj ( end) Tj ET\n"
    "/P << /MCID 0 >> BDC BT /F1 12 Tf 72 600 Td (SECRET-4711) Tj ET EMC\n"
    "BT /F1 12 Tf 72 300 Td (kept text) Tj ET\n";

std::map<std::uint32_t, std::string> fixture_objects(const std::string& mark_entries = "/IC [0 0 0] /OverlayText (b\\(6\\))") {
  return {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [17 0 R] >> /StructTreeRoot 20 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << /F1 4 0 R >> >> >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Thumb 30 0 R "
          "/PieceInfo << /App << /Private (SECRET-4711) >> >> /Metadata 31 0 R /StructParents 0 "
          "/Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R 18 0 R "
          "<< /Subtype /FreeText /Rect [120 700 130 705] /Contents (SECRET-4711 direct) >>] >>"},
      {4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
      {5, stream_text("", content_text)},
      {10, "<< /Type /Annot /Subtype /Redact /Rect [110.5 696 190.5 710] /Popup 11 0 R " + mark_entries + " >>"},
      {11, "<< /Type /Annot /Subtype /Popup /Parent 10 0 R /Rect [300 500 400 550] >>"},
      {12, "<< /Type /Annot /Subtype /Redact /QuadPoints [60 620 250 620 60 590 250 590] /IC [0 0 0] >>"},
      {13, "<< /Type /Annot /Subtype /FreeText /Rect [100 590 200 610] /Contents (SECRET-4711) /StructParent 1 >>"},
      {14, "<< /Type /Annot /Subtype /Text /IRT 13 0 R /Rect [400 400 420 420] /Contents (re SECRET-4711) >>"},
      {15, "<< /Type /Annot /Subtype /Text /IRT 14 0 R /Rect [400 300 420 320] /Contents (re re SECRET-4711) >>"},
      {16, "<< /Type /Annot /Subtype /Popup /Parent 13 0 R /Rect [300 300 400 400] >>"},
      {17, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (SECRET-4711) /Rect [150 600 240 615] /P 3 0 R >>"},
      {18, "<< /Type /Annot /Subtype /Square /Rect [400 100 450 150] /Contents (far away) >>"},
      {20, "<< /Type /StructTreeRoot /K [21 0 R 22 0 R] >>"},
      {21, "<< /S /P /P 20 0 R /Pg 3 0 R /K 0 /ActualText (SECRET-4711) >>"},
      {22, "<< /S /Annot /P 20 0 R /Pg 3 0 R /K << /Type /OBJR /Obj 13 0 R >> /Alt (SECRET-4711 note) >>"},
      {30, stream_text("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "S")},
      {31, stream_text("/Type /Metadata /Subtype /XML", "<x>SECRET-4711</x>")},
  };
}

cos::ObjectId measure_page(const cos::Document& doc) { return pages(doc).at(0).id; }

// Every object of the saved file, its strings and decoded stream data.
std::string all_text(const cos::Document& doc) {
  std::string out;
  for (std::uint32_t number : doc.object_numbers()) {
    const cos::ObjectPtr object = doc.get_object(number);
    cos::Bytes written;
    object->write(written);
    out += written;
    if (const cos::Stream* stream = object->as_stream())
      if (auto data = stream->decode_lenient(1 << 26)) out.append(data->begin(), data->end());
  }
  return out;
}

// Applies on a copy, as the engine does: the original stays when it fails.
std::expected<redact::ApplyReport, redact::RedactError> apply_on_copy(cos::Document& doc) {
  cos::Document copy = doc.clone();
  auto report = redact::apply_redactions(copy);
  if (report) doc = std::move(copy);
  return report;
}

TEST(Apply, NothingUnderTheMarksRemainsInTheSavedFile) {
  cos::Document doc = make_document(fixture_objects());
  auto report = apply_on_copy(doc);
  ASSERT_TRUE(report.has_value()) << report.error().message();
  EXPECT_EQ(report->marks_applied, 2u);
  EXPECT_EQ(report->pages_with_marks, 1u);
  EXPECT_GE(report->glyphs_removed, 22u);
  EXPECT_EQ(report->comments_removed, 4u);  // FreeText, two replies, the direct one
  EXPECT_EQ(report->fields_removed, 1u);
  EXPECT_GE(report->tags_cleaned, 2u);
  ASSERT_EQ(report->overlay_streams.size(), 1u);
  EXPECT_TRUE(doc.needs_full_rewrite);

  const cos::Buffer saved = save_full(doc);
  const std::string bytes(saved.begin(), saved.end());
  cos::Document reloaded = load_bytes(bytes);
  const std::string text = all_text(reloaded);
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  EXPECT_EQ(text.find("CRET-4711"), std::string::npos);
  EXPECT_NE(text.find("kept text"), std::string::npos);
  EXPECT_NE(text.find("Name: "), std::string::npos);
  EXPECT_NE(text.find("far away"), std::string::npos);
  EXPECT_NE(text.find("(b\\(6\\)) Tj"), std::string::npos);

  const cos::Dictionary page = *reloaded.get_dictionary(cos::Object(measure_page(reloaded)));
  for (const char* key : {"Thumb", "PieceInfo", "Metadata"}) EXPECT_FALSE(page.contains_key(key)) << key;
  const cos::Array annots = *page.get("Annots")->as_array();
  ASSERT_EQ(annots.size(), 1u);  // only the far-away square
  EXPECT_TRUE(redact::read_marks(reloaded).marks.empty());
}

TEST(Apply, RefusalsLeaveTheDocumentUnchanged) {
  struct Case {
    std::string mark_entries;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/IC [0 0 0] /OverlayText <FEFF03A9>",
       "the standard fonts can't draw \"\xCE\xA9\" (U+03A9) in the overlay text of a redaction mark on page 1; only "
       "Western European characters can be written there for now; change or clear that mark's overlay text, then "
       "apply again (nothing was redacted)"},
      {"/IC [0 0 0] /OverlayText (x) /Repeat true /DA (/Helv 2 Tf) /QuadPoints [0 0 1e9 0 0 1e9 1e9 1e9]",
       "redaction appearance has invalid geometry or exceeds the 8 MiB budget; reduce the marked area, turn off "
       "repeated text or apply fewer pages at once (nothing was redacted)"},
  };
  for (const Case& c : cases) {
    cos::Document doc = make_document(fixture_objects(c.mark_entries));
    const cos::DocumentCheckpoint before = doc.checkpoint();
    auto report = apply_on_copy(doc);
    ASSERT_FALSE(report.has_value()) << c.mark_entries;
    EXPECT_EQ(report.error().message(), c.message);
    EXPECT_TRUE(before.matches(doc));
    EXPECT_FALSE(doc.needs_full_rewrite);
  }

  cos::Document none = make_document({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                      {3, "<< /Type /Page /Parent 2 0 R /Annots [<< /Subtype /Text >>] >>"}});
  EXPECT_EQ(apply_on_copy(none).error().message(), "there are no redaction marks to apply");

  auto objects = fixture_objects();
  objects[12] = "<< /Type /Annot /Subtype /Redact /Rect [1 2 3] >>";
  cos::Document arealess = make_document(objects);
  EXPECT_TRUE(apply_on_copy(arealess).error().is<redact::RedactError::MarksWithoutArea>());
}

TEST(Apply, VerticalTextAndUnreadableContentRefuse) {
  auto objects = fixture_objects();
  objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << /F1 4 0 R >> >> >>";
  objects[4] = "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-V /DescendantFonts [] >>";
  cos::Document vertical = make_document(objects);
  EXPECT_EQ(apply_on_copy(vertical).error().message(),
            "page 1 has vertical-writing text while a redaction mark is pending, and PDF Quillora cannot tell whether "
            "that text lies under the mark yet, so nothing was changed");

  objects = fixture_objects();
  objects[5] = stream_text("/Filter /FlateDecode", "not flate data");
  cos::Document unreadable = make_document(objects);
  EXPECT_EQ(apply_on_copy(unreadable).error().message(),
            "page 1 has content that can't be read, so it can't be redacted safely");
}

TEST(Apply, PageListLimitsTheMarks) {
  cos::Document doc = make_document(fixture_objects());
  const std::vector<std::size_t> other = {4};
  cos::Document copy = doc.clone();
  EXPECT_TRUE(redact::apply_redactions(copy, std::span<const std::size_t>(other))
                  .error()
                  .is<redact::RedactError::NoMarks>());
}

}  // namespace

namespace {

// The test-only driver: applies the marks of QUILL_REDACT_INPUT and writes
// QUILL_REDACT_OUTPUT with a full rewrite, for checks with outside tools.
TEST(ApplyDriver, FileFromTheEnvironment) {
  const char* input = std::getenv("QUILL_REDACT_INPUT");
  const char* output = std::getenv("QUILL_REDACT_OUTPUT");
  if (input == nullptr || output == nullptr) GTEST_SKIP() << "no input named";
  std::ifstream in(input, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  cos::Document doc = load_bytes(bytes);
  auto report = apply_on_copy(doc);
  ASSERT_TRUE(report.has_value()) << report.error().message();
  const cos::Buffer saved = save_full(doc);
  std::ofstream out(output, std::ios::binary);
  out.write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
}

}  // namespace

namespace {

// Two pages sharing one content stream; a mark on the first.
std::map<std::uint32_t, std::string> two_pages(const std::string& mark_entries, const std::string& extra_annots = "",
                                               const std::string& catalog_extra = "") {
  return {
      {1, "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 /Resources << /Font << /F1 4 0 R >> >> >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [10 0 R " + extra_annots +
              "] >>"},
      {4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
      {5, stream_text("", "BT /F1 12 Tf 72 700 Td (SECRET) Tj ET")},
      {6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>"},
      {10, "<< /Type /Annot /Subtype /Redact /Rect [60 690 200 715] " + mark_entries + " >>"},
      {11, "<< /Type /Annot /Subtype /Text /Rect [200 690 220 715] /Contents (touching) >>"},
      {12, "<< /Type /Annot /Subtype /Text /Rect [199.9 690 220 715] /Contents (overlapping) >>"},
      {13, "<< /XFA 14 0 R /Fields [] >>"},
      {14, stream_text("", "<xdp>SECRET</xdp>")},
  };
}

TEST(Apply, SharedContentStaysForTheOtherPageAndEdgesOnlyTouch) {
  cos::Document doc = make_document(two_pages("", "11 0 R 12 0 R"));
  auto report = apply_on_copy(doc);
  ASSERT_TRUE(report.has_value()) << report.error().message();
  EXPECT_TRUE(report->overlay_streams.empty());  // no fill, no overlay
  EXPECT_EQ(report->comments_removed, 1u);
  const auto list = pages(doc);
  const cos::Dictionary first = page_dictionary(doc, list[0].id);
  const cos::Dictionary second = page_dictionary(doc, list[1].id);
  EXPECT_NE(first.get("Contents")->as_array()->at(0).as_reference(), (cos::ObjectId{5, 0}));
  EXPECT_EQ(second.get("Contents")->as_reference(), (cos::ObjectId{5, 0}));
  const cos::Array annots = *first.get("Annots")->as_array();
  ASSERT_EQ(annots.size(), 1u);
  EXPECT_EQ(annots[0].as_reference(), (cos::ObjectId{11, 0}));
}

TEST(Apply, OverlayTextMayHoldLineBreaks) {
  cos::Document doc = make_document(two_pages("/IC [1 0 0] /OverlayText (a\\nb\\tc)"));
  auto report = apply_on_copy(doc);
  ASSERT_TRUE(report.has_value()) << report.error().message();
  EXPECT_EQ(report->overlay_streams.size(), 1u);
}

TEST(Apply, XfaDataLeavesStaticFormsAndDynamicFormsRefuse) {
  cos::Document doc = make_document(two_pages("", "", "/AcroForm 13 0 R"));
  ASSERT_TRUE(apply_on_copy(doc).has_value());
  EXPECT_FALSE(doc.get_dictionary(cos::Object::reference(13))->contains_key("XFA"));

  cos::Document dynamic = make_document(two_pages("", "", "/AcroForm 13 0 R /NeedsRendering true"));
  const cos::DocumentCheckpoint before = dynamic.checkpoint();
  EXPECT_EQ(apply_on_copy(dynamic).error().message(), "this dynamic XFA form can't be converted yet");
  EXPECT_TRUE(before.matches(dynamic));
}

}  // namespace

namespace {

// The first revision holds the secret; an incremental update follows.
std::string with_incremental_update(const std::string& first) {
  const std::size_t prev = first.rfind("startxref\n") + 10;
  const std::string prev_offset = first.substr(prev, first.find('\n', prev) - prev);
  std::string out = first;
  const std::size_t object = out.size();
  out += "18 0 obj\n<< /Type /Annot /Subtype /Square /Rect [400 100 450 150] /Contents (updated) >>\nendobj\n";
  const std::size_t xref = out.size();
  out += fmt::format("xref\n18 1\n{:010} 00000 n \ntrailer\n<< /Size 32 /Root 1 0 R /Prev {} >>\nstartxref\n{}\n%%EOF\n",
                     object, prev_offset, xref);
  return out;
}

TEST(Apply, EarlierRevisionsLeaveTheFile) {
  const std::string bytes = with_incremental_update(pdf_text(fixture_objects()));
  cos::Document doc = load_bytes(bytes);
  ASSERT_TRUE(apply_on_copy(doc).has_value());
  const cos::Buffer saved = save_full(doc);
  const std::string text(saved.begin(), saved.end());
  std::size_t startxrefs = 0;
  for (std::size_t at = text.find("startxref"); at != std::string::npos; at = text.find("startxref", at + 1))
    ++startxrefs;
  EXPECT_EQ(startxrefs, 1u);
  EXPECT_EQ(text.find("/Prev"), std::string::npos);
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  cos::Document reloaded = load_bytes(text);
  const std::string all = all_text(reloaded);
  EXPECT_EQ(all.find("SECRET"), std::string::npos);
  EXPECT_NE(all.find("updated"), std::string::npos);
}

}  // namespace
