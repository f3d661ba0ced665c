#include "annot/deletion.hpp"

#include <gtest/gtest.h>

#include "annot/comment_lookup.hpp"
#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::parse;

// One page (object 3) with the given /Annots; objects from 10 on as given.
cos::Document page_with(std::string_view annots,
                        std::initializer_list<std::pair<std::uint32_t, std::string_view>> objects) {
  auto doc = make_doc({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}});
  doc.set_object(3, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + std::string(annots) + " >>"));
  for (const auto& [number, object] : objects) doc.set_object(number, 0, parse(object));
  return doc;
}

std::vector<std::uint32_t> listed(const cos::Document& doc) {
  std::vector<std::uint32_t> out;
  for (const cos::Object& entry : page_annotations(doc, 3))
    out.push_back(entry.as_reference() ? entry.as_reference()->number : 0);
  return out;
}

TEST(DeleteComment, TakesRepliesAtAnyDepthAndAllTheirPopups) {
  // 10 is the comment, 11 and 12 answer it, 13 answers 12, 14 is 10's pop-up
  // and 15 a pop-up of 13 that only names its parent; 16 stays.
  auto doc = page_with("[13 0 R 10 0 R 16 0 R 11 0 R 12 0 R 15 0 R 14 0 R]",
                       {{10, "<< /Subtype /Text /Popup 14 0 R >>"},
                        {11, "<< /Subtype /Text /IRT 10 0 R >>"},
                        {12, "<< /Subtype /Text /IRT 10 0 R >>"},
                        {13, "<< /Subtype /Text /IRT 12 0 R >>"},
                        {14, "<< /Subtype /Popup /Parent 10 0 R >>"},
                        {15, "<< /Subtype /Popup /Parent 13 0 R >>"},
                        {16, "<< /Subtype /Square /Popup 17 0 R >>"}});
  ASSERT_TRUE(delete_comment(doc, 0, 1));
  EXPECT_EQ(listed(doc), std::vector<std::uint32_t>{16});
}

TEST(DeleteComment, AReplyGoesAloneWithItsPopup) {
  auto doc = page_with("[10 0 R 11 0 R 12 0 R]", {{10, "<< /Subtype /Text >>"},
                                                  {11, "<< /Subtype /Text /IRT 10 0 R /Popup 12 0 R >>"},
                                                  {12, "<< /Subtype /Popup >>"}});
  ASSERT_TRUE(delete_comment(doc, 0, 1));
  EXPECT_EQ(listed(doc), std::vector<std::uint32_t>{10});
}

TEST(DeleteComment, DirectEntryAndLastEntry) {
  auto doc = page_with("[<< /Subtype /Link >> 10 0 R]", {{10, "<< /Subtype /Text >>"}});
  ASSERT_TRUE(delete_comment(doc, 0, 0));
  EXPECT_EQ(listed(doc), std::vector<std::uint32_t>{10});
  ASSERT_TRUE(delete_comment(doc, 0, 0));
  EXPECT_EQ(doc.get_object(3)->as_dictionary()->get("Annots"), nullptr);
}

TEST(DeleteComment, RefusalsChangeNothing) {
  auto doc = page_with("[10 0 R]", {{10, "<< /Subtype /Text /F 132 >>"}});
  const auto before = doc.changed_object_numbers();
  auto locked = delete_comment(doc, 0, 0);
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().message(), "the comment is locked");
  EXPECT_TRUE(delete_comment(doc, 0, 1).error().is<AnnotError::NoSuchComment>());
  EXPECT_TRUE(delete_comment(doc, 1, 0).error().is<AnnotError::PageOutOfRange>());
  EXPECT_EQ(doc.changed_object_numbers(), before);
}

}  // namespace
}  // namespace quill::annot
