#include "render/inspection_values.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;
using namespace std::string_literals;

namespace {

struct Fixture {
  std::unique_ptr<render::CosObjectSource> source;
  std::unique_ptr<render::InspectContext> context;
  const cos::Dictionary* dict = nullptr;  // object 4
};

// A one-page document whose object 4 holds `entries`, object 5 a name and
// object 6 a dictionary that is no page.
Fixture make(const std::string& entries) {
  auto b = test::simple_document(1);
  b.add("<< " + entries + " >>");
  b.add("/Referenced");
  b.add("<< /Type /Annot >>");
  Fixture f;
  f.source = test::cos_source(b.build());
  f.context = std::make_unique<render::InspectContext>(*f.source);
  f.dict = *f.source->get_dictionary({4, 0});
  return f;
}

TEST(InspectionValues, TextValueTrimsNulFirstThenWhiteSpace) {
  auto f = make(
      "/Utf16 <FEFF00480069 0000> /Mixed <20 00 61> /Spaces (   ) /Name /Off /Int 5 "
      "/Ref 5 0 R /Pdfdoc (caf\\351)");
  const auto& s = *f.source;
  EXPECT_EQ(render::text_value(s, *f.dict, "Utf16"), "Hi");
  EXPECT_EQ(render::text_value(s, *f.dict, "Mixed"), "\0a"s);
  EXPECT_EQ(render::text_value(s, *f.dict, "Spaces"), std::nullopt);
  EXPECT_EQ(render::text_value(s, *f.dict, "Name"), "Off");
  EXPECT_EQ(render::text_value(s, *f.dict, "Int"), std::nullopt);
  EXPECT_EQ(render::text_value(s, *f.dict, "Missing"), std::nullopt);
  EXPECT_EQ(render::text_value(s, *f.dict, "Pdfdoc"), "caf\xC3\xA9");

  EXPECT_EQ(render::name_value(s, *f.dict, "Spaces"), std::nullopt);
  EXPECT_EQ(render::name_value(s, *f.dict, "Ref"), "Referenced");
}

TEST(InspectionValues, PageIndexOf) {
  auto f = make("");
  EXPECT_EQ(render::page_index_of(*f.context, cos::Object(std::int64_t{0})), 0u);
  EXPECT_EQ(render::page_index_of(*f.context, cos::Object(std::int64_t{-1})), std::nullopt);
  EXPECT_EQ(render::page_index_of(*f.context, cos::Object::reference(3)), 0u);
  EXPECT_EQ(render::page_index_of(*f.context, cos::Object::reference(6)), std::nullopt);
  EXPECT_EQ(render::page_index_of(*f.context, cos::Object(2.0)), std::nullopt);
}

TEST(InspectionValues, RectValue) {
  auto array = [](std::vector<cos::Object> items) { return cos::Object(cos::Array(std::move(items))); };
  using R = std::array<float, 4>;
  EXPECT_EQ(render::rect_value(array({10, 20, 0, 5})), (R{0, 5, 10, 20}));
  EXPECT_EQ(render::rect_value(array({1, 2, 3})), (R{0, 0, 0, 0}));
  EXPECT_EQ(render::rect_value(array({0, 0, cos::Object::new_name("A"), 10})), (R{0, 0, 0, 10}));
  EXPECT_EQ(render::rect_value(array({0.5, std::nan(""), std::int64_t{2}, std::int64_t{3}})), (R{0.5f, 3, 2, 3}));
  EXPECT_EQ(render::rect_value(cos::Object(std::int64_t{1})), (R{0, 0, 0, 0}));
}

TEST(InspectionValues, TypedEntries) {
  auto f = make("/Five 5 /Str (x) /Huge 1e39 /Half 0.5");
  const auto& s = *f.source;
  EXPECT_EQ(render::entry_number(s, *f.dict, "Five"), 5.0f);
  EXPECT_EQ(render::entry_number(s, *f.dict, "Str"), std::nullopt);
  EXPECT_EQ(render::entry_number(s, *f.dict, "Huge"), std::nullopt);
  EXPECT_EQ(render::entry_number(s, *f.dict, "Half"), 0.5f);
  EXPECT_FALSE(render::expect_array(cos::Object(std::int64_t{1})));
  EXPECT_EQ(render::expect_array(cos::Object(std::int64_t{1})).error().found, "Integer");
  EXPECT_EQ(render::default_remote_action(), (render::LinkTarget{render::LinkTarget::Other{"GoToR"}}));
}

TEST(InspectionValues, LossyUtf8ReplacesEachBrokenSequence) {
  EXPECT_EQ(render::lossy_utf8("ok"), "ok");
  EXPECT_EQ(render::lossy_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(render::lossy_utf8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // each malformed byte
  EXPECT_EQ(render::lossy_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
  EXPECT_EQ(render::lossy_utf8("\xE2\x82\xAC"), "\xE2\x82\xAC");
}

}  // namespace
