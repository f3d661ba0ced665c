// One real page rewritten through the test driver and saved whole: the
// secret leaves the file in every form it was written, and what lies outside
// the marks stays.

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "redact_fixture.hpp"

using namespace redact_test;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Marks from `pdftotext -bbox` of the fixture (top-left origin turned into
// PDF space on the 792 pt page): the word "SECRET-4711" on five lines (the
// last still under the spacing of the third), half
// of the PNG picture, the JPEG, the inline image, the second triangle and a
// piece of the stroked line.
std::vector<Rect> fixture_marks() {
  return {{110.676, 737.516, 190.032, 748.616}, {110.676, 707.516, 190.512, 718.616},
          {120.676, 677.516, 210.032, 688.616}, {125.224, 647.18, 216.848, 661.136},
          {120.676, 617.516, 210.032, 628.616}, {60, 440, 136, 520},
          {295, 445, 435, 520},                 {445, 445, 495, 475},
          {290, 290, 350, 350},                 {440, 320, 460, 360}};
}

struct Redacted {
  cos::Document doc = cos::Document::new_empty();
  redact::ApplyReport report;
  cos::Buffer saved;
};

Redacted redact_fixture() {
  Redacted out;
  out.doc = load_bytes(read_file(std::string(QUILL_TEST_DATA) + "/marked_page.pdf"));
  // Let page 2 paint the very image page 1 paints, and give that image an
  // XMP packet, as real files do.
  const auto list = pages(out.doc);
  auto first = page_resources(out.doc, list[0]);
  const cos::Object image_ref = *resource_subdictionary_of(out.doc, first, "XObject").get("ImF");
  auto second_page = page_dictionary(out.doc, list[1].id);
  auto second = page_resources(out.doc, list[1]);
  cos::Dictionary second_xobjects;
  second_xobjects.set("ImF", image_ref);
  second.set("XObject", cos::Object(second_xobjects));
  second_page.set("Resources", cos::Object(second));
  out.doc.set_object(list[1].id.number, list[1].id.generation, cos::Object(second_page));
  auto image = *out.doc.get_object(image_ref.as_reference()->number);
  image.as_stream_mut()->dict.set("Metadata", cos::Object::reference(out.doc.add_object(cos::Object::new_string("thumb"))));
  out.doc.set_object(image_ref.as_reference()->number, 0, std::move(image));

  auto report = redact_page(out.doc, 0, fixture_marks());
  if (!report) {
    ADD_FAILURE() << report.error().message();
    return out;
  }
  out.report = *report;
  out.saved = save_full(out.doc);
  return out;
}

}  // namespace

TEST(RedactPage, TheSecretLeavesTheFile) {
  Redacted r = redact_fixture();
  EXPECT_EQ(r.report.glyphs_removed, 5u * 11u);
  EXPECT_EQ(r.report.images_redacted, 1u);
  EXPECT_EQ(r.report.images_removed, 2u);  // the JPEG and the inline image
  EXPECT_EQ(r.report.alternates_cleared, 1u);
  EXPECT_GE(r.report.paths_clipped, 2u);
  EXPECT_EQ(verify_page(r.doc, 0, fixture_marks()), 0u);

  const std::string path = ::testing::TempDir() + "redacted_page.pdf";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(r.saved.data()), r.saved.size());
  std::cout << "written " << path << "\n";

  // Every object of the saved file, streams decoded.
  auto saved = load_bytes(std::string(r.saved.begin(), r.saved.end()));
  const std::string jpeg = read_file(std::string(QUILL_TEST_DATA) + "/photo.jpg");
  for (const std::uint32_t n : saved.object_numbers()) {
    const auto object = saved.get_object(n);
    cos::Bytes text;
    object->write(text);
    if (const cos::Stream* stream = object->as_stream())
      if (auto decoded = stream->decode_lenient(redact::limits::decode_limit)) text.append(decoded->begin(), decoded->end());
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << n;
    EXPECT_EQ(text.find("4711"), std::string::npos) << n;
    EXPECT_EQ(text.find("300 300 m"), std::string::npos) << n;
    EXPECT_EQ(text.find("01234567"), std::string::npos) << n;
    if (!jpeg.empty()) {
      EXPECT_EQ(text.find(jpeg.substr(0, 64)), std::string::npos) << n;
    }
  }
}

TEST(RedactPage, OtherPagesKeepTheOriginalAndTheOutputIsStable) {
  Redacted a = redact_fixture();
  Redacted b = redact_fixture();
  EXPECT_EQ(a.saved, b.saved);
  const auto list = pages(a.doc);
  const auto first = resource_subdictionary_of(a.doc, page_resources(a.doc, list[0]), "XObject");
  const auto second = resource_subdictionary_of(a.doc, page_resources(a.doc, list[1]), "XObject");
  ASSERT_TRUE(second.get("ImF"));
  EXPECT_FALSE(first.contains_key("ImF"));
  ASSERT_TRUE(first.get("BFRedacted1"));
  const auto original = a.doc.get_object(second.get("ImF")->as_reference()->number);
  const auto copy = a.doc.get_object(first.get("BFRedacted1")->as_reference()->number);
  ASSERT_TRUE(original->is_stream() && copy->is_stream());
  EXPECT_TRUE(original->as_stream()->dict.contains_key("Metadata"));
  EXPECT_FALSE(copy->as_stream()->dict.contains_key("Metadata"));
  const auto before = *original->as_stream()->decode_strict();
  const auto after = *copy->as_stream()->decode_strict();
  ASSERT_EQ(before.size(), after.size());
  // The mark covers image columns 0..31 of 64 (x 72..136 of 72..200).
  const std::size_t row = 64 * 3;
  for (std::size_t y = 0; y < 32; ++y) {
    for (std::size_t x = 0; x < 64; ++x) {
      for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t i = y * row + x * 3 + c;
        if (x < 32)
          ASSERT_EQ(after[i], 0) << x << "," << y;
        else
          ASSERT_EQ(after[i], before[i]) << x << "," << y;
      }
    }
  }
}

TEST(RedactPage, AFormSharedByTwoPagesIsCopiedForTheMarkedPageOnly) {
  auto doc = make_document({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                            {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources 5 0 R >>"},
                            {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>"},
                            {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>"},
                            {5, "<< /XObject << /Fm 7 0 R >> >>"},
                            {6, stream_text("", "q 1 0 0 1 100 100 cm /Fm Do Q")},
                            {7, stream_text("/Type /XObject /Subtype /Form /BBox [0 0 200 50]",
                                            "BT /F1 12 Tf 0 10 Td (Account SECRET) Tj ET")}});
  auto report = redact_page(doc, 0, {{100, 100, 300, 150}});
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(report->forms_replaced, 1u);
  EXPECT_EQ(verify_page(doc, 0, {{100, 100, 300, 150}}), 0u);
  const auto list = pages(doc);
  const auto first = resource_subdictionary_of(doc, page_resources(doc, list[0]), "XObject");
  const auto second = resource_subdictionary_of(doc, page_resources(doc, list[1]), "XObject");
  EXPECT_FALSE(first.contains_key("Fm"));
  EXPECT_TRUE(first.contains_key("BFRedacted1"));
  ASSERT_TRUE(second.get("Fm"));
  EXPECT_EQ(*second.get("Fm")->as_reference(), (cos::ObjectId{7, 0}));
  // The other page still shows the form as it was, from the shared stream.
  EXPECT_EQ(*page_dictionary(doc, list[1].id).get("Contents")->as_reference(), (cos::ObjectId{6, 0}));
  EXPECT_NE(doc.get_object(7)->as_stream()->data.view().find("SECRET"), std::string::npos);
}
