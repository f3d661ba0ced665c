#include "annot/replace_text.hpp"

#include <gtest/gtest.h>

#include "annot/edit_frame.hpp"
#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::parse;
using testing::text;

cos::Document one_page() {
  auto doc = make_doc({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}});
  doc.set_object(3, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"));
  return doc;
}

TEST(ReplaceText, StrikeoutThenLinkedCaretAtTheEndOfTheLastLine) {
  auto doc = one_page();
  const std::vector<Quad> quads = {{50, 130, 300, 130, 50, 120, 300, 120}, {150, 110, 200, 110, 150, 100, 200, 100}};
  auto index = replace_text(doc, 0, quads, "new words", "Ann", {}, {}, EditMeta{"a", std::nullopt}, EditMeta{"b", std::nullopt});
  ASSERT_TRUE(index) << index.error().message();
  EXPECT_EQ(*index, 0u);
  const auto entries = page_annotations(doc, 3);
  ASSERT_EQ(entries.size(), 2u);
  const cos::Dictionary strikeout = annotation_dict(doc, entries[0].as_reference()->number);
  const cos::Dictionary caret = annotation_dict(doc, entries[1].as_reference()->number);
  EXPECT_EQ(strikeout.get_name("IT"), std::optional<std::string_view>("StrikeOutTextEdit"));
  EXPECT_EQ(strikeout.get("IRT"), nullptr);
  EXPECT_EQ(caret.get_reference("IRT"), entries[0].as_reference());
  EXPECT_EQ(caret.get_name("RT"), std::optional<std::string_view>("Group"));
  EXPECT_EQ(text(*caret.get("Subj")), "(Replace Text)");
  EXPECT_EQ(text(*caret.get("Contents")), "(new words)");
  std::vector<double> rect;
  for (const cos::Object& n : *caret.get("Rect")->as_array()) rect.push_back(*n.as_number());
  ASSERT_EQ(rect.size(), 4u);
  EXPECT_NEAR(rect[0], 197, 1e-9);
  EXPECT_NEAR(rect[1], 96.4, 1e-9);
  EXPECT_NEAR(rect[2], 203, 1e-9);
  EXPECT_NEAR(rect[3], 102.4, 1e-9);
}

TEST(ReplaceText, NothingSelected) {
  auto doc = one_page();
  EXPECT_EQ(replace_text(doc, 0, {}, "x", "", {}, {}, {}, {}).error().message(), "select the text to replace first");
}

}  // namespace
}  // namespace quill::annot
