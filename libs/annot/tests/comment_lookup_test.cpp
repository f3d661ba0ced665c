#include "annot/comment_lookup.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "annot/numbers.hpp"
#include "annot/page_walk.hpp"
#include "annot/vocabulary.hpp"
#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::parse;

std::vector<std::uint32_t> numbers(const std::vector<cos::ObjectId>& ids) {
  std::vector<std::uint32_t> out;
  for (const auto& id : ids) out.push_back(id.number);
  return out;
}

TEST(PageIds, CyclicSharedAndOddTreesYieldEachPageOnce) {
  auto doc = make_doc({{1, "<< /Pages 2 0 R >>"},
                       {2, "<< /Type /Pages /Kids [2 0 R 3 0 R 3 0 R 4 0 R 5 0 R 6 0 R 8 0 R] >>"},
                       {3, "<< /Type /Page >>"},
                       {4, "<< /Type /Page /Kids [7 0 R] >>"},
                       {5, "<< >>"},
                       {6, "<< /Type /Pages /Kids 9 0 R >>"},
                       {7, "<< /Type /Page >>"},
                       {8, "<< /Type /Pages >>"},
                       {9, "[7 0 R 10 0 R]"},
                       {10, "<< /Foo 1 >>"}});
  auto ids = page_ids(doc);
  ASSERT_TRUE(ids);
  EXPECT_EQ(numbers(*ids), (std::vector<std::uint32_t>{3, 4, 5, 7, 10, 8}));
}

TEST(PageIds, NoPageTree) {
  for (auto [objects, trailer] : {std::pair{"<< /Pages 2 0 R >>", "<< >>"},
                                  std::pair{"<< /Pages 2 0 R >>", "<< /Root 5 >>"},
                                  std::pair{"<< /Pages << >> >>", "<< /Root 1 0 R >>"},
                                  std::pair{"7", "<< /Root 1 0 R >>"}}) {
    auto doc = make_doc({{1, objects}}, trailer);
    auto ids = page_ids(doc);
    ASSERT_FALSE(ids);
    EXPECT_EQ(ids.error().message(), "the document has no page tree");
  }
}

TEST(PageIds, EmptyTreeIsNoError) {
  auto doc = make_doc({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}});
  auto ids = page_ids(doc);
  ASSERT_TRUE(ids);
  EXPECT_TRUE(ids->empty());
}

cos::Document one_page(std::string_view annots, std::initializer_list<std::pair<std::uint32_t, std::string_view>> more = {}) {
  std::string page = "<< /Type /Page " + std::string(annots) + " >>";
  auto doc = make_doc({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, page}});
  for (const auto& [n, text] : more) doc.set_object(n, 0, parse(text));
  return doc;
}

TEST(LocateComment, DirectDictionaryBecomesIndirectOnce) {
  auto doc = one_page("/Annots [<< /Subtype /Text >> 12 0 R]", {{12, "<< /Subtype /Square >>"}});
  auto first = locate_comment(doc, 0, 0);
  ASSERT_TRUE(first) << first.error().message();
  const std::uint32_t n = first->annotation.number;
  EXPECT_NE(n, 12u);
  EXPECT_EQ(first->page, (cos::ObjectId{3, 0}));
  auto annots = page_annotations(doc, 3);
  ASSERT_EQ(annots.size(), 2u);
  EXPECT_TRUE(annots[0].eq(cos::Object::reference(n)));
  EXPECT_TRUE(doc.get_object(n)->as_dictionary()->get("Subtype")->is_name("Text"));
  const auto count = doc.object_numbers().size();
  auto second = locate_comment(doc, 0, 0);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->annotation.number, n);
  EXPECT_EQ(doc.object_numbers().size(), count);
  auto other = locate_comment(doc, 0, 1);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->annotation, (cos::ObjectId{12, 0}));
}

TEST(LocateComment, Refusals) {
  auto doc = one_page("/Annots [1 2 0 R 99 0 R 12 0 R 13 0 R]", {{12, "<< >>"}, {13, "(x)"}});
  EXPECT_EQ(locate_comment(doc, 1, 0).error().message(), "page 2 does not exist");
  EXPECT_EQ(locate_comment(doc, 0, 5).error().message(), "there is no comment 5 on page 0");
  EXPECT_EQ(locate_comment(doc, 0, 0).error().message(), "there is no comment 0 on page 0");
  EXPECT_EQ(locate_comment(doc, 0, 2).error().message(), "there is no comment 2 on page 0");
  EXPECT_EQ(locate_comment(doc, 0, 4).error().message(), "there is no comment 4 on page 0");
  EXPECT_TRUE(locate_comment(doc, 0, 3));
}

TEST(SetPageAnnotations, DirectAndReferencedArrays) {
  auto direct = one_page("/Annots [5 0 R]");
  ASSERT_TRUE(set_page_annotations(direct, {3, 0}, {}));
  EXPECT_FALSE(direct.get_object(3)->as_dictionary()->contains_key("Annots"));

  auto referenced = one_page("/Annots 20 0 R", {{20, "[5 0 R]"}});
  ASSERT_TRUE(set_page_annotations(referenced, {3, 0}, {}));
  EXPECT_TRUE(referenced.get_object(20)->eq(parse("[]")));
  EXPECT_TRUE(referenced.get_object(3)->as_dictionary()->get("Annots")->eq(parse("20 0 R")));

  auto broken = make_doc({{1, "<< /Pages 2 0 R >>"}, {3, "7"}});
  EXPECT_EQ(set_page_annotations(broken, {3, 0}, {}).error().message(),
            cos::Error::not_a_dictionary({3, 0}).message());
}

TEST(Flags, IntegralValuesAndReferences) {
  auto doc = make_doc({{1, "<< /F 132 >>"}, {2, "<< /F 4.0 >>"}, {3, "<< /F 4.5 >>"}, {4, "<< /F 12 0 R >>"},
                       {12, "128"}, {5, "<< >>"}});
  EXPECT_EQ(annotation_flags(doc, 1), 132);
  EXPECT_EQ(annotation_flags(doc, 2), 4);
  EXPECT_EQ(annotation_flags(doc, 3), 0);
  EXPECT_EQ(annotation_flags(doc, 4), 128);
  EXPECT_EQ(annotation_flags(doc, 5), 0);
}

TEST(Vocabulary, IconsEndingsAndNumbers) {
  auto dict = [](std::string_view text) { return *parse(text).as_dictionary(); };
  EXPECT_EQ(note_icon_of(dict("<< /Name /Key >>")), 4);
  EXPECT_EQ(note_icon_of(dict("<< /Name /Star >>")), 1);
  EXPECT_EQ(note_icon_of(dict("<< >>")), 1);
  using V = std::optional<std::vector<std::uint8_t>>;
  EXPECT_EQ(line_endings_of(dict("<< /Subtype /Line /LE [/OpenArrow /None] >>")), (V{{4, 0}}));
  EXPECT_EQ(line_endings_of(dict("<< /Subtype /Line /LE [/Foo /None] >>")), V{});
  EXPECT_EQ(line_endings_of(dict("<< /Subtype /Line >>")), (V{{0, 0}}));
  EXPECT_EQ(line_endings_of(dict("<< /Subtype /FreeText /CL [1 2 3 4] >>")), (V{{0}}));
  EXPECT_EQ(line_endings_of(dict("<< /Subtype /FreeText >>")), V{});
  auto doc = make_doc({{1, "<< >>"}});
  EXPECT_EQ(f32_array(doc, dict("<< /A [1 (x) 2.5] >>"), "A"), (std::vector<float>{1, 0, 2.5}));
}

TEST(Points, InkListsAndOutlines) {
  auto doc = make_doc({{1, "<< >>"}, {7, "[1 2]"}});
  auto strokes = read_ink_list(doc, *parse("[[10 20 30 40 50] [] 7 0 R]").as_array());
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_EQ(strokes[0], (std::vector<Point>{{10, 20}, {30, 40}}));
  EXPECT_TRUE(strokes[1].empty());
  EXPECT_EQ(strokes[2], (std::vector<Point>{{1, 2}}));
  std::vector<std::vector<Point>> written = {{{1, 2}}, {}, {{3, 4}, {5, 6}}};
  EXPECT_EQ(testing::text(cos::Object(ink_list_arrays(written))), "[[1 2] [3 4 5 6]]");
  EXPECT_TRUE(outline_arrays(written).empty());
  EXPECT_EQ(testing::text(cos::Object(outline_arrays({{{0, 0}, {10, 0}, {10, 10}}}))), "[[0 0 10 0 10 10]]");
  const double nan = std::nan("");
  EXPECT_EQ(points_bounds({{nan, 5}, {1, 2}, {3, nan}}, std::nullopt), (Box{1, 2, 3, 5}));
}

TEST(Errors, Texts) {
  EXPECT_EQ(AnnotError::page_out_of_range(0).message(), "page 1 does not exist");
  EXPECT_EQ(AnnotError::page_out_of_range(4).message(), "page 5 does not exist");
  EXPECT_EQ(AnnotError::no_such_comment(2, 7).message(), "there is no comment 7 on page 2");
  EXPECT_EQ(AnnotError::cannot_restyle("Polygon").message(),
            "Polygon comments can't be restyled yet (their appearance can't be regenerated)");
  EXPECT_EQ(AnnotError::invalid("that annotation isn't a link").message(), "that annotation isn't a link");
}

}  // namespace
}  // namespace quill::annot
