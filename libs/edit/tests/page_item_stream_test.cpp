#include <edit/page_item_stream.hpp>

#include <gtest/gtest.h>

#include <testkit/memory_document.hpp>

using namespace quill;

namespace {

cos::Document two_pages(std::string_view first_page) {
  return testkit::make_doc({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources << /Font << /F1 9 0 R >> >> >>"},
      {3, first_page},
      {4, "<< /Type /Page /Parent 2 0 R >>"},
      {5, "<< /Length 0 >>"},
  });
}

std::string stream_text(const cos::Document& doc, const cos::Object& reference) {
  const cos::ObjectPtr object = doc.resolve(reference);
  const auto bytes = object->as_stream()->decode_strict();
  EXPECT_TRUE(bytes.has_value());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

TEST(PageItemStream, WrapsTheOwnContentAndAppendsTheMarkedItem) {
  cos::Document doc = two_pages("<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
  const auto id = edit::add_page_item_stream(doc, 0, "Redaction", "0 0 1 1 re f");
  ASSERT_TRUE(id) << id.error().message();

  const cos::Dictionary page = *doc.get_object(3)->as_dictionary();
  const cos::Array& contents = *page.get("Contents")->as_array();
  ASSERT_EQ(contents.size(), 4u);
  EXPECT_EQ(stream_text(doc, contents[0]), "q\n");
  EXPECT_EQ(*contents[1].as_reference(), (cos::ObjectId{5, 0}));
  EXPECT_EQ(stream_text(doc, contents[2]), "\nQ\n");
  EXPECT_EQ(*contents[3].as_reference(), *id);
  EXPECT_EQ(stream_text(doc, contents[3]), "0 0 1 1 re f");
  const cos::ObjectPtr item = doc.get_object(id->number);
  EXPECT_EQ(testkit::text(*item->as_stream()->dict.get("BFMark")), "/Redaction");

  // The inherited fonts stay next to the added ones, on the page itself.
  const cos::Dictionary& fonts = *page.get("Resources")->as_dictionary()->get("Font")->as_dictionary();
  for (const char* key : {"F1", "BFHelv", "BFTimes", "BFCour"}) EXPECT_TRUE(fonts.contains_key(key)) << key;
  EXPECT_EQ(testkit::text(*fonts.get("BFTimes")->as_dictionary()->get("BaseFont")), "/Times-Roman");
}

TEST(PageItemStream, PageWithoutContentGetsOnlyTheItem) {
  cos::Document doc = two_pages("<< /Type /Page /Parent 2 0 R >>");
  const auto id = edit::add_page_item_stream(doc, 1, "Stamp", "BT ET");
  ASSERT_TRUE(id);
  const cos::Array& contents = *doc.get_object(4)->as_dictionary()->get("Contents")->as_array();
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_EQ(*contents[0].as_reference(), *id);
}

TEST(PageItemStream, PagePastTheEndIsMissing) {
  cos::Document doc = two_pages("<< /Type /Page /Parent 2 0 R >>");
  const auto id = edit::add_page_item_stream(doc, 2, "Redaction", "");
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().message(), "page 3 does not exist");
}
