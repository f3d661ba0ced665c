#include "forms/widget_appearance.hpp"

#include <gtest/gtest.h>

#include "appearance_fixture.hpp"
#include "forms/button_appearance.hpp"
#include "forms/check_appearance.hpp"
#include "forms/error.hpp"
#include "forms/field_value.hpp"

namespace {

using namespace quill;
using forms_test::decoded;
using forms_test::form_document;

struct Drawn {
  std::string content;
  forms::WidgetAppearance appearance;
};

Drawn draw(const cos::Document& doc, std::vector<std::string> values, bool apply_format = true) {
  const auto model = forms::build_form_model(doc);
  const auto& field = forms_test::only_field(model);
  if (field.widgets.empty()) return {};
  auto a = forms::widget_appearance(doc, field, field.widgets.front(), values, apply_format);
  return {decoded(a.stream), std::move(a)};
}

Drawn draw_field(const std::string& field_text, std::vector<std::string> values, const std::string& dr = "") {
  return draw(form_document(field_text, {}, dr), std::move(values));
}

const char* const text_field = "<< /FT /Tx /T (Name) /Rect [50 100 150 120] /Subtype /Widget ";

TEST(TextAppearance, WorkedExample) {
  for (const char* dr : {"", "/DR << /Font << /Helv 3 0 R >> >>"}) {
    const auto d = draw_field(std::string(text_field) + "/DA (/Helv 12 Tf 0 g) /V (Hi) >>", {"Hi"}, dr);
    EXPECT_EQ(d.content,
              "/Tx BMC\nq\n0 0 100 20 re W n\nBT\n/Helv 12 Tf\n0 g\n1 0 0 1 2 6.934 Tm (Hi) Tj\nET\nQ\nEMC\n")
        << dr;
    EXPECT_FALSE(d.appearance.first_undrawable);
    const auto& dict = d.appearance.stream.dict;
    ASSERT_EQ(dict.entries().size(), 5u);  // with the Filter of the compression
    EXPECT_EQ(dict.entries()[0].key, "Type");
    EXPECT_EQ(dict.entries()[1].key, "Subtype");
    EXPECT_EQ(dict.entries()[2].key, "BBox");
    EXPECT_EQ(dict.entries()[3].key, "Resources");
    EXPECT_TRUE(dict.get("Resources")->as_dictionary()->get("Font")->as_dictionary()->contains_key("Helv"));
  }
}

TEST(TextAppearance, LayoutCases) {
  struct Case {
    std::string field;
    std::vector<std::string> values;
    std::vector<std::string> wanted;
    std::vector<std::string> unwanted = {};
  };
  const std::string box12 = "<< /FT /Tx /T (A) /Rect [0 0 100 12] /DA (/Helv 0 Tf 0 g) ";
  const std::string comb = "<< /FT /Tx /T (A) /Rect [0 0 100 20] /DA (/Helv 10 Tf 0 g) /MaxLen 5 ";
  const std::string multi = "<< /FT /Tx /T (A) /Rect [0 0 100 60] /DA (/Helv 10 Tf 0 g) /Ff 4096 ";
  for (const auto& c : std::vector<Case>{
           {box12 + ">>", {"ab"}, {"/Helv 6.957 Tf", "1 0 0 1 2 "}},
           {box12 + ">>", {std::string(60, 'W')}, {"/Helv 4 Tf"}},
           {"<< /FT /Tx /T (A) /Rect [0 0 100 100] >>", {"x"}, {"/Helv 12 Tf"}},
           {"<< /FT /Tx /T (A) /Rect [0 0 100 5] >>", {"x"}, {"/Helv 4 Tf"}},
           {box12 + ">>", {""}, {"1 0 0 1 2 ", "() Tj"}},
           {box12 + "/Q 1 >>", {"x"}, {"1 0 0 1 48.261 4.223 Tm (x)"}},
           {box12 + "/Q 2.0 >>", {"x"}, {"1 0 0 1 94.522 4.223 Tm (x)"}},
           {comb + "/Ff 16777216 >>", {"abcdefg"}, {"1 0 0 1 7.22 7.445 Tm (a) Tj", "1 0 0 1 87.22 7.445 Tm (e) Tj"},
            {"(f)", "(g)"}},
           {comb + "/Ff 16781312 >>", {"abc"}, {"(abc) Tj"}},
           {comb + "/Ff 16785408 >>", {"abc"}, {"(***) Tj"}},
           {"<< /FT /Tx /T (A) /Rect [0 0 100 20] /MaxLen 0 /Ff 16777216 >>", {"abc"}, {"(abc) Tj"}},
           {"<< /FT /Tx /T (A) /Rect [0 0 100 20] /Ff 8192 >>", {"p\xC3\xA4sswort"}, {"(********) Tj"}},
           {multi + ">>", {"a\r\n\r\nb"}, {"1 0 0 1 2 49.5 Tm (a) Tj", "1 0 0 1 2 38 Tm () Tj", "1 0 0 1 2 26.5 Tm (b) Tj"}},
           {multi + ">>", {"a\rb\nc"}, {"(a) Tj", "(b) Tj", "(c) Tj"}},
           {"<< /FT /Tx /T (A) /Rect [0 0 100 20] /Ff 4096 >>", {std::string(400, 'x')}, {"/Helv 4 Tf"}},
           {"<< /FT /Tx /T (A) /Rect [0 0 100 60] /Ff 4096 >>", {"a\nb"}, {"/Helv 12 Tf", "1 0 0 1 2 47.8 Tm (a) Tj"}},
           {"<< /FT /Tx /T (A) /Rect [10 20 110 40] /MK << /R 90 >> /DA (/Helv 10 Tf 0 g) >>", {"x"}, {"0 0 20 100 re W n"}},
           {"<< /FT /Tx /T (A) /Rect [0 0 100 20] /DA (/NoSuch 10 Tf 1 0 0 rg) >>", {"x"}, {"/Helv 10 Tf\n1 0 0 rg\n"}},
           {"<< /FT /Tx /T (A) /Rect [0 0 " + std::string(400, '9') + " 20] /MK << /BC [0] /BG [1] >> /Q 1 >>", {"x"},
            {"1 g\n0 0 0 20 re f\n", "re W n"}, {"inf", "nan"}},
       }) {
    const auto d = draw(form_document(c.field), c.values);
    for (const auto& w : c.wanted) EXPECT_NE(d.content.find(w), std::string::npos) << c.field << "\n" << d.content;
    for (const auto& u : c.unwanted) EXPECT_EQ(d.content.find(u), std::string::npos) << c.field << "\n" << d.content;
  }
}

TEST(TextAppearance, FormattedValue) {
  const auto doc = form_document(
      "<< /FT /Tx /T (N) /Subtype /Widget /Rect [0 0 100 20] /DA (/Helv 10 Tf 0 g) "
      "/AA << /F << /S /JavaScript /JS (AFNumber_Format\\(2, 0, 0, 0, \"\", true\\);) >> >> >>");
  EXPECT_NE(draw(doc, {"1234.5"}, true).content.find("(1,234.50) Tj"), std::string::npos);
  EXPECT_NE(draw(doc, {"1234.5"}, false).content.find("(1234.5) Tj"), std::string::npos);
  EXPECT_NE(draw(doc, {"1", "2"}, true).content.find("(1) Tj"), std::string::npos);
}

TEST(TextAppearance, RotatedBoxAndKeyOrder) {
  const auto d = draw_field("<< /FT /Tx /T (A) /Rect [10 20 110 40] /MK << /R 90 >> /DA (/Helv 10 Tf 0 g) >>", {"x"});
  const auto& dict = d.appearance.stream.dict;
  std::vector<std::string> keys;
  for (const auto& e : dict.entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Subtype", "BBox", "Matrix", "Resources", "Filter"}));
  cos::Bytes bbox, matrix;
  dict.get("BBox")->write(bbox);
  dict.get("Matrix")->write(matrix);
  EXPECT_EQ(bbox, "[0 0 20 100]");
  EXPECT_EQ(matrix, "[0 1 -1 0 100 0]");
  // The text is laid out in the turned box: 20 wide, 100 high.
  EXPECT_NE(d.content.find("1 0 0 1 2 47.445 Tm (x) Tj"), std::string::npos) << d.content;
}

TEST(TextAppearance, Wrapping) {
  const auto font = forms::standard_appearance_font();
  using Lines = std::vector<std::string>;
  // "a" is 5.56 wide at size 10, a space 2.78.
  EXPECT_EQ(forms::wrap_lines(font, "aa aa aa", 10, 26), (Lines{"aa aa", "aa"}));
  EXPECT_EQ(forms::wrap_lines(font, "aaaaaa", 10, 12), (Lines{"aa", "aa", "aa"}));
  EXPECT_EQ(forms::wrap_lines(font, "abc", 10, 1), (Lines{"a", "b", "c"}));
  EXPECT_EQ(forms::wrap_lines(font, "a\n\nb", 10, 100), (Lines{"a", "", "b"}));
  EXPECT_EQ(forms::wrap_lines(font, " a", 10, 100), (Lines{" a"}));
  EXPECT_EQ(forms::wrap_lines(font, "a  b", 10, 100), (Lines{"a  b"}));
  // A line of spaces is dropped when a word overflows.
  EXPECT_EQ(forms::wrap_lines(font, "   aaaaaaa", 10, 20), (Lines{"aaa", "aaa", "a"}));
  EXPECT_EQ(forms::wrap_lines(font, "a\tb", 10, 100), (Lines{"a\tb"}));
}

TEST(ChoiceAppearance, ComboAndListBox) {
  const std::string opts = "/Opt [[(1) (One)] [(2) (Two)] [(3) (Three)]]";
  auto combo = [&](std::vector<std::string> values) {
    return draw_field("<< /FT /Ch /Ff 131072 /T (C) /Rect [0 0 100 20] " + opts + " >>", values).content;
  };
  EXPECT_NE(combo({"2"}).find("(Two) Tj"), std::string::npos);
  EXPECT_NE(combo({"9"}).find("(9) Tj"), std::string::npos);
  EXPECT_NE(combo({"1", "2"}).find("(One, Two) Tj"), std::string::npos);

  // 40 high, solid 1-point border, size 12: rows at 23.2 and 9.4, the third not drawn.
  const auto list = draw_field("<< /FT /Ch /T (L) /Rect [0 0 100 40] /DA (/Helv 12 Tf 0 g) /MK << /BC [0] >> " + opts +
                                   " >>",
                               {"2"})
                        .content;
  EXPECT_EQ(list,
            "/Tx BMC\nq\n0 G\n1 w\n0.5 0.5 99 39 re S\n[] 0 d\n0.6 0.75 0.86 rg\n1 9.4 98 13.8 re f\n"
            "1 1 98 38 re W n\nBT\n/Helv 12 Tf\n0 g\n1 0 0 1 3 26.2 Tm (One) Tj\n1 0 0 1 3 12.4 Tm (Two) Tj\n"
            "ET\nQ\nEMC\n");
  const auto beyond = draw_field("<< /FT /Ch /T (L) /Rect [0 0 100 40] /TI 5 " + opts + " >>", {"2"}).content;
  EXPECT_EQ(beyond.find("Tm"), std::string::npos);
  EXPECT_NE(beyond.find("/Helv 12 Tf"), std::string::npos);
  const auto multi = draw_field("<< /FT /Ch /Ff 2097152 /T (L) /Rect [0 0 100 60] /TI 1 " + opts + " >>", {"2", "3"});
  EXPECT_NE(multi.content.find("0 44.2 100 13.8 re f\n0.6 0.75 0.86 rg\n0 30.4 100 13.8 re f"), std::string::npos)
      << multi.content;
  EXPECT_EQ(multi.content.find("(One)"), std::string::npos);
}

TEST(TextAppearance, UndrawableCharactersAndFonts) {
  // Helv in /DR is a document font; Ω is outside it, so the standard font draws and reports it.
  auto d = draw_field(std::string(text_field) + "/DA (/Helv 9 Tf 0 0 1 rg) >>", {"\xCE\xA9mega"},
                      "/DR << /Font << /Helv 3 0 R >> >>");
  EXPECT_EQ(d.appearance.first_undrawable, U'\x3A9');
  EXPECT_NE(d.content.find("/Helv 9 Tf\n0 0 1 rg\n"), std::string::npos);
  EXPECT_NE(d.content.find("(?mega) Tj"), std::string::npos);
  // A password hides the characters before any of them is judged.
  d = draw_field(std::string(text_field) + "/Ff 8192 >>", {"\xCE\xA9"});
  EXPECT_FALSE(d.appearance.first_undrawable);
  // A symbolic /DR font is refused; a Type0 font with a Unicode CMap is taken.
  d = draw_field(std::string(text_field) + "/DA (/ZaDb 9 Tf) >>", {"x"},
                 "/DR << /Font << /ZaDb << /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >> >> >>");
  EXPECT_NE(d.content.find("/Helv 9 Tf"), std::string::npos);
  d = draw_field(std::string(text_field) + "/DA (/F0 9 Tf) >>", {"x"},
                 "/DR << /Font << /F0 << /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /UniGB-UCS2-H >> >> >>");
  EXPECT_NE(d.content.find("/F0 9 Tf"), std::string::npos);
  EXPECT_NE(d.content.find(std::string("(\0x) Tj", 7)), std::string::npos);
  d = draw_field(std::string(text_field) + "/DA (/F0 9 Tf) >>", {"x"},
                 "/DR << /Font << /F0 << /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H >> >> >>");
  EXPECT_NE(d.content.find("/Helv 9 Tf"), std::string::npos);
}

TEST(TextAppearance, DamagedEmbeddedFontStillDraws) {
  const auto doc = form_document(
      std::string(text_field) + "/DA (/F1 10 Tf) >>",
      {{11, "<< /Type /Font /Subtype /TrueType /BaseFont /Broken /FirstChar 32 /LastChar 126 /FontDescriptor 12 0 R >>"},
       {12, "<< /Type /FontDescriptor /FontName /Broken /Flags 4 /FontFile2 13 0 R >>"},
       {13, "<< /Length 12 >>\nstream\n\x00\x01\x00\x00\x00\x0f\x00\x80\x00\x03\x00\x70\nendstream"}},
      "/DR << /Font << /F1 11 0 R >> >>");
  const auto d = draw(doc, {"Hello"});
  // Whatever the reader makes of the broken program, the text is drawn and no error reaches the caller.
  EXPECT_NE(d.content.find("(Hello) Tj"), std::string::npos) << d.content;
  EXPECT_FALSE(d.appearance.first_undrawable);
}

TEST(CheckAppearance, StylesAndStates) {
  struct Case {
    std::string widget;
    forms::FieldKind kind;
    std::string on_content;
  };
  for (const auto& c : std::vector<Case>{
           {"<< /Rect [0 0 20 20] >>", forms::FieldKind::CheckBox, "0 G\n2 w 1 J 1 j\n4.4 10 m 8.4 5.6 l 16 15 l S\n"},
           {"<< /Rect [0 0 12 12] >>", forms::FieldKind::CheckBox, "0 G\n1.2 w 1 J 1 j\n"},
           {"<< /Rect [0 0 5 5] >>", forms::FieldKind::CheckBox, "0 G\n1 w 1 J 1 j\n"},
           {"<< /Rect [0 0 20 20] >>", forms::FieldKind::Radio, "0 g\n15 10 m 15 12.761 12.761 15 10 15 c "},
           {"<< /Rect [0 0 20 20] /MK << /CA (l) >> >>", forms::FieldKind::CheckBox, "0 g\n15 10 m"},
           {"<< /Rect [0 0 20 20] /MK << /CA (8) >> >>", forms::FieldKind::CheckBox,
            "0 G\n2 w 1 J\n5 5 m 15 15 l S\n5 15 m 15 5 l S\n"},
           {"<< /Rect [0 0 20 20] /MK << /CA (u) >> >>", forms::FieldKind::CheckBox, "0 g\n10 16 m 16 10 l 10 4 l 4 10 l h f\n"},
           {"<< /Rect [0 0 20 20] /MK << /CA (n) >> >>", forms::FieldKind::CheckBox, "0 g\n5.6 5.6 8.8 8.8 re f\n"},
           {"<< /Rect [0 0 20 20] /MK << /CA (H) >> >>", forms::FieldKind::CheckBox, "0 g\n10 16.4 m "},
           {"<< /Rect [0 0 30 10] /MK << /BC [1 0 0] >> >>", forms::FieldKind::CheckBox,
            "1 0 0 RG\n1 w\n0.5 0.5 29 9 re S\n[] 0 d\n0 G\n1 w 1 J 1 j\n12.2 5 m 14.2 2.8 l 18 7.5 l S\n"},
       }) {
    auto doc = form_document("<< /FT /Btn /T (B) /Subtype /Widget " + c.widget.substr(3));
    const auto model = forms::build_form_model(doc);
    const auto& widget = forms_test::only_field(model).widgets.at(0);
    const std::uint32_t before = doc.add_object(cos::Object());
    const auto ap = forms::check_appearance(doc, widget, c.kind, "On#20it");
    const auto* n = ap.get("N")->as_dictionary();
    ASSERT_TRUE(n);
    ASSERT_EQ(n->entries().size(), 2u);
    EXPECT_EQ(n->entries()[0].key, "On it");
    EXPECT_EQ(n->entries()[1].key, "Off");
    EXPECT_EQ(n->entries()[0].value.as_reference()->number, before + 1);  // "on" first
    EXPECT_EQ(n->entries()[1].value.as_reference()->number, before + 2);
    const auto on = decoded(doc, n->entries()[0].value);
    const auto off = decoded(doc, n->entries()[1].value);
    EXPECT_NE(on.find(c.on_content), std::string::npos) << c.widget << "\n" << on;
    EXPECT_EQ(on.substr(0, off.size()), off);
    EXPECT_FALSE(ap.contains_key("D"));
    const auto stream = doc.get_object(before + 1);
    EXPECT_FALSE(stream->as_stream()->dict.contains_key("Resources"));
  }
  auto doc = form_document("<< /FT /Btn /T (B) /Subtype /Widget /Rect [0 0 10 10] >>");
  const auto model = forms::build_form_model(doc);
  const auto ap = forms::check_appearance(doc, model.fields.at(0).widgets.at(0), forms::FieldKind::CheckBox, "Off");
  EXPECT_EQ(ap.get("N")->as_dictionary()->entries().size(), 1u);
}

TEST(ButtonAppearance, BackdropIconAndCaption) {
  auto doc = form_document(
      "<< /FT /Btn /Ff 65536 /T (P) /Subtype /Widget /Rect [0 0 100 20] /MK << /BG [1 0 0] /BC [0 0 1] /CA (Go) /I 11 0 R >> >>",
      {{11, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 5] /Length 0 >>\nstream\n\nendstream"}}, "");
  const auto model = forms::build_form_model(doc);
  const auto& field = forms_test::only_field(model);
  const auto b = forms::push_button_appearance(doc, field.widgets.at(0), "");
  EXPECT_EQ(decoded(b.stream),
            "1 0 0 rg 0 0 100.000 20.000 re f\n0 0 1 RG 1 w 0.5 0.5 99.000 19.000 re S\n"
            "q 3.600000 0 0 3.600000 32.000 1.000 cm /Icon Do Q\n"
            "BT /Helv 9.60 Tf 0 g 1 0 0 1 43.597 6.640 Tm (Go) Tj ET\n");
  const auto* resources = b.stream.dict.get("Resources")->as_dictionary();
  ASSERT_EQ(resources->entries().size(), 2u);
  EXPECT_EQ(resources->entries()[0].key, "Font");
  EXPECT_EQ(resources->entries()[1].key, "XObject");
  EXPECT_FALSE(b.first_undrawable);

  // Gray, indirect and icon-only: background, border and caption are left out.
  auto plain = form_document(
      "<< /FT /Btn /Ff 65536 /T (P) /Subtype /Widget /Rect [10 10 10 10] /MK << /BG [0.5] /CA (\\340) /TP 1 >> >>", {},
      "");
  const auto pm = forms::build_form_model(plain);
  const auto p = forms::push_button_appearance(plain, pm.fields.at(0).widgets.at(0), "");
  EXPECT_EQ(decoded(p.stream), "");
  EXPECT_EQ(p.stream.dict.get("BBox")->as_array()->at(2).as_number(), 1);
  EXPECT_TRUE(p.stream.dict.get("Resources")->as_dictionary()->get("Font")->as_dictionary()->empty());

  auto rotated = form_document("<< /FT /Sig /T (S) /Subtype /Widget /Rect [0 0 100 20] /MK << /R 450 /BC [0 0 0] >> >>");
  const auto rm = forms::build_form_model(rotated);
  const auto s = forms::signature_appearance(rotated, rm.fields.at(0).widgets.at(0));
  EXPECT_EQ(decoded(s), "0 0 0 RG 1 w 0.5 0.5 19.000 99.000 re S\n");
  EXPECT_TRUE(s.dict.get("Resources")->as_dictionary()->empty());
  EXPECT_TRUE(s.dict.contains_key("Matrix"));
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
