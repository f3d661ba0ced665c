#include <gtest/gtest.h>

#include "redact/shared_resources.hpp"
#include "redact_fixture.hpp"

namespace {

using namespace redact_test;

const std::string image = stream_text("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                                      "/BitsPerComponent 8",
                                      "x");

// Pages 3 and 4 inherit node 2's resources naming image 9 as Im0.
cos::Document inherited(const std::string& content3, const std::string& content4,
                        const std::string& node_resources = "<< /XObject << /Im0 9 0 R >> >>") {
  return make_document({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources " + node_resources + " >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>"},
      {5, stream_text("", content3)},
      {6, stream_text("", content4)},
      {9, image},
      {20, "<< /XObject << /Im0 9 0 R >> >>"},
  });
}

cos::Dictionary xobjects_of(const cos::Document& doc, std::uint32_t holder) {
  const cos::Dictionary dict = *doc.get_object(holder)->dictionary_or_stream_dict();
  const cos::Dictionary resources = *doc.get_dictionary(*dict.get("Resources"));
  return redact::resource_subdictionary(doc, resources, "XObject");
}

const std::vector<cos::ObjectId> removed_image = {{9, 0}};

TEST(SharedResources, EntryStaysWhileAnotherPagePaintsIt) {
  cos::Document doc = inherited("", "q /Im0 Do Q");
  const cos::DocumentCheckpoint before = doc.checkpoint();
  ASSERT_TRUE(redact::clean_shared_resources(doc, removed_image, {}).has_value());
  EXPECT_TRUE(before.matches(doc));
}

TEST(SharedResources, UnpaintedEntriesGoAndSharedObjectsStay) {
  cos::Document doc = inherited("", "/Keep Do", "20 0 R");
  ASSERT_TRUE(redact::clean_shared_resources(doc, removed_image, {}).has_value());
  EXPECT_FALSE(xobjects_of(doc, 2).contains_key("Im0"));
  EXPECT_TRUE(doc.get_object(2)->as_dictionary()->get("Resources")->is_dictionary());
  // The shared dictionary object itself keeps its entry.
  EXPECT_TRUE(doc.get_object(20)->as_dictionary()->get("XObject")->as_dictionary()->contains_key("Im0"));
}

TEST(SharedResources, NameInFormWithoutResourcesStays) {
  cos::Document doc = make_document({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /XObject << /Im0 9 0 R /Fm 7 0 R >> >> >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>"},
      {5, stream_text("", "/Fm Do")},
      {7, stream_text("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "/Im0 Do")},
      {9, image},
  });
  ASSERT_TRUE(redact::clean_shared_resources(doc, removed_image, {}).has_value());
  EXPECT_TRUE(xobjects_of(doc, 2).contains_key("Im0"));
}

TEST(SharedResources, UndecidableNameRefuses) {
  // Thirteen nested forms without resources before the name could be found.
  std::map<std::uint32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>"},
      {5, stream_text("", "/F0 Do")},
      {9, image},
  };
  std::string xobjects = "/Im0 9 0 R";
  for (int i = 0; i < 13; ++i) {
    xobjects += fmt::format(" /F{} {} 0 R", i, 30 + i);
    objects[30 + i] = stream_text("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", fmt::format("/F{} Do", i + 1));
  }
  objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /XObject << " + xobjects + " >> >> >>";
  cos::Document doc = make_document(objects);
  const auto result = redact::clean_shared_resources(doc, removed_image, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(),
            "redaction could not be verified: 1 item(s) were still found under the marks, so nothing was changed");
}

TEST(SharedResources, FormResourcesAndPropertiesArePruned) {
  cos::Document doc = make_document({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /XObject << /Fm 7 0 R >> "
          "/Properties << /Oc1 12 0 R /Oc2 13 0 R >> >> >>"},
      {5, stream_text("", "/Fm Do /OC /Oc2 BDC EMC")},
      {7, stream_text("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Im0 9 0 R >> >>",
                      "0 0 m")},
      {9, image},
      {12, "<< /Type /OCG /Name (a) >>"},
      {13, "<< /Type /OCG /Name (b) >>"},
  });
  const std::vector<cos::Object> properties = {cos::Object::reference(12), cos::Object::reference(13)};
  ASSERT_TRUE(redact::clean_shared_resources(doc, removed_image, properties).has_value());
  EXPECT_FALSE(xobjects_of(doc, 7).contains_key("Im0"));
  const cos::Dictionary page = *doc.get_object(3)->as_dictionary();
  const cos::Dictionary props = *page.get("Resources")->as_dictionary()->get("Properties")->as_dictionary();
  EXPECT_FALSE(props.contains_key("Oc1"));
  EXPECT_TRUE(props.contains_key("Oc2"));
}

TEST(SharedResources, NothingToDo) {
  cos::Document doc = inherited("", "");
  const cos::DocumentCheckpoint before = doc.checkpoint();
  ASSERT_TRUE(redact::clean_shared_resources(doc, {}, {}).has_value());
  cos::Document no_root = make_document({{1, "<< /Type /Catalog >>"}});
  ASSERT_TRUE(redact::clean_shared_resources(no_root, removed_image, {}).has_value());
  EXPECT_TRUE(before.matches(doc));
}

}  // namespace
