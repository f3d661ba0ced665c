#include "forms/value_writer.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include <cos/writer.hpp>

#include "corpus_test.hpp"
#include "forms/appearance_flag.hpp"
#include "forms/appearance_refresh.hpp"
#include "forms/commit_scripts.hpp"
#include "test_pdf.hpp"

namespace {

using namespace quill;
using forms::FieldValue;
using forms_test::make_document;
using Objects = std::map<std::uint32_t, std::string>;

Objects base(const std::string& fields, const std::string& annots) {
  return {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots + " >>"},
      {4, "<< /Fields " + fields + " /DA (/Helv 0 Tf 0 g) >>"},
  };
}

// A host whose outcomes are scripted per event, recording what it ran.
class FakeHost final : public forms::ScriptHost {
 public:
  std::vector<forms::EventOutcome> outcomes;
  std::vector<std::pair<forms::EventKind, std::string>> calls;
  forms::EventOutcome run_field_event(forms::ScriptContext&, forms::EventKind kind, std::string_view script,
                                      const forms::FormField&, std::string_view value,
                                      const std::vector<forms::FormField>&) override {
    calls.emplace_back(kind, std::string(script));
    if (outcomes.empty()) return {std::string(value), {}, std::nullopt, true};
    auto outcome = outcomes.front();
    outcomes.erase(outcomes.begin());
    return outcome;
  }
};

struct Fixture {
  cos::Document doc;
  forms::NoScriptHost host;
  forms::NoScriptContext context;

  explicit Fixture(const Objects& objects) : doc(make_document(objects)) {}

  forms::FormField field(std::string_view name) {
    const auto model = forms::build_form_model(doc);
    const auto* f = forms::find_field(model, name);
    EXPECT_TRUE(f) << name;
    return f ? *f : forms::FormField{};
  }
  std::string write(std::string_view name, const FieldValue& value, forms::ScriptHost* other = nullptr) {
    auto r = forms::write_field_value(doc, field(name), value, context, other ? *other : host);
    return r ? "" : r.error().message();
  }
  const cos::Dictionary& dict(std::uint32_t number) {
    held = doc.get_object(number);
    return *held->dictionary_or_stream_dict();
  }
  cos::ObjectPtr held;
};

Objects text_form() {
  auto o = base("[10 0 R 11 0 R 12 0 R 13 0 R]", "[10 0 R 11 0 R 12 0 R 13 0 R]");
  o[10] = "<< /T (Total) /FT /Tx /Subtype /Widget /Rect [0 0 100 20] /MaxLen 3 /AP << /N 20 0 R /D 20 0 R >> /AS /X >>";
  o[11] = "<< /T (amount) /FT /Tx /Subtype /Widget /Rect [0 0 100 20] /AA << /F << /JS (AFNumber_Format\\(2, 0, 0, 0, '', true\\)) >> "
          "/V << /JS (AFRange_Validate\\(true, 0, true, 10000\\)) >> >> >>";
  o[12] = "<< /T (free) /FT /Tx /Subtype /Widget /Rect [0 0 100 20] /AA << /K << /JS (custom\\(\\)) >> /V << /JS (check\\(\\)) >> >> >>";
  o[13] = "<< /T (other) /FT /Tx /Subtype /Widget /Rect [0 0 100 20] >>";
  o[20] = "<< /Length 0 >>\nstream\n\nendstream";
  return o;
}

TEST(ValueWriter, TextFields) {
  Fixture f(text_form());
  EXPECT_EQ(f.write("Total", FieldValue::check(true)), "\"Total\" is a Text field and can't take Check(true)");
  EXPECT_EQ(f.write("Total", FieldValue::text("abcd")), "\"Total\" takes at most 3 characters");
  EXPECT_EQ(f.write("Total", FieldValue::text("\xC3\xA4\xC3\xB6\xC3\xBC")), "");
  EXPECT_EQ(forms::build_form_model(f.doc).fields[0].value, std::vector<std::string>{"\xC3\xA4\xC3\xB6\xC3\xBC"});
  const auto& widget = f.dict(10);
  EXPECT_FALSE(widget.contains_key("AS"));
  const auto* ap = widget.get("AP")->as_dictionary();
  ASSERT_TRUE(ap);
  EXPECT_FALSE(ap->contains_key("D"));
  EXPECT_TRUE(ap->get("N")->is_reference());

  EXPECT_EQ(f.write("amount", FieldValue::text("1,234.50")), "");
  EXPECT_EQ(forms::find_field(forms::build_form_model(f.doc), "amount")->value, std::vector<std::string>{"1234.5"});
  EXPECT_EQ(f.write("amount", FieldValue::text("12abc")),
            "The value entered does not match the format of the field [ amount ]");
  EXPECT_EQ(f.write("amount", FieldValue::text("20000")),
            "Invalid value: must be greater than or equal to 0 and less than or equal to 10000.");
}

TEST(ValueWriter, RefusalsChangeNothing) {
  Fixture f(text_form());
  const auto before = f.doc.checkpoint();
  EXPECT_NE(f.write("amount", FieldValue::text("12abc")), "");
  EXPECT_NE(f.write("Total", FieldValue::radio(std::nullopt)), "");
  EXPECT_TRUE(before.matches(f.doc));
}

TEST(ValueWriter, CommitScripts) {
  Fixture f(text_form());
  FakeHost host;
  // The keystroke script changes the value and another field; the validate
  // script accepts.
  host.outcomes.push_back({"CHANGED", {{"other", {"set by script"}}}, std::nullopt, true});
  EXPECT_EQ(f.write("free", FieldValue::text("typed"), &host), "");
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0], (std::pair{forms::EventKind::Keystroke, std::string("custom()")}));
  EXPECT_EQ(host.calls[1].first, forms::EventKind::Validate);
  const auto model = forms::build_form_model(f.doc);
  EXPECT_EQ(forms::find_field(model, "free")->value, std::vector<std::string>{"CHANGED"});
  EXPECT_EQ(forms::find_field(model, "other")->value, std::vector<std::string>{"set by script"});

  host.outcomes = {{"x", {}, std::nullopt, false}};
  EXPECT_EQ(f.write("free", FieldValue::text("y"), &host),
            "The value entered does not match the format of the field [ free ]");
  host.outcomes = {{"x", {}, std::nullopt, true}, {"x", {}, std::string("Too big"), false}};
  EXPECT_EQ(f.write("free", FieldValue::text("y"), &host), "Too big");
}

Objects button_form() {
  auto o = base("[10 0 R 13 0 R 16 0 R]", "[11 0 R 12 0 R 14 0 R 15 0 R 17 0 R]");
  o[10] = "<< /T (box) /FT /Btn /Kids [11 0 R 12 0 R] /V /Off >>";
  o[11] = "<< /Parent 10 0 R /Subtype /Widget /Rect [0 0 10 10] /AP << /N << /On 20 0 R /Off 20 0 R >> >> >>";
  o[12] = "<< /Parent 10 0 R /Subtype /Widget /Rect [0 0 10 10] /AP << /N << /Yes 20 0 R /Off 20 0 R >> >> >>";
  o[13] = "<< /T (group) /FT /Btn /Ff 49152 /Kids [14 0 R 15 0 R] /Opt [(first) (second)] /V /b >>";
  o[14] = "<< /Parent 13 0 R /Subtype /Widget /Rect [0 0 10 10] /AP << /N << /a 20 0 R /Off 20 0 R >> >> >>";
  o[15] = "<< /Parent 13 0 R /Subtype /Widget /Rect [0 0 10 10] /AP << /N << /b 20 0 R /Off 20 0 R >> >> >>";
  o[16] = "<< /T (bare) /FT /Btn /Kids [17 0 R] >>";
  o[17] = "<< /Parent 16 0 R /Subtype /Widget /Rect [0 0 10 10] >>";
  o[20] = "<< /Length 0 >>\nstream\n\nendstream";
  return o;
}

TEST(ValueWriter, CheckBoxes) {
  Fixture f(button_form());
  struct Case {
    FieldValue value;
    const char* error;
    const char* v;
  };
  const Case cases[] = {
      {FieldValue::text(" Yes "), "", "On"},  {FieldValue::text("TRUE"), "", "On"},
      {FieldValue::text("x"), "", "On"},      {FieldValue::text(""), "", "Off"},
      {FieldValue::text("Unchecked"), "", "Off"},
      {FieldValue::text("maybe"), "\"box\" is a check box: use true or false", "Off"},
      {FieldValue::choice({"a"}), "\"box\" is a check box: use true or false", "Off"},
      {FieldValue::check(true), "", "On"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.write("box", c.value), c.error) << forms::debug_text(c.value);
    EXPECT_EQ(f.dict(10).get_name("V"), c.v) << forms::debug_text(c.value);
  }
  EXPECT_EQ(f.dict(11).get_name("AS"), "On");
  EXPECT_EQ(f.dict(12).get_name("AS"), "Off");

  // A widget without appearances gets one, and shows the state set.
  EXPECT_EQ(f.write("bare", FieldValue::check(true)), "");
  EXPECT_EQ(f.dict(16).get_name("V"), "Yes");
  EXPECT_EQ(f.dict(17).get_name("AS"), "Yes");
  EXPECT_TRUE(f.dict(17).get("AP")->as_dictionary()->get("N")->as_dictionary()->contains_key("Yes"));
}

TEST(ValueWriter, RadioGroups) {
  Fixture f(button_form());
  EXPECT_EQ(f.write("group", FieldValue::radio(std::nullopt)), "\"group\" must keep one option selected");
  EXPECT_EQ(f.write("group", FieldValue::check(true)), "\"group\" is a radio group: choose one of its options");
  EXPECT_EQ(f.write("group", FieldValue::text("zzz")), "\"group\" has no option \"zzz\" (options: first, second)");
  EXPECT_EQ(f.write("group", FieldValue::text("first")), "");  // the export value at the widget's position
  EXPECT_EQ(f.dict(13).get_name("V"), "a");
  EXPECT_EQ(f.dict(14).get_name("AS"), "a");
  EXPECT_EQ(f.dict(15).get_name("AS"), "Off");
  EXPECT_EQ(f.write("group", FieldValue::radio("b")), "");
  EXPECT_EQ(f.dict(15).get_name("AS"), "b");
  EXPECT_EQ(f.write("bare", FieldValue::text("")), "");
}

Objects choice_form() {
  auto o = base("[10 0 R 11 0 R 12 0 R]", "[10 0 R 11 0 R 13 0 R]");
  o[10] = "<< /T (list) /FT /Ch /Ff 2097152 /Opt [(a) (b) (c)] /Subtype /Widget /Rect [0 0 100 100] >>";
  o[11] = "<< /T (combo) /FT /Ch /Ff 393216 /Opt [[(x) (Ex)] (y)] /Subtype /Widget /Rect [0 0 100 20] /I [0] >>";
  o[12] = "<< /T (rows) /FT /Ch /Opt [(0) (1) (2) (3) (4) (5) (6) (7) (8) (9)] /Kids [13 0 R] >>";
  o[13] = "<< /Parent 12 0 R /Subtype /Widget /Rect [0 0 100 30] /TI 0 >>";
  return o;
}

TEST(ValueWriter, Choices) {
  Fixture f(choice_form());
  EXPECT_EQ(f.write("list", FieldValue::choice({"b", "a"})), "");
  EXPECT_EQ(f.dict(10).get("V")->as_array()->size(), 2u);
  EXPECT_EQ(forms::build_form_model(f.doc).fields[0].value, (std::vector<std::string>{"b", "a"}));
  const auto& indices = *f.dict(10).get("I")->as_array();
  EXPECT_EQ(indices, (cos::Array{cos::Object(0), cos::Object(1)}));
  EXPECT_EQ(f.write("list", FieldValue::radio("a")),
            "\"list\" is a List field and can't take Radio(Some(\"a\"))");
  EXPECT_EQ(f.write("list", FieldValue::text("q")), "\"list\" has no option \"q\" (options: a, b, c)");

  EXPECT_EQ(f.write("combo", FieldValue::choice({"x", "y"})), "\"combo\" takes a single value");
  EXPECT_EQ(f.write("combo", FieldValue::text("Ex")), "");
  EXPECT_EQ(forms::find_field(forms::build_form_model(f.doc), "combo")->value, std::vector<std::string>{"x"});
  EXPECT_EQ(f.write("combo", FieldValue::text("free text")), "");
  EXPECT_FALSE(f.dict(11).contains_key("I"));

  // Two rows are visible (30 high, 12 * 1.15 a row): selecting row 5 scrolls.
  EXPECT_EQ(f.write("rows", FieldValue::text("5")), "");
  EXPECT_EQ(f.dict(12).get_integer("TI"), 4);
  EXPECT_EQ(f.dict(13).get_integer("TI"), 4);
  EXPECT_EQ(f.write("rows", FieldValue::text("4")), "");  // already in view
  EXPECT_EQ(f.dict(12).get_integer("TI"), 4);
}

TEST(ValueWriter, OtherKinds) {
  auto o = base("[10 0 R 11 0 R]", "[]");
  o[10] = "<< /T (b) /FT /Btn /Ff 65536 /Rect [0 0 1 1] >>";
  o[11] = "<< /T (s) /FT /Sig /Rect [0 0 1 1] >>";
  Fixture f(o);
  EXPECT_EQ(f.write("b", FieldValue::text("x")), "\"b\" is a button; it has no value");
  EXPECT_EQ(f.write("s", FieldValue::text("x")),
            "\"s\" is a signature field; sign it with Fill & Sign or a digital ID");
}

TEST(ValueWriter, UndrawableCharacters) {
  auto o = text_form();
  Fixture f(o);
  EXPECT_EQ(f.write("other", FieldValue::text("\xCE\xA9")), "");
  EXPECT_EQ(f.dict(13).get("BFUndrawn")->as_string()->bytes, "\xFE\xFF\x03\xA9");
  EXPECT_TRUE(forms::need_appearances(f.doc));
  EXPECT_EQ(forms::undrawn_characters(f.doc), (std::vector<std::pair<std::string, char32_t>>{{"other", 0x3A9}}));
  EXPECT_EQ(f.write("other", FieldValue::text("Omega")), "");
  EXPECT_FALSE(f.dict(13).contains_key("BFUndrawn"));
  EXPECT_TRUE(forms::need_appearances(f.doc));

  o[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R /Metadata 30 0 R >>";
  o[30] = "<< /Type /Metadata /Length 28 >>\nstream\n<x pdfaid:part=\"1\"></x>....\nendstream";
  Fixture pdfa(o);
  EXPECT_TRUE(forms::claims_pdfa(pdfa.doc));
  EXPECT_EQ(pdfa.write("other", FieldValue::text("\xCE\xA9")), "");
  EXPECT_FALSE(forms::need_appearances(pdfa.doc));
}

TEST(AppearanceFlag, Requests) {
  auto o = base("[]", "[]");
  o[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /NeedAppearances false >> >>";
  Fixture direct(o);
  ASSERT_TRUE(forms::request_appearance_regeneration(direct.doc));
  EXPECT_TRUE(forms::need_appearances(direct.doc));
  EXPECT_EQ(direct.dict(1).get("AcroForm")->as_dictionary()->get("NeedAppearances")->as_bool(), true);

  o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  Fixture none(o);
  const auto before = none.doc.checkpoint();
  ASSERT_TRUE(forms::request_appearance_regeneration(none.doc));
  EXPECT_TRUE(before.matches(none.doc));

  o[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>";
  o[4] = "5";
  Fixture broken(o);
  const auto r = forms::request_appearance_regeneration(broken.doc);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), cos::Error::not_a_dictionary({4, 0}).message());
}

TEST(AppearanceRefresh, MergeKeepsSurvivingStates) {
  auto o = base("[]", "[]");
  o[10] = "<< /AP 11 0 R >>";
  o[11] = "<< /N 20 0 R /D << /On 20 0 R /Gone 20 0 R >> /R 20 0 R >>";
  o[20] = "<< /Length 0 >>\nstream\n\nendstream";
  Fixture f(o);
  cos::Dictionary states;
  states.set("On", cos::Object::reference(20));
  states.set("Off", cos::Object::reference(20));
  cos::Dictionary entries;
  entries.set("N", cos::Object(states));
  const auto merged = forms::merge_appearance_dictionary(f.doc, {10, 0}, entries);
  EXPECT_EQ(merged.get("D")->as_dictionary()->size(), 1u);
  EXPECT_FALSE(merged.contains_key("R"));
  cos::Dictionary single;
  single.set("N", cos::Object::reference(20));
  const auto plain = forms::merge_appearance_dictionary(f.doc, {10, 0}, single);
  EXPECT_FALSE(plain.contains_key("D"));
  EXPECT_EQ(plain.size(), 1u);
}

// Writing into a real form, saving, and reading the saved file back.
TEST(ValueWriterCorpus, Issue15096) {
  LOAD_CORPUS_OR_SKIP(original, "pdfjs/issue15096.pdf");
  forms::NoScriptHost host;
  forms::NoScriptContext context;
  auto model = forms::build_form_model(original);
  auto write = [&](cos::Document& doc, std::string_view name, const FieldValue& value) -> std::string {
    const auto fresh = forms::build_form_model(doc);
    const auto* field = forms::find_field(fresh, name);
    if (!field) return "no field";
    auto r = forms::write_field_value(doc, *field, value, context, host);
    return r ? "" : r.error().message();
  };
  auto saved = [&](const cos::Document& doc, const std::string& file) {
    auto bytes = doc.save(cos::SaveOptions{});
    EXPECT_TRUE(bytes);
    const std::string path = ::testing::TempDir() + file;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                               static_cast<std::streamsize>(bytes->size()));
    auto back = cos::Document::load(std::make_shared<const cos::Buffer>(*bytes), cos::SecuritySource::none());
    EXPECT_TRUE(back);
    return std::move(*back);
  };

  {
    cos::Document doc = original.clone();
    EXPECT_EQ(write(doc, "value1", FieldValue::text("1,234.50")), "");
    auto back = saved(doc, "issue15096_value1.pdf");
    const auto back_model = forms::build_form_model(back);
    const auto* value1 = forms::find_field(back_model, "value1");
    ASSERT_TRUE(value1);
    EXPECT_EQ(value1->value, std::vector<std::string>{"1234.5"});
  }
  {
    cos::Document doc = original.clone();
    const auto before = doc.checkpoint();
    EXPECT_EQ(write(doc, "value1", FieldValue::text("12abc")),
              "The value entered does not match the format of the field [ value1 ]");
    EXPECT_EQ(write(doc, "Group1.Group1", FieldValue::radio(std::nullopt)),
              "\"Group1.Group1\" must keep one option selected");
    EXPECT_TRUE(before.matches(doc));
  }
  {
    cos::Document doc = original.clone();
    EXPECT_EQ(write(doc, "checkbox", FieldValue::text("No")), "");
    auto back = saved(doc, "issue15096_checkbox.pdf");
    const auto back_model = forms::build_form_model(back);
    const auto* field = forms::find_field(back_model, "checkbox");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->value, std::vector<std::string>{"No"});
    EXPECT_EQ(field->widgets[0].appearance_state, "No");
  }
  {
    cos::Document doc = original.clone();
    EXPECT_EQ(write(doc, "name", FieldValue::text("\xCE\xA9")), "");
    auto back = saved(doc, "issue15096_omega.pdf");
    EXPECT_TRUE(forms::need_appearances(back));
    EXPECT_EQ(forms::undrawn_characters(back).size(), 1u);
    EXPECT_EQ(write(back, "name", FieldValue::text("Omega")), "");
    EXPECT_TRUE(forms::undrawn_characters(back).empty());
  }
}

}  // namespace
