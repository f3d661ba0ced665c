#include "annot/install.hpp"

#include <gtest/gtest.h>

#include <fonts/undrawn_char.hpp>

#include "annot/missing_appearances.hpp"
#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::parse;
using testing::text;

const cos::Dictionary& dict_of(const cos::Document& doc, std::uint32_t n) {
  return *doc.get_object(n)->dictionary_or_stream_dict();
}

cos::Document page_with(std::initializer_list<std::pair<std::uint32_t, std::string_view>> annots,
                        std::string_view list = "[10 0 R]") {
  auto doc = make_doc({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R] >>"}});
  doc.set_object(3, 0, parse("<< /Type /Page /Annots " + std::string(list) + " >>"));
  for (const auto& [n, t] : annots) doc.set_object(n, 0, parse(t));
  return doc;
}

TEST(Install, ReplacesNormalDropsDownRolloverAndState) {
  auto doc = page_with({{10, "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 5 0 R /D 6 0 R /R 7 0 R /X 1 >> /AS /On >>"}});
  ASSERT_TRUE(regenerate_appearance(doc, {10, 0}));
  const auto& d = dict_of(doc, 10);
  const cos::Dictionary& ap = *d.get("AP")->as_dictionary();
  ASSERT_EQ(ap.size(), 2u);
  EXPECT_EQ(ap.entries()[0].key, "N");
  EXPECT_EQ(ap.entries()[1].key, "X");
  EXPECT_TRUE(doc.get_object(ap.get("N")->as_reference()->number)->is_stream());
  EXPECT_FALSE(d.contains_key("AS"));

  auto referenced = page_with({{10, "<< /Subtype /Square /Rect [0 0 10 10] /AP 11 0 R >>"}, {11, "<< /N 5 0 R >>"}});
  ASSERT_TRUE(regenerate_appearance(referenced, {10, 0}));
  EXPECT_TRUE(dict_of(referenced, 10).get("AP")->is_dictionary());
}

TEST(Install, NotesAreRefittedAndBadRectsKept) {
  auto doc = page_with({{10, "<< /Subtype /Text /Rect [120 700 100 680] >>"}, {11, "<< /Subtype /Text /Rect [0 0 1e8 1e8] >>"}});
  ASSERT_TRUE(regenerate_appearance(doc, {10, 0}));
  ASSERT_TRUE(regenerate_appearance(doc, {11, 0}));
  EXPECT_EQ(text(*dict_of(doc, 10).get("Rect")), "[100 680 120 700]");
  EXPECT_EQ(text(*dict_of(doc, 11).get("Rect")), text(parse("[0 0 1e8 1e8]")));
}

TEST(Install, UndrawnCharacterIsRecordedAndCleared) {
  auto doc = page_with({{10, "<< /Subtype /FreeText /Rect [0 0 100 50] /Contents <FEFF0061219200620063> >>"}});
  ASSERT_TRUE(regenerate_appearance(doc, {10, 0}));
  EXPECT_EQ(fonts::undrawn_char(dict_of(doc, 10)), std::optional<char32_t>(U'\u2192'));
  auto changed = *doc.get_object(10);
  changed.as_dictionary_mut()->set("Contents", cos::Object::new_string("plain"));
  doc.set_object(10, 0, changed);
  ASSERT_TRUE(regenerate_appearance(doc, {10, 0}));
  EXPECT_FALSE(dict_of(doc, 10).contains_key("BFUndrawn"));

  const auto byline = first_undrawable_char(*parse("<< /Subtype /Stamp /BFStamp false /BFByLine <FEFF2192> >>").as_dictionary());
  EXPECT_FALSE(byline);
  const auto found = first_undrawable_char(*parse("<< /Subtype /Stamp /BFStamp true /BFByLine <FEFF2192> >>").as_dictionary());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->place, "the stamp's \"By\" line");
}

TEST(Install, PictureStampKeepsOldMatrixAndUnknownKindsRefuse) {
  auto doc = page_with({{10, "<< /Subtype /Stamp /Rect [0 0 100 100] /BFPicture 12 0 R /BFPictureImage true /AP << /N 11 0 R >> >>"},
                        {12, "<< /Subtype /Image >>"},
                        {13, "<< /Subtype /Movie /Rect [0 0 1 1] >>"}});
  doc.set_object(11, 0, cos::Object(cos::Stream::create(*parse("<< /Matrix [0 1 -1 0 200 100] >>").as_dictionary(), "x")));
  ASSERT_TRUE(regenerate_appearance(doc, {10, 0}));
  const auto n = dict_of(doc, 10).get("AP")->as_dictionary()->get("N")->as_reference()->number;
  const cos::Object* matrix = doc.get_object(n)->as_stream()->dict.get("Matrix");
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(text(*matrix), "[0 1 -1 0 200 100]");
  auto refused = regenerate_appearance(doc, {13, 0});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Movie comments can't be restyled yet (their appearance can't be regenerated)");
}

TEST(MissingAppearances, FillsOnlyWhatIsMissingAndCaches) {
  auto doc = page_with({{10, "<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] >>"},
                        {11, "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 20 0 R >> >>"},
                        {12, "<< /Subtype /Link /Rect [0 0 10 10] >>"},
                        {13, "<< /Subtype /Circle /Rect [0 0 10 10] /AP << /D 20 0 R >> >>"},
                        {14, "<< /Subtype /Movie /Rect [0 0 10 10] >>"}},
                       "[10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 10 0 R << /Subtype /Square /Rect [0 0 1 1] >>]");
  AppearanceCache cache;
  auto copy = fill_missing_appearances(doc, cache);
  ASSERT_TRUE(copy);
  EXPECT_EQ(cache.generated, 2u);
  EXPECT_EQ(cache.hits, 0u);
  EXPECT_TRUE(dict_of(*copy, 10).get("AP"));
  EXPECT_FALSE(dict_of(*copy, 12).contains_key("AP"));
  EXPECT_TRUE(dict_of(*copy, 13).get("AP")->as_dictionary()->contains_key("N"));
  EXPECT_FALSE(dict_of(doc, 10).contains_key("AP"));  // the given document is untouched

  auto again = fill_missing_appearances(doc, cache);
  ASSERT_TRUE(again);
  EXPECT_EQ(cache.generated, 2u);
  EXPECT_EQ(cache.hits, 2u);

  EXPECT_FALSE(fill_missing_appearances_uncached(*copy));
}

}  // namespace
}  // namespace quill::annot
