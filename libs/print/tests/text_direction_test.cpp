#include <print/text_direction.hpp>

#include <gtest/gtest.h>

#include <string>

namespace quill::print {
namespace {

// A one-page document with the content, rotation and resources given.
cos::Document page_with(const std::string& content, int rotate = 0, cos::Dictionary resources = {}) {
  auto doc = cos::Document::new_empty();
  const auto contents = doc.add_object(cos::Object(cos::Stream::create({}, content)));
  cos::Dictionary page;
  page.set("Type", cos::Object::new_name("Page"));
  page.set("Parent", cos::Object::reference(1));
  page.set("Contents", cos::Object::reference(contents));
  page.set("Resources", cos::Object(std::move(resources)));
  if (rotate != 0) page.set("Rotate", cos::Object(static_cast<std::int64_t>(rotate)));
  const auto number = doc.add_dictionary(std::move(page));
  cos::Dictionary pages;
  pages.set("Type", cos::Object::new_name("Pages"));
  pages.set("Kids", cos::Object(cos::Array{cos::Object::reference(number)}));
  pages.set("Count", cos::Object(std::int64_t{1}));
  doc.set_object(1, 0, cos::Object(std::move(pages)));
  return doc;
}

TEST(TextDirection, BaselinesOnTheShownPage) {
  struct Case {
    std::string content;
    int rotate;
    bool upward;
  };
  const Case cases[] = {
      {"BT (a) Tj ET", 0, false},
      {"BT 0 1 -1 0 100 100 Tm (a) Tj ET", 0, true},
      {"BT 0 -1 1 0 100 100 Tm (a) Tj ET", 0, false},
      {"BT (a) Tj ET", 270, true},  // a page turned back by a quarter shows sideways text upwards
      {"BT (a) Tj ET", 90, false},
      {"q 0 1 -1 0 0 0 cm BT (a) Tj (b) ' ET Q BT (c) Tj ET", 0, true},  // two up, one across
      {"q 0 1 -1 0 0 0 cm BT (a) Tj ET Q BT 0 -1 1 0 0 0 Tm (c) Tj ET", 0, false},  // a tie is not upward
      {"BT 0 1 -1 0 0 0 Tm ET", 0, false},  // no text shown
      {"BT 1 1 -1 1 0 0 Tm (a) Tj ET", 0, false},  // diagonal: as much up as sideways
  };
  for (const Case& c : cases) {
    const auto doc = page_with(c.content, c.rotate);
    EXPECT_EQ(page_text_runs_upward(doc, 0), c.upward) << c.content << " rotate " << c.rotate;
  }
  EXPECT_FALSE(page_text_runs_upward(page_with("BT 0 1 -1 0 0 0 Tm (a) Tj ET"), 1));
}

TEST(TextDirection, FormsAreFollowedOnce) {
  // Objects 3 and 4 are the page's content and the page; the form is 5.
  constexpr std::uint32_t form_number = 5;
  cos::Dictionary xobjects;
  xobjects.set("X", cos::Object::reference(form_number));
  cos::Dictionary resources;
  resources.set("XObject", cos::Object(xobjects));
  auto doc = page_with("/X Do", 0, resources);
  cos::Dictionary form;
  form.set("Type", cos::Object::new_name("XObject"));
  form.set("Subtype", cos::Object::new_name("Form"));
  form.set("Matrix", cos::Object(cos::Array{cos::Object(0), cos::Object(1), cos::Object(-1), cos::Object(0),
                                            cos::Object(0), cos::Object(0)}));
  // The form draws itself again: followed once, never endlessly.
  form.set("Resources", cos::Object(resources));
  doc.set_object(form_number, 0, cos::Object(cos::Stream::create(std::move(form), "BT (a) Tj ET /X Do")));
  EXPECT_TRUE(page_text_runs_upward(doc, 0));
}

}  // namespace
}  // namespace quill::print
