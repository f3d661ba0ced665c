#include "forms/form_model.hpp"

#include <gtest/gtest.h>

#include "forms/names.hpp"
#include "test_pdf.hpp"

namespace {

using namespace quill;
using forms::FieldKind;
using forms_test::make_document;

using Objects = std::map<std::uint32_t, std::string>;

// Catalog 1, page tree 2 with pages 3 and 4, AcroForm 5 with the given
// /Fields; page 3 lists `annots`.
Objects base(const std::string& fields, const std::string& annots = "[]", const std::string& acroform_extra = "") {
  return {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots + " >>"},
      {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"},
      {5, "<< /Fields " + fields + " " + acroform_extra + " >>"},
  };
}

TEST(FormModel, EmptyDocumentsGiveEmptyModels) {
  auto doc = make_document({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] /Count 0 >>"}});
  const auto model = forms::build_form_model(doc);
  EXPECT_TRUE(model.fields.empty());
  EXPECT_EQ(model.unlisted_field_count, 0u);
  EXPECT_FALSE(forms::acroform_dictionary(doc));
}

TEST(FormModel, TerminalFieldsWithInheritedAttributes) {
  auto objects = base("[10 0 R]", "[11 0 R 12 0 R]", "/DA (/Helv 9 Tf 0 g) /Q 1");
  objects[10] = "<< /T (address) /FT /Tx /Ff 4096 /MaxLen 10 /TU (tip) /Opt [(x)] /Kids [11 0 R 12 0 R] >>";
  objects[11] = "<< /T (street) /Parent 10 0 R /Subtype /Widget /Rect [0 0 10 10] /MaxLen 0 /V (Main) >>";
  objects[12] = "<< /T (city) /Parent 10 0 R /Subtype /Widget /Rect [0 0 10 10] /Q 2 /DA /Cour >>";
  auto doc = make_document(objects);
  const auto model = forms::build_form_model(doc);
  ASSERT_EQ(model.fields.size(), 2u);
  const auto& street = model.fields[0];
  EXPECT_EQ(street.name, "address.street");
  EXPECT_EQ(street.kind, FieldKind::Text);
  EXPECT_EQ(street.flags, 4096u);
  EXPECT_FALSE(street.max_length);  // MaxLen 0 on the kid cancels the parent's
  EXPECT_EQ(street.value, std::vector<std::string>{"Main"});
  EXPECT_EQ(street.default_appearance, "/Helv 9 Tf 0 g");
  EXPECT_EQ(street.quadding, 1);
  EXPECT_FALSE(street.tooltip);     // not inherited
  EXPECT_TRUE(street.options.empty());
  ASSERT_EQ(street.widgets.size(), 1u);
  EXPECT_EQ(street.widgets[0].object_id, (cos::ObjectId{11, 0}));
  EXPECT_EQ(street.widgets[0].page, 0u);
  const auto& city = model.fields[1];
  EXPECT_EQ(city.name, "address.city");
  EXPECT_EQ(city.max_length, 10);
  EXPECT_EQ(city.quadding, 2);
  EXPECT_EQ(city.default_appearance, "Cour");
  EXPECT_EQ(model.unlisted_field_count, 0u);
}

TEST(FormModel, KindTable) {
  struct Case {
    const char* ft;
    std::uint32_t flags;
    std::optional<FieldKind> kind;
  };
  const Case cases[] = {
      {"Tx", 0x10000, FieldKind::Text},       {"Btn", 0, FieldKind::CheckBox},
      {"Btn", 0x8000, FieldKind::Radio},      {"Btn", 0x18000, FieldKind::PushButton},
      {"Ch", 0x20000, FieldKind::Combo},      {"Ch", 0, FieldKind::List},
      {"Sig", 0, FieldKind::Signature},       {"Xx", 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(forms::field_kind(c.ft, c.flags), c.kind) << c.ft << " " << c.flags;

  auto objects = base("[10 0 R 11 0 R]");
  objects[10] = "<< /T (both) /FT /Btn /Ff 98304 /Rect [0 0 1 1] >>";
  objects[11] = "<< /T (none) /Rect [0 0 1 1] >>";
  auto doc = make_document(objects);
  const auto model = forms::build_form_model(doc);
  ASSERT_EQ(model.fields.size(), 1u);
  EXPECT_EQ(model.fields[0].kind, FieldKind::PushButton);
}

TEST(FormModel, RadioGroupWidgetsAndStates) {
  auto objects = base("[10 0 R]", "[11 0 R 12 0 R]");
  objects[10] = "<< /T (g) /FT /Btn /Ff 32768 /V /b /Kids [11 0 R 12 0 R] >>";
  objects[11] = "<< /Parent 10 0 R /Subtype /Widget /Rect [100 200 50 150] /AS /Off /AP << /N << /Off 20 0 R /a 20 0 R >> >> /F 128 >>";
  objects[12] = "<< /Parent 10 0 R /Subtype /Widget /Rect [0 0 5] /AS 21 0 R /AP << /N << /b#20c 20 0 R /Off 20 0 R >> >> /F 32 /Ff 1 >>";
  objects[20] = "<< >>";
  objects[21] = "/b";
  auto doc = make_document(objects);
  const auto model = forms::build_form_model(doc);
  ASSERT_EQ(model.fields.size(), 1u);
  const auto& f = model.fields[0];
  EXPECT_EQ(f.kind, FieldKind::Radio);
  EXPECT_EQ(f.value, std::vector<std::string>{"b"});
  ASSERT_EQ(f.widgets.size(), 2u);
  const auto& w0 = f.widgets[0];
  EXPECT_EQ(w0.on_state, "a");
  EXPECT_EQ(w0.appearance_state, "Off");
  EXPECT_EQ(w0.rect, (std::array<double, 4>{50, 150, 100, 200}));
  EXPECT_TRUE(w0.locked);
  EXPECT_FALSE(w0.hidden);
  EXPECT_FALSE(w0.read_only);
  const auto& w1 = f.widgets[1];
  EXPECT_EQ(w1.on_state, "b c");
  EXPECT_FALSE(w1.appearance_state);  // a reference is not followed
  EXPECT_EQ(w1.rect, (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_TRUE(w1.hidden);
  EXPECT_TRUE(w1.read_only);  // the widget's own /Ff
}

TEST(FormModel, ValuesAndOptions) {
  auto objects = base("[10 0 R 11 0 R 12 0 R 13 0 R 14 0 R]");
  objects[10] = "<< /T (off) /FT /Btn /V /Off /Rect [0 0 1 1] >>";
  objects[11] = "<< /T (empty) /FT /Tx /V () /Rect [0 0 1 1] >>";
  objects[12] = "<< /T (list) /FT /Ch /V [(a) 5 (b) ()] /Opt [[(1) (One)] (Two) 5 [(x)] [(y) 3]] /Rect [0 0 1 1] >>";
  objects[13] = "<< /T (stream) /FT /Tx /V 20 0 R /DV 21 0 R /Rect [0 0 1 1] >>";
  objects[14] = "<< /T (ref) /FT /Tx /V 21 0 R /Rect [0 0 1 1] >>";
  objects[20] = "<< /Length 5 >>\nstream\nhello\nendstream";
  objects[21] = "(later)";
  auto doc = make_document(objects);
  const auto model = forms::build_form_model(doc);
  ASSERT_EQ(model.fields.size(), 5u);
  EXPECT_TRUE(model.fields[0].value.empty());
  EXPECT_TRUE(model.fields[1].value.empty());
  EXPECT_EQ(model.fields[2].value, (std::vector<std::string>{"a", "b", ""}));
  ASSERT_EQ(model.fields[2].options.size(), 2u);
  EXPECT_EQ(model.fields[2].options[0], (forms::FieldOption{"1", "One"}));
  EXPECT_EQ(model.fields[2].options[1], (forms::FieldOption{"Two", "Two"}));
  EXPECT_EQ(model.fields[3].value, std::vector<std::string>{"hello"});
  EXPECT_EQ(model.fields[3].default_value, std::vector<std::string>{"later"});
  EXPECT_EQ(model.fields[4].value, std::vector<std::string>{"later"});
}

TEST(FormModel, TreeShapes) {
  auto objects = base("[10 0 R 13 0 R 10 0 R 15 0 R]");
  // A node with kids with and without /T: only those with /T are walked.
  objects[10] = "<< /T (mixed) /FT /Tx /Kids [11 0 R 12 0 R] >>";
  objects[11] = "<< /T (named) /Parent 10 0 R /Rect [0 0 1 1] >>";
  objects[12] = "<< /Parent 10 0 R /Subtype /Widget /Rect [0 0 1 1] >>";
  // A field with /Rect and /Kids: its only widget is itself.
  objects[13] = "<< /T (merged) /FT /Tx /Rect [0 0 1 1] /Kids [14 0 R] >>";
  objects[14] = "<< /Parent 13 0 R /Subtype /Widget /Rect [0 0 1 1] >>";
  // Also reachable from another parent: listed once.
  objects[15] = "<< /T (other) /FT /Tx /Kids [11 0 R] >>";
  auto doc = make_document(objects);
  const auto model = forms::build_form_model(doc);
  ASSERT_EQ(model.fields.size(), 2u);
  EXPECT_EQ(model.fields[0].name, "mixed.named");
  EXPECT_EQ(model.fields[1].name, "merged");
  ASSERT_EQ(model.fields[1].widgets.size(), 1u);
  EXPECT_EQ(model.fields[1].widgets[0].object_id, (cos::ObjectId{13, 0}));
  EXPECT_FALSE(model.fields[1].widgets[0].page);
  EXPECT_FALSE(model.fields[1].widgets[0].tab_index);
}

TEST(FormModel, DepthBound) {
  auto deep = [](int levels) {
    auto objects = base("[10 0 R]");
    for (int i = 0; i < levels; ++i) {
      const bool last = i + 1 == levels;
      objects[10 + i] = last ? fmt::format("<< /T (n{}) /FT /Tx /Rect [0 0 1 1] >>", i)
                             : fmt::format("<< /T (n{}) /Kids [{} 0 R] >>", i, 11 + i);
    }
    return forms::build_form_model(make_document(objects));
  };
  EXPECT_EQ(deep(65).fields.size(), 1u);  // depths 0..64
  EXPECT_EQ(deep(66).fields.size(), 0u);
}

TEST(FormModel, WidgetsReachedOnlyThroughPages) {
  Objects objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Annots [11 0 R << /Subtype /Widget /FT /Tx /T (inline) >> 12 0 R] >>"},
      {4, "<< /Type /Page /Parent 2 0 R /Annots [12 0 R 13 0 R] >>"},
      {10, "<< /T (parent) /FT /Btn /Kids [11 0 R 12 0 R] >>"},
      {11, "<< /Parent 10 0 R /Subtype /Widget /Rect [0 0 1 1] >>"},
      {12, "<< /Parent 10 0 R /Subtype /Widget /Rect [0 0 1 1] >>"},
      {13, "<< /Subtype /Widget /FT /Tx /T (solo) /Rect [0 0 1 1] >>"},
  };
  auto doc = make_document(objects);
  const auto model = forms::build_form_model(doc);
  ASSERT_EQ(model.fields.size(), 2u);
  EXPECT_EQ(model.unlisted_field_count, 2u);
  EXPECT_EQ(model.fields[0].name, "parent");
  EXPECT_EQ(model.fields[0].kind, FieldKind::CheckBox);
  ASSERT_EQ(model.fields[0].widgets.size(), 2u);
  EXPECT_EQ(model.fields[0].widgets[1].page, 0u);  // listed on two pages: the first
  EXPECT_EQ(model.fields[1].name, "solo");
  EXPECT_EQ(model.fields[1].widgets[0].page, 1u);
}

TEST(FormModel, PageListSurvivesLoopsAndOddNodes) {
  Objects objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 2 0 R 5 0 R 3 0 R 6 0 R] >>"},
      {3, "<< /Type /Page /Kids [4 0 R] >>"},
      {5, "<< /Type /Pages /Kids [7 0 R] >>"},
      {6, "<< >>"},
      {7, "<< /Foo 1 >>"},
  };
  auto doc = make_document(objects);
  EXPECT_EQ(forms::page_ids(doc), (std::vector<cos::ObjectId>{{3, 0}, {7, 0}, {6, 0}}));
}

TEST(FormModel, RootSearchStopsAtCyclesAndWalkedTrees) {
  Objects objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [] >>"},
      {10, "<< /Parent 11 0 R >>"},
      {11, "<< /Parent 12 0 R >>"},
      {12, "<< /T (root) >>"},
      {20, "<< /Parent 21 0 R >>"},
      {21, "<< /Parent 20 0 R >>"},
  };
  auto doc = make_document(objects);
  cos::ObjectIdSet visited;
  EXPECT_EQ(forms::find_field_root(doc, {10, 0}, visited), (cos::ObjectId{12, 0}));
  EXPECT_FALSE(forms::find_field_root(doc, {20, 0}, visited));
  visited.insert({11, 0});
  EXPECT_FALSE(forms::find_field_root(doc, {10, 0}, visited));
}

TEST(Names, EscapeAndUnescape) {
  EXPECT_EQ(forms::escape_name("a#b"), "a#23b");
  EXPECT_EQ(forms::escape_name("\xCE\xA9#"), "\xCE\xA9#23");
  EXPECT_EQ(forms::escape_name(std::string("a\xFF b#", 5)), "a#FF#20b#23");
  EXPECT_EQ(forms::unescape_name("A#20B"), "A B");
  EXPECT_EQ(forms::unescape_name("A#2"), "A#2");
  EXPECT_EQ(forms::unescape_name("A#zz"), "A#zz");
  EXPECT_EQ(forms::unescape_name("#4a#4A"), "JJ");
  const std::string raw("x\x80#\x01", 4);
  EXPECT_EQ(forms::unescape_name(forms::escape_name(raw)), raw);
}

}  // namespace
