#include <gtest/gtest.h>

#include "redact/structure_cleanup.hpp"
#include "redact_fixture.hpp"

namespace {

using namespace redact_test;

// Page 3; the tree root is 10, with the given objects 11.. .
cos::Document tagged(const std::map<std::uint32_t, std::string>& tree, const std::string& root_k = "[11 0 R]") {
  std::map<std::uint32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 10 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
      {3, "<< /Type /Page /Parent 2 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R >>"},
      {10, "<< /Type /StructTreeRoot /K " + root_k + " >>"},
  };
  for (const auto& [n, text] : tree) objects[n] = text;
  return make_document(objects);
}

redact::McidChanges changes(std::vector<std::int64_t> changed, std::vector<std::int64_t> emptied) {
  redact::McidChanges c;
  for (auto m : changed) c.changed.insert(m);
  for (auto m : emptied) c.emptied.insert(m);
  return c;
}

cos::Dictionary object_dict(const cos::Document& doc, std::uint32_t n) {
  return *doc.get_object(n)->dictionary_or_stream_dict();
}

const redact::ContentScope page_scope{redact::ContentScope::Page{}};

TEST(StructureCleanup, ChangedContentLosesKidsAndTextEquivalents) {
  cos::Document doc = tagged({
      {11, "<< /S /Document /P 10 0 R /Alt (secret above) /T (title) /K [12 0 R 13 0 R] >>"},
      {12, "<< /S /P /P 11 0 R /Pg 3 0 R /K 3 /ActualText (SECRET) /T (kept) /E (x) >>"},
      {13, "<< /S /P /P 11 0 R /Pg 3 0 R /K [3 4] /Alt (alt) >>"},
  });
  const auto count = redact::clean_tags_for_marked_content(doc, {3, 0}, page_scope, changes({3}, {3}));
  ASSERT_TRUE(count.has_value()) << count.error().message();
  EXPECT_EQ(*count, 3u);  // two elements and one ancestor
  const cos::Dictionary p12 = object_dict(doc, 12);
  EXPECT_FALSE(p12.contains_key("K"));
  EXPECT_FALSE(p12.contains_key("ActualText"));
  EXPECT_FALSE(p12.contains_key("E"));
  EXPECT_TRUE(p12.contains_key("T"));
  const cos::Dictionary p13 = object_dict(doc, 13);
  const cos::Array& k13 = *p13.get("K")->as_array();
  ASSERT_EQ(k13.size(), 1u);
  EXPECT_EQ(k13[0].as_integer(), 4);
  EXPECT_FALSE(object_dict(doc, 11).contains_key("Alt"));
  EXPECT_TRUE(object_dict(doc, 11).contains_key("T"));
}

TEST(StructureCleanup, NothingToDoLeavesTheDocument) {
  cos::Document doc = tagged({{11, "<< /S /P /Pg 3 0 R /K 3 /Alt (a) >>"}});
  const cos::DocumentCheckpoint before = doc.checkpoint();
  // Only emptied, or another page, or an MCID only emptied.
  EXPECT_EQ(*redact::clean_tags_for_marked_content(doc, {3, 0}, page_scope, changes({}, {3})), 0u);
  EXPECT_EQ(*redact::clean_tags_for_marked_content(doc, {4, 0}, page_scope, changes({3}, {3})), 0u);
  EXPECT_TRUE(before.matches(doc));
  cos::Document untagged = make_document({{1, "<< /Type /Catalog /StructTreeRoot 5 >>"}});
  EXPECT_EQ(*redact::clean_tags_for_marked_content(untagged, {3, 0}, page_scope, changes({1}, {})), 0u);
}

TEST(StructureCleanup, IndirectKArrayBecomesDirectAndEmptyArrayStays) {
  cos::Document doc = tagged({{11, "<< /S /P /Pg 3 0 R /K 12 0 R >>"}, {12, "[3 4]"}});
  ASSERT_TRUE(redact::clean_tags_for_marked_content(doc, {3, 0}, page_scope, changes({3, 4}, {3, 4})));
  const cos::Dictionary p11 = object_dict(doc, 11);
  const cos::Object* k = p11.get("K");
  ASSERT_TRUE(k->is_array());
  EXPECT_TRUE(k->as_array()->empty());
}

TEST(StructureCleanup, InPlaceElementsThatMustChangeAreRefused) {
  cos::Document direct = tagged({{11, "<< /S /Div /Pg 3 0 R /K [<< /S /P /K 3 >>] >>"}});
  EXPECT_TRUE(redact::clean_tags_for_marked_content(direct, {3, 0}, page_scope, changes({3}, {}))
                  .error()
                  .is<redact::RedactError::TagsNotCleanable>());
  // An in-place element with Alt above a changed indirect one.
  cos::Document above = tagged({{11, "<< /S /Div /Pg 3 0 R /K [<< /S /Sect /Alt (x) /K 12 0 R >>] >>"},
                                {12, "<< /S /P /K 3 >>"}});
  EXPECT_TRUE(redact::clean_tags_for_marked_content(above, {3, 0}, page_scope, changes({3}, {}))
                  .error()
                  .is<redact::RedactError::TagsNotCleanable>());
  cos::Document plain = tagged({{11, "<< /S /Div /Pg 3 0 R /Alt (y) /K [<< /S /Sect /K 12 0 R >>] >>"},
                                {12, "<< /S /P /K 3 >>"}});
  ASSERT_TRUE(redact::clean_tags_for_marked_content(plain, {3, 0}, page_scope, changes({3}, {})).has_value());
  EXPECT_FALSE(object_dict(plain, 11).contains_key("Alt"));
}

TEST(StructureCleanup, PageFoundByClimbingAndLoopsRefused) {
  cos::Document doc = tagged({{11, "<< /S /Div /Pg 3 0 R /K 12 0 R >>"},
                              {12, "<< /S /Sect /P 11 0 R /K 13 0 R >>"},
                              {13, "<< /S /P /P 12 0 R /K 5 /ActualText (s) >>"}},
                             "13 0 R");
  ASSERT_TRUE(redact::clean_tags_for_marked_content(doc, {3, 0}, page_scope, changes({5}, {5})).has_value());
  EXPECT_FALSE(object_dict(doc, 13).contains_key("K"));
  cos::Document loop = tagged({{11, "<< /S /Div /P 12 0 R >>"}, {12, "<< /S /Div /P 11 0 R >>"},
                               {13, "<< /S /P /P 12 0 R /K 5 >>"}},
                              "13 0 R");
  EXPECT_TRUE(redact::clean_tags_for_marked_content(loop, {3, 0}, page_scope, changes({5}, {}))
                  .error()
                  .is<redact::RedactError::TagsNotCleanable>());
}

TEST(StructureCleanup, ReplacedFormRedirectsStreamReferences) {
  cos::Document doc = tagged({{11, "<< /S /Figure /Pg 3 0 R /K [<< /Type /MCR /Stm 20 0 R /StmOwn 20 0 R /MCID 0 >> "
                                   "<< /Type /MCR /Stm 20 0 R /StmOwn 21 0 R /MCID 1 >> 12 0 R] >>"},
                              {12, "<< /Type /MCR /Stm 20 0 R /MCID 2 >>"}});
  const redact::ContentScope scope{redact::ContentScope::ReplacedForm{{20, 0}, {30, 0}}};
  ASSERT_TRUE(redact::clean_tags_for_marked_content(doc, {3, 0}, scope, changes({}, {})).has_value());
  const cos::Dictionary p11 = object_dict(doc, 11);
  const cos::Array& k = *p11.get("K")->as_array();
  ASSERT_EQ(k.size(), 3u);
  EXPECT_EQ(k[0].as_dictionary()->get_reference("Stm"), (cos::ObjectId{30, 0}));
  EXPECT_EQ(k[0].as_dictionary()->get_reference("StmOwn"), (cos::ObjectId{30, 0}));
  EXPECT_EQ(k[1].as_dictionary()->get_reference("StmOwn"), (cos::ObjectId{21, 0}));
  EXPECT_EQ(object_dict(doc, 12).get_reference("Stm"), (cos::ObjectId{30, 0}));
}

TEST(StructureCleanup, RemovedObjectsLeaveTheTree) {
  cos::Document doc = tagged({
      {11, "<< /S /Document /ActualText (a) /T (t) /K [12 0 R] >>"},
      {12, "<< /S /Annot /P 11 0 R /T (note) /Alt (SECRET) /K [<< /Type /OBJR /Obj 20 0 R >> 3] /Pg 3 0 R >>"},
  });
  redact::IdSet removed;
  removed.insert({20, 0});
  const auto count = redact::clean_tags_for_removed_objects(doc, removed);
  ASSERT_TRUE(count.has_value());
  EXPECT_EQ(*count, 1u);
  const cos::Dictionary p12 = object_dict(doc, 12);
  EXPECT_EQ(p12.get("K")->as_array()->size(), 1u);
  for (const char* key : {"Alt", "T", "ActualText", "E"}) EXPECT_FALSE(p12.contains_key(key)) << key;
  EXPECT_FALSE(object_dict(doc, 11).contains_key("ActualText"));
  EXPECT_TRUE(object_dict(doc, 11).contains_key("T"));
}

}  // namespace
