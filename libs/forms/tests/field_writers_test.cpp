#include "forms/field_writers.hpp"

#include <gtest/gtest.h>

#include "test_pdf.hpp"

namespace {

using namespace quill;
using forms_test::make_document;

std::string text_of(const cos::Document& doc, std::uint32_t number) {
  std::string out;
  doc.get_object(number)->write(out);
  // Compact: no space before a delimiter.
  std::string compact;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (!(out[i] == ' ' && i + 1 < out.size() && std::string_view("[(</").find(out[i + 1]) != std::string_view::npos))
      compact += out[i];
  return compact;
}

cos::Document doc_with(std::map<std::uint32_t, std::string> extra) {
  std::map<std::uint32_t, std::string> objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                                  {2, "<< /Type /Pages /Kids [] /Count 0 >>"}};
  for (auto& [k, v] : extra) objects[k] = v;
  return make_document(objects);
}

TEST(FieldWriters, TextValueKeepsPlacesAndDropsRv) {
  auto doc = doc_with({{10, "<< /A 1 /B 2 /V (old) /RV (x) /C 3 >>"}});
  ASSERT_TRUE(forms::set_text_value(doc, {10, 0}, "abc"));
  EXPECT_EQ(text_of(doc, 10), "<</A 1/B 2/V(abc)/C 3>>");
  ASSERT_TRUE(forms::set_text_value(doc, {10, 0}, ""));
  EXPECT_EQ(text_of(doc, 10), "<</A 1/B 2/C 3>>");
}

TEST(FieldWriters, MissingObjectsAndStreams) {
  auto doc = doc_with({{10, "<< /Length 3 >>\nstream\nabc\nendstream"}, {11, "5"}});
  const auto before = doc.overlay.size();
  auto r = forms::set_partial_name(doc, 99, "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), cos::Error::not_a_dictionary({99, 0}).message());
  r = forms::rename_field(doc, {11, 3}, "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), cos::Error::not_a_dictionary({11, 3}).message());
  EXPECT_EQ(doc.overlay.size(), before);
  ASSERT_TRUE(forms::set_partial_name(doc, 10, "name"));
  const auto* stream = doc.get_object(10)->as_stream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->data.view(), "abc");
  EXPECT_TRUE(stream->dict.contains_key("T"));
}

TEST(FieldWriters, KidsAndEntries) {
  auto doc = doc_with({{10, "<< /T (a) >>"}, {11, "<< /Kids 12 0 R >>"}, {12, "[20 0 R]"}, {13, "<< /Kids [20 0 R] /X 1 >>"}});
  ASSERT_TRUE(forms::append_kid(doc, {10, 0}, 7));
  EXPECT_EQ(text_of(doc, 10), "<</T(a)/Kids[7 0 R]>>");
  ASSERT_TRUE(forms::append_kid(doc, {11, 0}, 7));
  EXPECT_EQ(text_of(doc, 11), "<</Kids 12 0 R>>");
  EXPECT_EQ(text_of(doc, 12), "[20 0 R 7 0 R]");
  ASSERT_TRUE(forms::append_kid(doc, {13, 0}, 7));
  EXPECT_EQ(text_of(doc, 13), "<</Kids[20 0 R 7 0 R]/X 1>>");

  ASSERT_TRUE(forms::replace_default_appearance(doc, {10, 0}, "/Helv 0 Tf"));
  EXPECT_FALSE(doc.get_object(10)->as_dictionary()->contains_key("DA"));
  ASSERT_TRUE(forms::set_default_appearance(doc, {10, 0}, "/Helv 0 Tf"));
  ASSERT_TRUE(forms::replace_default_appearance(doc, {10, 0}, "/Cour 9 Tf"));
  EXPECT_EQ(text_of(doc, 10), "<</T(a)/Kids[7 0 R]/DA(/Cour 9 Tf)>>");

  ASSERT_TRUE(forms::set_additional_actions(doc, {13, 0}, cos::Dictionary{}));
  ASSERT_TRUE(forms::set_widget_characteristics(doc, {13, 0}, cos::Dictionary{}));
  EXPECT_EQ(text_of(doc, 13), "<</Kids[20 0 R 7 0 R]/X 1/MK<<>>>>");
  ASSERT_TRUE(forms::update_widget_characteristics(doc, {13, 0}, cos::Dictionary{}));
  EXPECT_EQ(text_of(doc, 13), "<</Kids[20 0 R 7 0 R]/X 1>>");
}

TEST(FieldWriters, WidgetStyle) {
  auto doc = doc_with({{10, "<< /BS << /W 1 /Old 1 >> >>"}});
  forms::WidgetStyle style;
  style.border_colour = forms::Rgb{1.5, -0.2, 0.5};
  style.border_width = 20;
  style.border_style = 1;
  cos::Dictionary mk;
  mk.set("BG", cos::Object(cos::Array{cos::Object(1)}));
  ASSERT_TRUE(forms::write_widget_style(doc, {10, 0}, mk, style));
  EXPECT_EQ(text_of(doc, 10), "<</BS<</W 12/S/D/D[3]>>/MK<</BC[1 0 0.5]>>>>");
}

TEST(FieldWriters, FieldProperties) {
  auto doc = doc_with({{10, "<< /TU (tip) /FT /Ch >>"}});
  forms::FieldPropertyWrite request;
  request.flags = forms::field_flags::sort;
  request.kind = forms::FieldKind::List;
  request.options = {{"b", "Beta"}, {"a", "alpha"}, {"c", "c"}};
  ASSERT_TRUE(forms::write_field_properties(doc, {10, 0}, request));
  EXPECT_EQ(text_of(doc, 10), "<</TU(tip)/FT/Ch/Ff 524288/Opt[[(a)(alpha)][(b)(Beta)](c)]>>");

  request = {};
  request.kind = forms::FieldKind::CheckBox;
  request.changes.tooltip = "";
  request.changes.default_value = {forms::DefaultValueChange::Kind::Set, "On#20Off"};
  request.changes.character_limit = {forms::CharacterLimitChange::Kind::Set, 5};
  request.changes.font_size = 9;
  request.default_appearance = "/Helv 9 Tf 0 g";
  ASSERT_TRUE(forms::write_field_properties(doc, {10, 0}, request));
  const auto* d = doc.get_object(10)->as_dictionary();
  EXPECT_FALSE(d->contains_key("TU"));
  EXPECT_EQ(d->get_name("DV"), "On Off");
  EXPECT_EQ(d->get_integer("MaxLen"), 5);
  EXPECT_TRUE(d->contains_key("DA"));
}

TEST(FieldWriters, ReorderAnnots) {
  std::vector<cos::Object> items = {cos::Object::reference(1), cos::Object::reference(5), cos::Object::reference(2)};
  const auto out = forms::reorder_annots(items, {{1, 0}, {2, 0}}, {{2, 0}, {1, 0}});
  EXPECT_EQ(out, (std::vector<cos::Object>{cos::Object::reference(2), cos::Object::reference(5),
                                          cos::Object::reference(1)}));
}

}  // namespace
