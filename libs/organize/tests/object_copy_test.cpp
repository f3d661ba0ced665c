#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/destination_remap.hpp"
#include "organize/object_copy.hpp"
#include "organize/object_edit.hpp"
#include "organize/page_copies.hpp"

using namespace quill;

namespace {

std::string text(const cos::Object& object) {
  std::string out;
  object.write(out);
  return out;
}

// Objects 4.. forming a chain that a page entry "/X 4 0 R" reaches nested
// exactly `levels` deep: the reference is level 1, each object an array
// (one level) holding the reference to the next (one more).
std::map<std::uint32_t, std::string> chain(int levels) {
  std::map<std::uint32_t, std::string> objects;
  const int count = levels / 2;
  for (int i = 0; i < count; ++i) {
    const auto n = static_cast<std::uint32_t>(4 + i);
    if (i + 1 < count)
      objects[n] = fmt::format("[{} 0 R]", n + 1);
    else
      objects[n] = levels % 2 ? "[[]]" : "[]";
  }
  return objects;
}

// Catalog 1, pages 2, page 3 whose /X is the given value; 4.. free for more.
cos::Document page_with(const std::string& value, std::map<std::uint32_t, std::string> more = {}) {
  more[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  more[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>";
  more[3] = fmt::format("<< /Type /Page /Parent 2 0 R /X {} >>", value);
  return fixture::document_of(more);
}

}  // namespace

TEST(ObjectCopy, SharedObjectsStaySharedAndCyclesEnd) {
  auto source = page_with("[4 0 R 4 0 R 5 0 R]", {{4, "<< /Self 4 0 R /Next 5 0 R >>"}, {5, "(five)"}});
  cos::Document target = cos::Document::new_empty();
  auto context = organize::ImportContext::create(source, {});
  auto copied = organize::copy_object(context, target, *source.get_object(3)->as_dictionary()->get("X"));
  ASSERT_TRUE(copied);
  const cos::Array& array = *copied->as_array();
  ASSERT_EQ(array.size(), 3u);
  EXPECT_TRUE(array[0].eq(array[1]));
  auto four = *array[0].as_reference();
  auto five = *array[2].as_reference();
  EXPECT_EQ(text(*target.get_object(four.number)), fmt::format("<</Self {0} 0 R/Next {1} 0 R>>", four.number, five.number));
  EXPECT_EQ(text(*target.get_object(five.number)), "(five)");
  EXPECT_EQ(context.object_map.size(), 2u);
  EXPECT_EQ(context.depth, 0u);

  // A second context copies anew.
  auto other = organize::ImportContext::for_repeated_page(context);
  auto again = organize::copy_object(other, target, cos::Object(cos::ObjectId{4, 0}));
  ASSERT_TRUE(again);
  EXPECT_NE(again->as_reference()->number, four.number);
}

TEST(ObjectCopy, NestingLimitIsExact) {
  // The page entry's value is the first level: 256 levels copy, 257 do not.
  for (int levels : {256, 257}) {
    auto source = page_with("4 0 R", chain(levels));
    cos::Document target = cos::Document::new_empty();
    auto context = organize::ImportContext::create(source, {});
    auto copied = organize::copy_object(context, target, *source.get_object(3)->as_dictionary()->get("X"));
    EXPECT_EQ(copied.has_value(), levels == 256) << levels;
    if (!copied) {
      EXPECT_EQ(copied.error().message(), "the pages refer to objects nested more than 256 levels deep");
    }
    EXPECT_EQ(context.depth, 0u);
  }
}

TEST(ObjectCopy, MissingObjectsStreamsAndClassification) {
  auto source = page_with("[9 0 R 4 0 R 5 0 R 6 0 R 7 0 R]",
                          {{4, "<< /Length 3 /Filter /ASCIIHexDecode >>\nstream\n41>\nendstream"},
                           {5, "<< /Subtype /Link /Rect [0 0 1 1] /P 3 0 R /StructParent 2 /Dest [3 0 R /Fit] >>"},
                           {6, "<< /Type /XObject /Subtype /Form /Rect [0 0 1 1] >>"},
                           {7, "<< /FT /Tx /T (a) /Kids [5 0 R] >>"}});
  cos::Document target = cos::Document::new_empty();
  auto context = organize::ImportContext::create(source, {});
  auto copied = organize::copy_object(context, target, *source.get_object(3)->as_dictionary()->get("X"));
  ASSERT_TRUE(copied);
  const cos::Array& a = *copied->as_array();
  EXPECT_TRUE(target.get_object(a[0].as_reference()->number)->is_null());
  const cos::Stream* stream = target.get_object(a[1].as_reference()->number)->as_stream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->data.view(), "41>");
  EXPECT_TRUE(stream->dict.get("Filter")->is_name("ASCIIHexDecode"));
  // The link loses /P and /StructParent and keeps /Dest as read.
  EXPECT_EQ(text(*target.get_object(a[2].as_reference()->number)), "<</Subtype /Link/Rect [0 0 1 1]/Dest [3 0 R /Fit]>>");
  EXPECT_EQ(context.annotations, (std::vector<cos::ObjectId>{*a[2].as_reference()}));
  EXPECT_EQ(context.root_fields, (std::vector<cos::ObjectId>{*a[4].as_reference()}));
}

TEST(ObjectCopy, StrayPageReferencesAreNeverFollowed) {
  // A second page referred to from the first: not imported, so null, and
  // its /Parent (the whole tree) never comes along.
  std::map<std::uint32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>"},
      {3, "<< /Type /Page /Parent 2 0 R /AA << /O << /S /GoTo /D [4 0 R /Fit] >> >> /X 4 0 R /Y 3 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R >>"},
  };
  auto source = fixture::document_of(objects);
  cos::Document target = cos::Document::new_empty();
  auto before = target.object_numbers().size();
  std::vector<std::uint64_t> first = {0};
  auto imported = organize::import_pages(target, source, first, 0, true);
  ASSERT_TRUE(imported);
  cos::ObjectId page = imported->new_pages.at(0);
  const cos::Dictionary& dict = *target.get_object(page.number)->as_dictionary();
  EXPECT_TRUE(dict.get("X")->is_null());
  EXPECT_EQ(*dict.get("Y")->as_reference(), page);  // the imported page stands for itself
  EXPECT_EQ(text(*dict.get("AA")), "<</O <</S /GoTo/D [null /Fit]>>>>");
  EXPECT_EQ(target.object_numbers().size(), before + 1);  // only the page itself
}

TEST(ObjectCopy, FailedGuardedImportLeavesNothingBehind) {
  auto doc = page_with("4 0 R", chain(300));
  auto numbers = doc.object_numbers();
  auto checkpoint_trailer = doc.trailer;
  std::vector<std::uint64_t> first = {0};
  cos::Document snapshot = doc.clone();
  auto next = doc.next_free_object_number();
  auto failed = organize::import_pages_guarded(doc, snapshot, first, 1, true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "the pages refer to objects nested more than 256 levels deep");
  EXPECT_EQ(doc.object_numbers(), numbers);
  for (std::uint32_t n = next; n < next + 3; ++n) EXPECT_TRUE(doc.get_object(n)->is_null()) << n;
  EXPECT_TRUE(doc.trailer.eq(checkpoint_trailer));

  auto duplicated = organize::duplicate_pages(doc, first);
  ASSERT_FALSE(duplicated);
  EXPECT_EQ(duplicated.error().message(), "the pages refer to objects nested more than 256 levels deep");
  EXPECT_EQ(doc.object_numbers(), numbers);
  EXPECT_EQ(organize::page_count(doc).value(), 1u);
}

// ---- Re-pointing destinations ----

namespace {

struct RemapFixture {
  cos::Document source;
  organize::ImportContext context;
};

RemapFixture remap_fixture(std::map<std::uint32_t, std::string> more, const std::string& catalog_extra = "") {
  more[1] = fmt::format("<< /Type /Catalog /Pages 2 0 R {} >>", catalog_extra);
  more[2] = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>";
  more[3] = "<< /Type /Page /Parent 2 0 R >>";
  more[4] = "<< /Type /Page /Parent 2 0 R >>";
  RemapFixture f{fixture::document_of(more), {}};
  organize::IdMap pages{{cos::ObjectId{3, 0}, cos::ObjectId{70, 0}}};
  f.context = organize::ImportContext::create(f.source, pages);
  return f;
}

std::string remapped(const organize::ImportContext& context, const cos::Object& value) {
  auto out = organize::remap_destination(context, value);
  return out ? text(*out) : "none";
}

}  // namespace

TEST(RemapDestination, KindsNamesAndLevels) {
  auto f = remap_fixture(
      {
          {10, "<< /D [3 0 R /Fit] >>"},
          {11, "<< /D 12 0 R >>"},
          {12, "[3 0 R /FitH 5]"},
          {13, "<< /Names [(a) 10 0 R (both) [4 0 R /Fit]] >>"},
          {14, "<< /Names [(b) 15 0 R] >>"},
          {15, "<< /D 16 0 R >>"},
          {16, "<< /D 17 0 R >>"},
          {17, "<< /D [3 0 R /Fit] >>"},
          {20, "<< /Kids [14 0 R 13 0 R] >>"},
      },
      "/Dests << /both [3 0 R /XYZ 1 2 3] /c 11 0 R >> /Names << /Dests 20 0 R >>");
  cos::Document& s = f.source;
  auto parse = [&](std::uint32_t n) { return s.get_object(n)->clone(); };
  EXPECT_EQ(remapped(f.context, parse(12)), "[70 0 R /FitH 5]");
  EXPECT_EQ(remapped(f.context, cos::Object::new_string("a")), "[70 0 R /Fit]");
  EXPECT_EQ(remapped(f.context, cos::Object::new_name("a")), "[70 0 R /Fit]");
  EXPECT_EQ(remapped(f.context, cos::Object::new_name("both")), "[70 0 R /XYZ 1 2 3]");  // /Dests wins
  EXPECT_EQ(remapped(f.context, cos::Object(cos::ObjectId{11, 0})), "[70 0 R /FitH 5]");  // reached at level 3
  EXPECT_EQ(remapped(f.context, cos::Object::new_name("c")), "[70 0 R /FitH 5]");        // level 4
  EXPECT_EQ(remapped(f.context, cos::Object::new_name("b")), "none");                    // needs a sixth step
  EXPECT_EQ(remapped(f.context, cos::Object(cos::Array{cos::Object(cos::ObjectId{4, 0}), cos::Object::new_name("Fit")})),
            "none");  // a page that was not imported
  EXPECT_EQ(remapped(f.context, cos::Object(cos::Array{cos::Object(0), cos::Object::new_name("Fit")})), "none");
  EXPECT_EQ(remapped(f.context, cos::Object(3)), "none");
  EXPECT_EQ(text(*organize::find_named_destination(s, "a")), "<</D [3 0 R /Fit]>>");
  EXPECT_FALSE(organize::find_named_destination(s, "zz"));
}

TEST(RemapDestination, SelfListingNameTreeEnds) {
  // Node 20 lists itself twice: an exhaustive search without a visited set
  // would visit 2^33 nodes.
  auto f = remap_fixture({{20, "<< /Kids [20 0 R 20 0 R 21 0 R] >>"}, {21, "<< /Names [(x) [3 0 R /Fit]] >>"}},
                         "/Names << /Dests 20 0 R >>");
  EXPECT_EQ(remapped(f.context, cos::Object::new_string("x")), "[70 0 R /Fit]");
  EXPECT_EQ(remapped(f.context, cos::Object::new_string("y")), "none");
  EXPECT_FALSE(organize::name_tree_lookup(f.source, cos::Object(cos::ObjectId{20, 0}), "y"));
}
