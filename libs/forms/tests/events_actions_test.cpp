#include <gtest/gtest.h>

#include "forms/button_action.hpp"
#include "forms/field_events.hpp"
#include "forms/form_model.hpp"
#include "test_pdf.hpp"

namespace {

using namespace quill;
using forms::ButtonAction;
using forms_test::make_document;
using Objects = std::map<std::uint32_t, std::string>;

Objects base(const std::string& fields) {
  return {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields " + fields + " >> >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
      {3, "<< /Type /Page /Parent 2 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R >>"},
  };
}

forms::FieldEvents events_of(const std::string& aa, Objects extra = {}) {
  auto objects = base("[10 0 R]");
  objects[10] = "<< /T (f) /FT /Tx /Rect [0 0 1 1] /AA " + aa + " >>";
  for (auto& [k, v] : extra) objects[k] = v;
  auto model = forms::build_form_model(make_document(objects));
  EXPECT_EQ(model.fields.size(), 1u);
  return model.fields.empty() ? forms::FieldEvents{} : model.fields[0].events;
}

TEST(FieldEvents, FormatKeystrokeValidateCalculate) {
  auto e = events_of("<< /F << /JS (AFNumber_Format\\(2\\)) >> /K << /JS (AFNumber_Keystroke\\(2\\)) >> >>");
  EXPECT_TRUE(std::holds_alternative<forms::FieldFormat::Number>(e.format.value));
  EXPECT_TRUE(e.unrecognised_events.empty());

  e = events_of("<< /K << /S /URI /JS (AFSpecial_KeystrokeEx\\('999'\\)) >> >>");
  EXPECT_EQ(std::get<forms::FieldFormat::Mask>(e.format.value).mask, "999");

  e = events_of("<< /K << /JS (AFNumber_Format\\(2\\)) >> >>");
  EXPECT_TRUE(e.format.is_none());
  EXPECT_TRUE(e.unrecognised_events.empty());

  e = events_of("<< /F << /JS (custom\\(\\)) >> /K << /JS (other\\(\\)) >> /V << /JS (AFRange_Validate\\(true,1\\)) >> "
                "/C << /JS 20 0 R >> >>",
                {{20, "<< /Length 10 >>\nstream\nx = 1;\xFF!!!\nendstream"}});
  EXPECT_EQ(e.unrecognised_events, (std::vector<std::string>{"format", "keystroke", "calculate"}));
  EXPECT_EQ(e.format_script, "custom()");
  EXPECT_EQ(e.keystroke_script, "other()");
  EXPECT_EQ(e.validate->lower, 1);
  EXPECT_EQ(e.calculate_script, "x = 1;\xEF\xBF\xBD!!!");

  e = events_of("<< /F << /JS ( \\n\\t ) >> >>");
  EXPECT_TRUE(e.unrecognised_events.empty());
  EXPECT_FALSE(e.format_script);
}

TEST(FieldEvents, WidgetActionsWhenTheFieldHasNone) {
  auto objects = base("[10 0 R]");
  objects[10] = "<< /T (f) /FT /Tx /Kids [11 0 R] >>";
  objects[11] = "<< /Parent 10 0 R /Subtype /Widget /AA << /C << /JS (AFSimple_Calculate\\('SUM', 'a'\\)) >> >> >>";
  const auto model = forms::build_form_model(make_document(objects));
  ASSERT_EQ(model.fields.size(), 1u);
  EXPECT_FALSE(model.fields[0].events.calculate.is_none());
}

TEST(FieldEvents, LongScriptsAreKeptCutButUnrecognised) {
  // One byte past the script-source limit, so the host can refuse it.
  const std::string script = "AFNumber_Format(2);" + std::string(300000, ' ') + "x";
  auto e = events_of("<< /F << /JS 20 0 R >> >>",
                     {{20, fmt::format("<< /Length {} >>\nstream\n{}\nendstream", script.size(), script)}});
  EXPECT_TRUE(e.format.is_none());
  ASSERT_TRUE(e.format_script);
  EXPECT_EQ(e.format_script->size(), 262145u);
  // A filtered one is not decoded past the limit.
  const std::string bomb(cos::Stream::new_flate(cos::Dictionary{}, std::string(2000000, 'x')).data.view());
  auto e2 = events_of("<< /F << /JS 20 0 R >> >>",
                      {{20, fmt::format("<< /Length {} /Filter /FlateDecode >>\nstream\n{}\nendstream", bomb.size(), bomb)}});
  ASSERT_TRUE(e2.format_script);
  EXPECT_EQ(e2.format_script->size(), 262145u);
}

TEST(FieldEvents, SharedScriptStreamsReadOnce) {
  const std::string bomb(cos::Stream::new_flate(cos::Dictionary{}, std::string(4000000, 'x')).data.view());
  std::string fields = "[";
  auto objects = base("");
  for (int i = 0; i < 200; ++i) {
    fields += fmt::format("{} 0 R ", 100 + i);
    objects[100 + i] = fmt::format("<< /T (f{}) /FT /Tx /Rect [0 0 1 1] /AA << /C << /JS 20 0 R >> >> /V 21 0 R >>", i);
  }
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields " + fields + "] >> >>";
  objects[20] = fmt::format("<< /Length {} /Filter /FlateDecode >>\nstream\n{}\nendstream", bomb.size(), bomb);
  objects[21] = "<< /Length 5 >>\nstream\nvalue\nendstream";
  const auto model = forms::build_form_model(make_document(objects));
  ASSERT_EQ(model.fields.size(), 200u);
  for (const auto& f : model.fields) {
    ASSERT_TRUE(f.events.calculate_script);
    EXPECT_EQ(f.events.calculate_script->size(), 262145u);
    EXPECT_EQ(f.value, std::vector<std::string>{"value"});
  }
}

ButtonAction action_of(const std::string& field, Objects extra = {}) {
  auto objects = base("[10 0 R]");
  objects[10] = field;
  for (auto& [k, v] : extra) objects[k] = v;
  auto model = forms::build_form_model(make_document(objects));
  EXPECT_EQ(model.fields.size(), 1u);
  return model.fields.empty() ? ButtonAction{} : model.fields[0].button_action;
}

const std::string button = "<< /T (b) /FT /Btn /Ff 65536 /Rect [0 0 1 1] ";

TEST(ButtonActions, WhereTheActionComesFrom) {
  auto a = action_of(button + "/A << /S /Named /N /Print >> /AA << /U << /S /Named /N /NextPage >> >> >>");
  EXPECT_EQ(std::get<ButtonAction::Named>(a.value).name, "Print");
  a = action_of(button + "/A 5 /AA << /U << /S /Named /N /NextPage >> >> >>");
  EXPECT_TRUE(a.is_none());
  a = action_of(button + "/BFXfaImage true /A << /S /Named /N /Print >> >>");
  EXPECT_TRUE(std::holds_alternative<ButtonAction::ImportIcon>(a.value));
  a = action_of(button + "/BFXfaImage 1 /A << /S /Named /N /Print >> >>");
  EXPECT_TRUE(std::holds_alternative<ButtonAction::Named>(a.value));
  a = action_of("<< /T (b) /FT /Btn /Ff 65536 /Kids [11 0 R 12 0 R] >>",
                {{11, "<< /Subtype /Widget /Parent 10 0 R >>"},
                 {12, "<< /Subtype /Widget /Parent 10 0 R /A << /S /URI /URI (http://x) >> >>"}});
  EXPECT_EQ(std::get<ButtonAction::Uri>(a.value).address, "http://x");
  // Without a flags entry a button has no action read.
  a = action_of("<< /T (b) /FT /Btn /Rect [0 0 1 1] /A << /S /Named /N /Print >> >>");
  EXPECT_TRUE(a.is_none());
}

TEST(ButtonActions, ActionKinds) {
  auto a = action_of(button + "/A << /S /GoTo /D [4 0 R /Fit] >> >>");
  EXPECT_EQ(std::get<ButtonAction::GoToPage>(a.value).page, 1u);
  EXPECT_TRUE(action_of(button + "/A << /S /GoTo /D (name) >> >>").is_none());
  EXPECT_TRUE(action_of(button + "/A << /S /Launch >> >>").is_none());
  EXPECT_TRUE(action_of(button + "/A << /S /JavaScript >> >>").is_none());

  a = action_of(button + "/A << /S /Hide /T 20 0 R /H false >> >>",
                {{20, "<< /T (b) /Parent 21 0 R >>"}, {21, "<< /T (a) >>"}});
  EXPECT_EQ(std::get<ButtonAction::Hide>(a.value).targets, std::vector<std::string>{"a.b"});
  EXPECT_FALSE(std::get<ButtonAction::Hide>(a.value).hide);
  a = action_of(button + "/A << /S /Hide /T (x) >> >>");
  EXPECT_EQ(std::get<ButtonAction::Hide>(a.value).targets, std::vector<std::string>{"x"});
  EXPECT_TRUE(std::get<ButtonAction::Hide>(a.value).hide);

  struct Reset {
    const char* flags;
    bool exclude;
  };
  for (const auto& r : {Reset{"1", true}, Reset{"3", true}, Reset{"2", false}, Reset{"1.0", true}}) {
    a = action_of(button + "/A << /S /ResetForm /Flags " + r.flags + " /Fields [(x) 20 0 R 5] >> >>",
                  {{20, "<< /T (kid) /Parent 21 0 R >>"}, {21, "<< /T (parent) >>"}});
    EXPECT_EQ(std::get<ButtonAction::ResetForm>(a.value).fields, (std::vector<std::string>{"x", "kid"}));
    EXPECT_EQ(std::get<ButtonAction::ResetForm>(a.value).exclude, r.exclude) << r.flags;
  }

  a = action_of(button + "/A << /S /SetOCGState /State [5 0 R /OFF 5 0 R 6 0 R /Toggle 7 0 R /Foo 8 0 R] >> >>");
  using Op = forms::OcgChange::Operation;
  EXPECT_EQ(std::get<ButtonAction::SetOcgState>(a.value).changes,
            (std::vector<forms::OcgChange>{{Op::Off, {5, 0}}, {Op::Off, {6, 0}}, {Op::Toggle, {7, 0}}}));
  EXPECT_TRUE(std::get<ButtonAction::SetOcgState>(a.value).preserve_radio_buttons);

  a = action_of(button + "/A << /S /SubmitForm >> >>");
  EXPECT_EQ(std::get<ButtonAction::SubmitForm>(a.value).address, "");
  a = action_of(button + "/A << /S /SubmitForm /F << /FS /URL /F (http://s) >> >> >>");
  EXPECT_EQ(std::get<ButtonAction::SubmitForm>(a.value).address, "http://s");
  a = action_of(button + "/A << /S /JavaScript /JS (this.pageNum ++ ;) /Next << /S /Named /N /Print >> >> >>");
  EXPECT_EQ(std::get<ButtonAction::Named>(a.value).name, "NextPage");
}

TEST(ButtonActions, RecognisedScripts) {
  using forms::recognise_action_script;
  EXPECT_EQ(std::get<ButtonAction::Named>(recognise_action_script("  print({bUI: true})").value).name, "Print");
  EXPECT_EQ(std::get<ButtonAction::Named>(recognise_action_script("x();this.print()").value).name, "Print");
  EXPECT_EQ(std::get<ButtonAction::ResetForm>(recognise_action_script("this.resetForm(['a', 'b'])").value).fields,
            (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(std::get<ButtonAction::ResetForm>(recognise_action_script("this.resetForm()").value).fields.empty());
  EXPECT_EQ(std::get<ButtonAction::ResetForm>(recognise_action_script("resetForm('a,b')").value).fields,
            (std::vector<std::string>{"a,b"}));
  EXPECT_EQ(std::get<ButtonAction::Alert>(recognise_action_script("app.alert('hi')").value).message, "hi");
  EXPECT_EQ(std::get<ButtonAction::JavaScript>(recognise_action_script(" app.alert(true) ").value).script,
            "app.alert(true)");
  EXPECT_EQ(std::get<ButtonAction::Uri>(recognise_action_script("app.launchURL('http://a', true);").value).address,
            "http://a");
  EXPECT_TRUE(std::holds_alternative<ButtonAction::ImportIcon>(
      recognise_action_script("event.target.buttonImportIcon();").value));
  EXPECT_EQ(std::get<ButtonAction::Named>(recognise_action_script("pageNum--").value).name, "PrevPage");
  EXPECT_EQ(std::get<ButtonAction::Named>(recognise_action_script("this.pageNum = 0;;").value).name, "FirstPage");
}

}  // namespace
