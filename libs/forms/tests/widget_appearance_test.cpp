#include "forms/widget_appearance.hpp"

#include <gtest/gtest.h>

#include "forms/check_appearance.hpp"
#include "forms/error.hpp"
#include "forms/field_value.hpp"
#include "forms/widget_geometry.hpp"
#include "test_pdf.hpp"

namespace {

using namespace quill;

cos::Document small_document() {
  return forms_test::make_document({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}});
}

cos::Dictionary dict_of(const std::string& text) {
  auto doc = forms_test::make_document(
      {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}, {3, text}});
  return *doc.get_object(3)->as_dictionary();
}

TEST(WidgetGeometry, Rotation) {
  auto doc = small_document();
  struct Case {
    const char* widget;
    unsigned rotation;
  };
  for (const auto& c : {Case{"<< /MK << /R 90 >> >>", 90}, Case{"<< /MK << /R -90 >> >>", 270},
                        Case{"<< /MK << /R 450 >> >>", 90}, Case{"<< /MK << /R 179.6 >> >>", 180},
                        Case{"<< /MK << /R 45 >> >>", 0}, Case{"<< /MK << /R 2000000.5 >> >>", 0},
                        Case{"<< /MK << /R (90) >> >>", 0}, Case{"<< >>", 0}})
    EXPECT_EQ(forms::widget_rotation(doc, dict_of(c.widget)), c.rotation) << c.widget;
}

TEST(WidgetGeometry, ListBoxLayout) {
  auto doc = small_document();
  auto layout = forms::list_box_metrics(doc, "/Helv 0 Tf 0 g", dict_of("<< /TI 3 >>"), dict_of("<< >>"));
  EXPECT_EQ(layout.font_size, 12);
  EXPECT_DOUBLE_EQ(layout.line_height, 13.8);
  EXPECT_EQ(layout.top_index, 3u);
  EXPECT_EQ(layout.inset, 2);
  layout = forms::list_box_metrics(doc, "/Helv 0 Tf 0 g", dict_of("<< >>"),
                                   dict_of("<< /DA (/Cour 10 Tf) /TI -1 /MK << /BC [0] >> /BS << /W 2 /S /B >> >>"));
  EXPECT_EQ(layout.font_size, 10);
  EXPECT_EQ(layout.top_index, 0u);
  EXPECT_EQ(layout.inset, 6);
  layout = forms::list_box_metrics(doc, "", dict_of("<< >>"), dict_of("<< /MK << /BC [0] >> >>"));
  EXPECT_EQ(layout.inset, 3);
  const auto da = forms::parse_default_appearance("/Helv 9.5 Tf 1 0 0 rg");
  EXPECT_EQ(da.font, "Helv");
  EXPECT_EQ(da.font_size, 9.5);
  EXPECT_EQ(da.colour, "1 0 0 rg");
}

TEST(WidgetAppearance, OneLineOfText) {
  auto doc = small_document();
  forms::FormField field;
  field.kind = forms::FieldKind::Text;
  field.default_appearance = "/Helv 0 Tf 0 g";
  field.events.format = {forms::FieldFormat::Number{2, 0, 0, "", true}};
  forms::FormWidget widget;
  widget.rect = {0, 0, 100, 20};
  widget.rotation = 90;
  auto a = forms::widget_appearance(doc, field, widget, {"1234.5"}, true);
  EXPECT_FALSE(a.undrawn);
  EXPECT_NE(a.stream.data.view().find("(1,234.50) Tj"), std::string_view::npos);
  EXPECT_NE(a.stream.data.view().find("/Helv 12 Tf"), std::string_view::npos);
  const auto& bbox = *a.stream.dict.get("BBox")->as_array();
  EXPECT_EQ(bbox[2].as_number(), 20);
  EXPECT_EQ(bbox[3].as_number(), 100);
  EXPECT_TRUE(a.stream.dict.contains_key("Matrix"));

  a = forms::widget_appearance(doc, field, widget, {"1234.5"}, false);
  EXPECT_NE(a.stream.data.view().find("(1234.5) Tj"), std::string_view::npos);
  a = forms::widget_appearance(doc, field, widget, {"a\xCE\xA9\xE2\x82\xAC"}, false);
  EXPECT_EQ(a.undrawn, U'\x3A9');
  EXPECT_NE(a.stream.data.view().find("(a?\x80) Tj"), std::string_view::npos);
}

TEST(WidgetAppearance, CheckStates) {
  auto doc = small_document();
  forms::FormWidget widget;
  widget.rect = {0, 0, 10, 10};
  const auto ap = forms::check_appearance(doc, widget, forms::FieldKind::CheckBox, "On#20it");
  const auto* n = ap.get("N")->as_dictionary();
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->contains_key("On it"));
  EXPECT_TRUE(n->contains_key("Off"));
  EXPECT_NE(n->get("On it")->as_stream()->data.view().find("(4) Tj"), std::string_view::npos);
}

TEST(Messages, QuotingAndValues) {
  EXPECT_EQ(forms::Error::no_such_field("a\"b\\\n\x01").message(), "there is no field named \"a\\\"b\\\\\\n\\u{1}\"");
  EXPECT_EQ(forms::Error::read_only("x").message(), "\"x\" is read-only");
  EXPECT_EQ(forms::Error{forms::Error::NoFormFields{}}.message(), "the document has no form fields");
  EXPECT_EQ(forms::debug_text(forms::FieldValue::radio(std::nullopt)), "Radio(None)");
  EXPECT_EQ(forms::debug_text(forms::FieldValue::radio("a")), "Radio(Some(\"a\"))");
  EXPECT_EQ(forms::debug_text(forms::FieldValue::choice({"A", "B"})), "Choice([\"A\", \"B\"])");
  EXPECT_EQ(forms::debug_text(forms::FieldValue::check(true), true), "Check(\n    true,\n)");
}

}  // namespace
