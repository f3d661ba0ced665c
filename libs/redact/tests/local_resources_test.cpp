#include <gtest/gtest.h>

#include "redact/local_resources.hpp"
#include "redact_fixture.hpp"

namespace {

using namespace redact_test;

const cos::Object* own_resources(const cos::Document& doc, std::uint32_t number) {
  const cos::ObjectPtr object = doc.get_object(number);
  const cos::Dictionary* dict = object->dictionary_or_stream_dict();
  return dict == nullptr ? nullptr : dict->get("Resources");
}

// Pages 3, 4 and 5 under node 2, which holds `resources`.
cos::Document three_pages(const std::string& resources, const std::string& page5_extra = "") {
  return make_document({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /Resources " + resources + " >>"},
      {3, "<< /Type /Page /Parent 2 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R >>"},
      {5, "<< /Type /Page /Parent 2 0 R " + page5_extra + " >>"},
      {6, "<< /Font << /F1 7 0 R >> >>"},
      {7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
  });
}

TEST(LocalResources, DirectDictionaryBecomesOneSharedObject) {
  // Every page listed: the node's entry goes.
  cos::Document doc = three_pages("<< /Font << /F1 7 0 R >> >>");
  const std::vector<std::size_t> all = {0, 1, 2};
  ASSERT_TRUE(redact::localize_page_resources(doc, all).has_value());
  const auto ref = own_resources(doc, 3)->as_reference();
  ASSERT_TRUE(ref);
  EXPECT_EQ(own_resources(doc, 4)->as_reference(), ref);
  EXPECT_EQ(own_resources(doc, 5)->as_reference(), ref);
  EXPECT_EQ(ref->generation, 0);
  EXPECT_TRUE(doc.get_object(ref->number)->is_dictionary());
  EXPECT_EQ(own_resources(doc, 2), nullptr);

  // An unlisted page still inherits: the node points at the same new object.
  cos::Document partial = three_pages("<< /Font << /F1 7 0 R >> >>");
  const std::vector<std::size_t> two = {0, 1};
  ASSERT_TRUE(redact::localize_page_resources(partial, two).has_value());
  const auto shared = own_resources(partial, 3)->as_reference();
  ASSERT_TRUE(shared);
  EXPECT_EQ(own_resources(partial, 2)->as_reference(), shared);
  EXPECT_EQ(own_resources(partial, 5), nullptr);
}

TEST(LocalResources, ReferenceIsGivenAndKeptOnlyWhileInherited) {
  cos::Document doc = three_pages("6 0 R");
  const std::vector<std::size_t> first = {0};
  ASSERT_TRUE(redact::localize_page_resources(doc, first).has_value());
  EXPECT_EQ(own_resources(doc, 3)->as_reference(), (cos::ObjectId{6, 0}));
  EXPECT_EQ(own_resources(doc, 2)->as_reference(), (cos::ObjectId{6, 0}));
  const std::vector<std::size_t> rest = {1, 2, 7};
  ASSERT_TRUE(redact::localize_page_resources(doc, rest).has_value());
  EXPECT_EQ(own_resources(doc, 5)->as_reference(), (cos::ObjectId{6, 0}));
  EXPECT_EQ(own_resources(doc, 2), nullptr);
}

TEST(LocalResources, PagesWithTheirOwnAreUntouched) {
  cos::Document doc = three_pages("6 0 R", "/Resources << >>");
  const cos::DocumentCheckpoint before = doc.checkpoint();
  const std::vector<std::size_t> listed = {2, 9};
  ASSERT_TRUE(redact::localize_page_resources(doc, listed).has_value());
  EXPECT_TRUE(before.matches(doc));
}

TEST(LocalResources, HolderWalk) {
  cos::Document doc = make_document({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << >> >>"},
      {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>"},
      {4, "<< /Type /Page /Parent 3 0 R >>"},
      {5, "<< /Type /Page /Parent 6 0 R >>"},
      {6, "<< /Type /Pages /Parent 6 0 R >>"},
      {7, "<< /Type /Page >>"},
  });
  using Kind = redact::ResourcesHolder::Kind;
  const redact::ResourcesHolder found = redact::resources_holder(doc, {4, 0});
  EXPECT_EQ(found.kind, Kind::Found);
  EXPECT_EQ(found.ancestor, (cos::ObjectId{2, 0}));
  EXPECT_EQ(redact::resources_holder(doc, {5, 0}).kind, Kind::Stopped);
  EXPECT_EQ(redact::resources_holder(doc, {7, 0}).kind, Kind::NotFound);
}

}  // namespace
