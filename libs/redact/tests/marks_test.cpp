#include <gtest/gtest.h>

#include "redact/marks.hpp"
#include "redact_fixture.hpp"

namespace {

using namespace redact_test;

// One page whose Annots are the given objects 4.. (as text), in order.
cos::Document page_with_annotations(const std::vector<std::string>& annots, const std::string& extra_annots = "") {
  std::map<std::uint32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
  };
  std::string refs;
  for (std::size_t i = 0; i < annots.size(); ++i) {
    objects[static_cast<std::uint32_t>(10 + i)] = annots[i];
    refs += fmt::format("{} 0 R ", 10 + i);
  }
  objects[3] = fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [{}{}] >>", refs,
                           extra_annots);
  return make_document(objects);
}

redact::RedactionMark only_mark(const std::string& entries) {
  cos::Document doc = page_with_annotations({"<< /Type /Annot /Subtype /Redact " + entries + " >>"});
  const redact::MarkList list = redact::read_marks(doc);
  EXPECT_EQ(list.marks.size(), 1u) << entries;
  return list.marks.empty() ? redact::RedactionMark{} : list.marks.front();
}

TEST(Marks, AreasFromQuadPointsOrRect) {
  struct Case {
    std::string entries;
    std::vector<Rect> areas;  // empty: no mark
  };
  const std::vector<Case> cases = {
      {"/QuadPoints [10 20 30 20 10 5 30 5]", {{10, 5, 30, 20}}},
      {"/QuadPoints [10 20 30 20 10 5 30 5 99] /Rect [0 0 1 1]", {{10, 5, 30, 20}}},
      {"/QuadPoints [10 20 30 20 10 5 30] /Rect [100 200 50 80]", {{50, 80, 100, 200}}},
      {"/QuadPoints [0 0 1 0 0 1 1 1 5 5 6 5 5 6 6 6]", {{0, 0, 1, 1}, {5, 5, 6, 6}}},
      {"/QuadPoints 20 0 R /Rect [1 2 3 4]", {{1, 2, 3, 4}}},
      {"/Rect [1 2 3]", {}},
      {"/Rect [1 2 3 1e400]", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    cos::Document doc = page_with_annotations({"<< /Type /Annot /Subtype /Redact " + c.entries + " >>",
                                               "[10 20 30 20 10 5 30 5]"});
    const redact::MarkList list = redact::read_marks(doc);
    if (c.areas.empty()) {
      EXPECT_TRUE(list.marks.empty()) << c.entries;
      EXPECT_EQ(list.without_area, std::vector<std::size_t>{0}) << c.entries;
      continue;
    }
    ASSERT_EQ(list.marks.size(), 1u) << c.entries;
    EXPECT_TRUE(list.without_area.empty());
    const auto& areas = list.marks[0].areas;
    ASSERT_EQ(areas.size(), c.areas.size()) << c.entries;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      EXPECT_EQ(areas[i][0], c.areas[i][0]) << c.entries;
      EXPECT_EQ(areas[i][1], c.areas[i][1]) << c.entries;
      EXPECT_EQ(areas[i][2], c.areas[i][2]) << c.entries;
      EXPECT_EQ(areas[i][3], c.areas[i][3]) << c.entries;
    }
    EXPECT_EQ(list.marks[0].id, (cos::ObjectId{10, 0}));
  }
}

TEST(Marks, RectElementsMayBeReferences) {
  cos::Document doc = page_with_annotations({"<< /Subtype /Redact /Rect [11 0 R 5 6 7] >>", "1"});
  const redact::MarkList list = redact::read_marks(doc);
  ASSERT_EQ(list.marks.size(), 1u);
  EXPECT_EQ(list.marks[0].areas[0][0], 1);
}

TEST(Marks, FillColour) {
  EXPECT_EQ(only_mark("/Rect [0 0 1 1] /IC [0 0 0 1]").fill, (redact::Colour{0, 0, 0}));
  EXPECT_EQ(only_mark("/Rect [0 0 1 1] /IC [0.5]").fill, (redact::Colour{0.5, 0.5, 0.5}));
  EXPECT_EQ(only_mark("/Rect [0 0 1 1] /IC [1 0 0.25]").fill, (redact::Colour{1, 0, 0.25}));
  EXPECT_EQ(only_mark("/Rect [0 0 1 1] /IC [0.5 0 0 0.5]").fill, (redact::Colour{0.25, 0.5, 0.5}));
  EXPECT_FALSE(only_mark("/Rect [0 0 1 1] /IC [1 0]").fill);
  EXPECT_FALSE(only_mark("/Rect [0 0 1 1]").fill);
}

TEST(Marks, AppearanceString) {
  struct Case {
    std::string da;
    redact::MarkFont font;
    double size;
    redact::Colour colour;
  };
  const std::vector<Case> cases = {
      {"(/TiRo 9 Tf 0 0 1 rg)", redact::MarkFont::Times, 9, {0, 0, 1}},
      {"(/Helv 12 Tf 0.5 g 1 0 0 rg)", redact::MarkFont::Helvetica, 12, {1, 0, 0}},
      {"(1 0 0 rg 0.5 g)", redact::MarkFont::Helvetica, 0, {0.5, 0.5, 0.5}},
      {"(//Cour -4 Tf)", redact::MarkFont::Courier, 0, {1, 0, 0}},
      {"(/courier 5 Tf)", redact::MarkFont::Helvetica, 5, {1, 0, 0}},
      {"(/Times-Roman x Tf x 0 0 rg)", redact::MarkFont::Times, 0, {1, 0, 0}},
      {"(g)", redact::MarkFont::Helvetica, 0, {1, 0, 0}},
      {"/NotAString", redact::MarkFont::Helvetica, 0, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    const redact::RedactionMark mark = only_mark("/Rect [0 0 1 1] /DA " + c.da);
    EXPECT_EQ(mark.font, c.font) << c.da;
    EXPECT_EQ(mark.font_size, c.size) << c.da;
    EXPECT_EQ(mark.text_colour, c.colour) << c.da;
  }
}

TEST(Marks, AlignmentRepeatAndOverlayText) {
  const std::vector<std::pair<std::string, int>> alignments = {
      {"2", 2}, {"7", 2}, {"-1", 0}, {"1.0", 1}, {"1.5", 1}, {"0.0", 0}, {"/Left", 1}, {"", 1}};
  for (const auto& [q, expected] : alignments) {
    const std::string entry = q.empty() ? "" : "/Q " + q;
    EXPECT_EQ(only_mark("/Rect [0 0 1 1] " + entry).alignment, expected) << q;
  }
  EXPECT_TRUE(only_mark("/Rect [0 0 1 1] /Repeat true").repeat);
  EXPECT_FALSE(only_mark("/Rect [0 0 1 1] /Repeat 1").repeat);
  EXPECT_EQ(only_mark("/Rect [0 0 1 1] /OverlayText (b\\(6\\))").overlay_text, "b(6)");
  EXPECT_EQ(only_mark("/Rect [0 0 1 1] /OverlayText <FEFF03A9>").overlay_text, "\xCE\xA9");
  EXPECT_EQ(only_mark("/Rect [0 0 1 1] /OverlayText 5").overlay_text, "");
}

TEST(Marks, RedactAnnotationsThatCantBeAppliedAreListed) {
  // A direct Redact dictionary and one whose Subtype is a reference are
  // drawn by viewers, so applying must refuse rather than skip them.
  cos::Document doc = page_with_annotations(
      {"<< /Subtype 11 0 R /Rect [0 0 10 10] >>", "/Redact", "<< /Subtype /Redact /Rect [0 0 5 5] >>",
       "<< /Subtype /Square /Rect [0 0 5 5] >>"},
      "<< /Subtype /Redact /Rect [0 0 9 9] >>");
  const redact::MarkList list = redact::read_marks(doc);
  ASSERT_EQ(list.marks.size(), 1u);
  EXPECT_EQ(list.marks[0].id, (cos::ObjectId{12, 0}));
  EXPECT_EQ(list.without_area, (std::vector<std::size_t>{0, 0}));
}

TEST(Marks, ClearRemovesMarksAndTheirPopups) {
  cos::Document doc = page_with_annotations({"<< /Subtype /Redact /Rect [0 0 5 5] /Popup 11 0 R >>",
                                             "<< /Subtype /Popup /Parent 10 0 R /Rect [0 0 5 5] >>",
                                             "<< /Subtype /Square /Rect [0 0 5 5] >>"},
                                            "<< /Subtype /Text /Rect [0 0 1 1] >>");
  const auto removed = redact::clear_marks(doc, std::nullopt);
  ASSERT_TRUE(removed.has_value()) << removed.error().message();
  EXPECT_EQ(*removed, 1u);
  const cos::Dictionary page = *doc.get_dictionary(cos::Object::reference(3));
  const cos::Array& annots = *page.get("Annots")->as_array();
  ASSERT_EQ(annots.size(), 2u);
  EXPECT_EQ(annots[0].as_reference(), (cos::ObjectId{12, 0}));
  EXPECT_TRUE(annots[1].is_dictionary());
  EXPECT_TRUE(redact::read_marks(doc).marks.empty());
  EXPECT_TRUE(redact::clear_marks(doc, std::nullopt).error().is<redact::RedactError::NoMarks>());
}

TEST(Marks, ClearLeavesPagesWithoutMarksAndWritesEmptyArrays) {
  cos::Document doc = make_document({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Annots 5 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R /Annots [7 0 R] >>"},
      {5, "[6 0 R]"},
      {6, "<< /Subtype /Redact /Rect [0 0 5 5] >>"},
      {7, "<< /Subtype /Redact /Rect [0 0 5 5] >>"},
  });
  const cos::DocumentCheckpoint before = doc.checkpoint();
  const std::vector<std::size_t> second = {1};
  ASSERT_TRUE(redact::clear_marks(doc, std::span<const std::size_t>(second)).has_value());
  // The first page still holds its mark through the indirect array.
  EXPECT_EQ(redact::read_marks(doc).marks.size(), 1u);
  EXPECT_TRUE(doc.get_dictionary(cos::Object::reference(3))->get("Annots")->is_reference());
  const cos::Dictionary second_page = *doc.get_dictionary(cos::Object::reference(4));
  const cos::Object* annots = second_page.get("Annots");
  ASSERT_TRUE(annots->is_array());
  EXPECT_TRUE(annots->as_array()->empty());
  EXPECT_FALSE(before.matches(doc));

  const std::vector<std::size_t> none = {7};
  cos::Document untouched = doc.clone();
  const cos::DocumentCheckpoint mid = untouched.checkpoint();
  EXPECT_TRUE(redact::clear_marks(untouched, std::span<const std::size_t>(none)).error().is<redact::RedactError::NoMarks>());
  EXPECT_TRUE(mid.matches(untouched));
}

TEST(Marks, ClearAlsoRemovesMarksThatCantBeApplied) {
  cos::Document doc = page_with_annotations({"<< /Subtype /Redact /Rect [0 0 5] >>"},
                                            "<< /Subtype /Redact /Rect [0 0 9 9] >>");
  ASSERT_EQ(redact::read_marks(doc).without_area.size(), 2u);
  const auto removed = redact::clear_marks(doc, std::nullopt);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(*removed, 2u);
  EXPECT_TRUE(redact::read_marks(doc).without_area.empty());
}

TEST(Marks, AnnotationIds) {
  cos::Document doc = page_with_annotations({"<< /Subtype /Square >>", "<< /Subtype /Text >>"},
                                            "<< /Subtype /Text >>");
  const cos::ObjectIdSet ids = redact::annotation_ids(doc);
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_TRUE(ids.contains({10, 0}));
  EXPECT_FALSE(ids.contains({10, 1}));
}

}  // namespace
