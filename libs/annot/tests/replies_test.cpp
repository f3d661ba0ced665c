#include "annot/replies.hpp"

#include <gtest/gtest.h>

#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::parse;
using testing::text;

cos::Document page_with(std::string_view annots,
                        std::initializer_list<std::pair<std::uint32_t, std::string_view>> objects) {
  auto doc = make_doc({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}});
  std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]";
  if (!annots.empty()) page += " /Annots " + std::string(annots);
  doc.set_object(3, 0, parse(page + " >>"));
  for (const auto& [number, object] : objects) doc.set_object(number, 0, parse(object));
  return doc;
}

const cos::Dictionary& listed_at(const cos::Document& doc, std::size_t index, cos::ObjectPtr& holder) {
  const auto entries = page_annotations(doc, 3);
  holder = doc.get_object(entries.at(index).as_reference()->number);
  return *holder->as_dictionary();
}

TEST(Replies, AReplyCopiesRectAndColourAndPointsAtTheComment) {
  auto doc = page_with("[10 0 R]", {{10, "<< /Subtype /Square /Rect [10 10 20 20] /C [1 0 0] >>"}});
  auto index = add_reply(doc, 0, 0, "Looks good", "Ann", EditMeta{"id-1", "D:20250101000000Z"}, std::nullopt);
  ASSERT_TRUE(index) << index.error().message();
  EXPECT_EQ(*index, 1u);
  cos::ObjectPtr holder;
  const cos::Dictionary& reply = listed_at(doc, 1, holder);
  EXPECT_EQ(text(*reply.get("Rect")), "[10 10 20 20]");
  EXPECT_EQ(text(*reply.get("C")), "[1 0 0]");
  EXPECT_EQ(reply.get_reference("IRT"), (cos::ObjectId{10, 0}));
  EXPECT_EQ(text(*reply.get("F")), "28");
  EXPECT_EQ(reply.get_name("Name"), std::optional<std::string_view>("Comment"));
  EXPECT_EQ(reply.get("State"), nullptr);
  EXPECT_EQ(reply.get("Subj"), nullptr);
  EXPECT_NE(reply.get("AP"), nullptr);
  // A reply to the reply is created like any other.
  ASSERT_EQ(add_reply(doc, 0, 1, "again", "", EditMeta{}, std::nullopt), 2u);
  const cos::Dictionary& second = listed_at(doc, 2, holder);
  EXPECT_EQ(second.get_reference("IRT"), page_annotations(doc, 3)[1].as_reference());
  EXPECT_EQ(second.get("T"), nullptr);
}

TEST(Replies, StatusWithoutAuthorAndMarkWithoutColour) {
  auto doc = page_with("", {});
  doc.set_object(3, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [<< /Subtype /Text /C [0 0 1] >>] >>"));
  ASSERT_EQ(set_review_status(doc, 0, 0, ReviewStatus::Accepted, "", EditMeta{}), 1u);
  cos::ObjectPtr holder;
  const cos::Dictionary& status = listed_at(doc, 1, holder);
  EXPECT_EQ(text(*status.get("Contents")), "(Accepted set by unknown)");
  EXPECT_EQ(status.get("T"), nullptr);
  EXPECT_EQ(text(*status.get("State")), "(Accepted)");
  EXPECT_EQ(text(*status.get("StateModel")), "(Review)");
  EXPECT_EQ(text(*status.get("Rect")), "[0 0 0 0]");

  ASSERT_EQ(set_marked(doc, 0, 0, true, "Bo", EditMeta{}), 2u);
  const cos::Dictionary& mark = listed_at(doc, 2, holder);
  EXPECT_EQ(text(*mark.get("Contents")), "(Marked set by Bo)");
  EXPECT_EQ(text(*mark.get("F")), "30");
  EXPECT_EQ(text(*mark.get("StateModel")), "(Marked)");
  EXPECT_EQ(mark.get("C"), nullptr);
  EXPECT_EQ(mark.get("AP"), nullptr);
}

TEST(Replies, PopupsAndMissingCommentsAreRefusedBeforeAnythingIsCreated) {
  auto doc = page_with("[10 0 R]", {{10, "<< /Subtype /Popup /Rect [0 0 1 1] >>"}});
  const auto before = doc.changed_object_numbers();
  EXPECT_EQ(add_reply(doc, 0, 0, "x", "", EditMeta{}, std::nullopt).error().message(), "pop-ups can't be replied to");
  EXPECT_EQ(set_marked(doc, 0, 0, false, "", EditMeta{}).error().message(), "pop-ups can't be marked");
  EXPECT_TRUE(set_review_status(doc, 0, 1, ReviewStatus::None, "", EditMeta{}).error().is<AnnotError::NoSuchComment>());
  EXPECT_EQ(doc.changed_object_numbers(), before);
}

}  // namespace
}  // namespace quill::annot
