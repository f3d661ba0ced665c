// Which resource names a content still uses, and pruning the rest.

#include <gtest/gtest.h>

#include "redact_fixture.hpp"

using namespace redact_test;

namespace {

// Page resources with Properties P0 (direct), P1 (a reference) and the
// XObjects Im (image 5), Fm (a form without resources, 6) and Own (a form
// with resources, 7).
cos::Document resource_document(const std::string& form_content = "/Span /P0 BDC EMC /Im Do") {
  return make_document({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                        {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                        {3, "<< /Properties 4 0 R /XObject << /Im 5 0 R /Fm 6 0 R /Own 7 0 R >> >>"},
                        {4, "<< /P0 << /MCID 0 >> /P1 8 0 R >>"},
                        {5, stream_text("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "x")},
                        {6, stream_text("/Subtype /Form /BBox [0 0 1 1]", form_content)},
                        {7, stream_text("/Subtype /Form /Resources << >>", "/Span /P1 BDC EMC")},
                        {8, "<< /MCID 1 >>"}});
}

cos::Dictionary resources_of(const cos::Document& doc) { return *doc.get_dictionary(cos::Object::reference(3)); }

}  // namespace

TEST(Resources, PropertiesUsedKeepTheirEntriesWrittenDirect) {
  auto doc = resource_document();
  auto resources = resources_of(doc);
  const std::vector<cos::Bytes> pieces = {"/Span /P0 BDC EMC /OC /P1 BDC EMC"};
  auto removed = redact::prune_properties(doc, resources, pieces);
  ASSERT_TRUE(removed);
  EXPECT_TRUE(removed->empty());
  ASSERT_TRUE(resources.get("Properties")->is_dictionary());
  EXPECT_EQ(resources.get("Properties")->as_dictionary()->size(), 2u);
}

TEST(Resources, FormsWithoutResourcesOfTheirOwnCount) {
  auto doc = resource_document();
  auto resources = resources_of(doc);
  // P0 is used inside Fm (inherited resources); P1 only inside Own, which
  // has resources of its own, so it does not count.
  const std::vector<cos::Bytes> pieces = {"/Fm Do /Own Do"};
  auto removed = redact::prune_properties(doc, resources, pieces);
  ASSERT_TRUE(removed);
  ASSERT_EQ(removed->size(), 1u);
  EXPECT_TRUE((*removed)[0].eq(cos::Object::reference(8)));
  const auto& kept = *resources.get("Properties")->as_dictionary();
  EXPECT_TRUE(kept.contains_key("P0"));
  EXPECT_FALSE(kept.contains_key("P1"));

  const std::vector<cos::Bytes> none = {"BT ET"};
  ASSERT_TRUE(redact::prune_properties(doc, resources, none));
  EXPECT_FALSE(resources.contains_key("Properties"));
}

TEST(Resources, UnreadableContentFailsTheScanAndChangesNothing) {
  auto doc = resource_document();
  auto resources = resources_of(doc);
  const auto before = resources;
  const std::vector<cos::Bytes> stray = {"/Span /P0 BDC ) EMC"};
  auto failed = redact::prune_properties(doc, resources, stray);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "syntax error at byte 0: redaction could not fully inspect property resources");
  EXPECT_TRUE(resources.eq(before));
  const std::vector<cos::Bytes> dangling = {"1 2"};
  EXPECT_FALSE(redact::prune_properties(doc, resources, dangling));

  auto broken_form = resource_document("/Span /P0 BDC ) EMC");
  auto form_resources = resources_of(broken_form);
  const std::vector<cos::Bytes> paints = {"/Fm Do"};
  auto inherited = redact::prune_properties(broken_form, form_resources, paints);
  ASSERT_FALSE(inherited);
  EXPECT_EQ(inherited.error().message(),
            "syntax error at byte 0: redaction could not fully inspect inherited form resources");
}

TEST(Resources, FormPaintedTwiceOrByItselfIsScannedOnce) {
  auto doc = resource_document("/Fm Do /Fm Do /Span /P0 BDC EMC");
  const std::vector<cos::Bytes> pieces = {"/Fm Do /Fm Do"};
  auto operations = redact::collect_operations_with_inherited_forms(doc, resources_of(doc), pieces);
  ASSERT_TRUE(operations);
  EXPECT_EQ(operations->size(), 2u + 4u);
}

TEST(Resources, PruneXobjectsAlwaysStoresTheCategory) {
  auto doc = resource_document();
  cos::Dictionary bare;
  ASSERT_TRUE(redact::prune_xobjects(doc, bare, "BT ET"));
  ASSERT_TRUE(bare.get("XObject")->is_dictionary());
  EXPECT_TRUE(bare.get("XObject")->as_dictionary()->empty());
  auto resources = resources_of(doc);
  ASSERT_TRUE(redact::prune_xobjects(doc, resources, "/Fm Do"));
  const auto& kept = *resources.get("XObject")->as_dictionary();
  EXPECT_TRUE(kept.contains_key("Fm"));
  EXPECT_TRUE(kept.contains_key("Im"));  // painted inside Fm
  EXPECT_FALSE(kept.contains_key("Own"));
}

TEST(Resources, RemovedXobjectsStayWhileStillPainted) {
  auto doc = resource_document();
  cos::Dictionary xobjects = *resources_of(doc).get("XObject")->as_dictionary();
  const std::vector<cos::Bytes> names = {"Im", "Own"};
  // Im is no longer painted by the content itself, but the form Fm, which
  // uses these resources, still paints it: the page would lose its picture.
  const std::vector<cos::Bytes> pieces = {"/Fm Do"};
  ASSERT_TRUE(redact::prune_removed_xobjects(doc, xobjects, names, pieces));
  EXPECT_TRUE(xobjects.contains_key("Im"));
  EXPECT_FALSE(xobjects.contains_key("Own"));
  EXPECT_TRUE(xobjects.contains_key("Fm"));
}

TEST(Resources, InUseTestFollowsTwelveLevels) {
  // A chain of forms without resources, the last painting /Im.
  auto chain = [](int levels) {
    std::map<std::uint32_t, std::string> objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                                    {2, "<< /Type /Pages /Kids [] /Count 0 >>"}};
    std::string xobjects = "<< /Im 99 0 R";
    for (int i = 0; i < levels; ++i) {
      const std::string content = i + 1 < levels ? fmt::format("/F{} Do", i + 1) : "/Im Do";
      objects[10 + i] = stream_text("/Subtype /Form", content);
      xobjects += fmt::format(" /F{} {} 0 R", i, 10 + i);
    }
    objects[99] = stream_text("/Subtype /Image", "");
    objects[3] = xobjects + " >>";
    return make_document(objects);
  };
  const std::vector<cos::Bytes> pieces = {"/F0 Do"};
  for (const auto& [levels, expected] :
       std::vector<std::pair<int, redact::NameUse>>{{12, redact::NameUse::Painted}, {13, redact::NameUse::Undetermined}}) {
    auto doc = chain(levels);
    const auto xobjects = *doc.get_dictionary(cos::Object::reference(3));
    cos::ObjectIdSet visited;
    EXPECT_EQ(redact::xobject_name_in_use(doc, pieces, xobjects, "Im", 0, visited), expected) << levels;
    // Undetermined refuses the pruning and leaves the dictionary alone.
    auto copy = xobjects;
    const std::vector<cos::Bytes> names = {"Im"};
    auto pruned = redact::prune_removed_xobjects(doc, copy, names, pieces);
    if (expected == redact::NameUse::Undetermined) {
      ASSERT_FALSE(pruned);
      EXPECT_TRUE(pruned.error().is<redact::RedactError::NotVerified>());
      EXPECT_EQ(pruned.error().message(),
                "redaction could not be verified: 1 item(s) were still found under the marks, so nothing was changed");
      EXPECT_TRUE(copy.contains_key("Im"));
    }
  }
}

TEST(Resources, PageContentStreams) {
  auto doc = make_document({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                            {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                            {3, stream_text("", "0 0 m")},
                            {4, stream_text("/Filter /FlateDecode", "not flate")}});
  cos::Dictionary page;
  page.set("Contents", cos::Object::reference(77));
  auto missing = redact::page_content_streams(doc, page, 0);
  ASSERT_TRUE(missing);
  ASSERT_EQ(missing->pieces.size(), 1u);
  EXPECT_TRUE(missing->pieces[0].empty());

  page.set("Contents", cos::Object(cos::Array{cos::Object::reference(3), cos::Object(5)}));
  auto number = redact::page_content_streams(doc, page, 1);
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error().message(), "page 2 has content that can't be read, so it can't be redacted safely");
  page.set("Contents", cos::Object::reference(4));
  EXPECT_FALSE(redact::page_content_streams(doc, page, 0));
  page.set("Contents", cos::Object::reference(3));
  EXPECT_EQ(redact::page_content_streams(doc, page, 0)->pieces[0], "0 0 m");

  page.set("Annots", cos::Object(cos::Array{cos::Object::reference(9), cos::Object(cos::Dictionary{})}));
  EXPECT_EQ(redact::page_annotations(doc, page).size(), 2u);
}

TEST(Resources, AFormWithANullResourcesKeyIsNotFollowedByTheInUseTest) {
  auto doc = make_document({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                            {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                            {3, "<< /Fm 4 0 R /Im 5 0 R >>"},
                            {4, stream_text("/Subtype /Form /Resources null", "/Im Do")},
                            {5, stream_text("/Subtype /Image", "")}});
  const auto xobjects = *doc.get_dictionary(cos::Object::reference(3));
  const std::vector<cos::Bytes> pieces = {"/Fm Do"};
  cos::ObjectIdSet visited;
  EXPECT_EQ(redact::xobject_name_in_use(doc, pieces, xobjects, "Im", 0, visited), redact::NameUse::NotPainted);
  // The collector resolves the value instead: null counts as no resources.
  cos::Dictionary resources;
  resources.set("XObject", cos::Object::reference(3));
  auto operations = redact::collect_operations_with_inherited_forms(doc, resources, pieces);
  ASSERT_TRUE(operations);
  EXPECT_EQ(operations->size(), 2u);
}
