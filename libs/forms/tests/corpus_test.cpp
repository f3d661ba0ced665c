#include <filesystem>

#include <gtest/gtest.h>

#include "corpus_test.hpp"
#include "forms/form_model.hpp"

namespace {

using namespace quill;
using forms::ButtonAction;

TEST(FormCorpus, EveryDocumentBuildsItsModel) {
  const auto root = forms_test::corpus_path("");
  if (!std::filesystem::exists(root)) GTEST_SKIP();
  std::size_t built = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".pdf") continue;
    auto doc = forms_test::load_file(entry.path());
    if (!doc) continue;
    const auto model = forms::build_form_model(*doc);
    EXPECT_LE(model.unlisted_field_count, model.fields.size());
    ++built;
  }
  EXPECT_GT(built, 0u);
}

const forms::FormField* field(const forms::FormModel& model, std::string_view name) {
  const auto* f = forms::find_field(model, name);
  EXPECT_TRUE(f) << name;
  return f;
}

TEST(FormCorpus, ResetButtons) {
  {
    LOAD_CORPUS_OR_SKIP(doc, "pdfjs/issue15096.pdf");
    const auto model = forms::build_form_model(doc);
    const auto* reset = field(model, "resetbutton");
    ASSERT_TRUE(reset);
    const auto& action = std::get<ButtonAction::ResetForm>(reset->button_action.value);
    EXPECT_TRUE(action.fields.empty());
    EXPECT_TRUE(action.exclude);
    // The radio kids carry their own /T, so they are fields of their own
    // under the group.
    const auto* group = field(model, "Group1.Group1");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->kind, forms::FieldKind::Radio);
  }
  {
    LOAD_CORPUS_OR_SKIP(doc, "pdfjs/resetform.pdf");
    const auto model = forms::build_form_model(doc);
    const auto* b14 = field(model, "Button14");
    const auto* b15 = field(model, "Button15");
    ASSERT_TRUE(b14 && b15);
    const auto& all = std::get<ButtonAction::ResetForm>(b14->button_action.value);
    const auto& some = std::get<ButtonAction::ResetForm>(b15->button_action.value);
    const auto& listed = all.fields.empty() ? some : all;
    EXPECT_EQ(listed.fields,
              (std::vector<std::string>{"Check Box8", "Group11", "List Box13", "Text2", "Text4", "Text6"}));
    EXPECT_TRUE(all.exclude && some.exclude);
  }
}

TEST(FormCorpus, ScriptButtons) {
  LOAD_CORPUS_OR_SKIP(doc, "pdfjs/evaljs.pdf");
  const auto model = forms::build_form_model(doc);
  const auto* execute = field(model, "Execute");
  const auto* image = field(model, "Image10_af_image");
  ASSERT_TRUE(execute && image);
  const auto& script = std::get<ButtonAction::JavaScript>(execute->button_action.value).script;
  EXPECT_FALSE(script.empty());
  EXPECT_NE(script.front(), ' ');
  EXPECT_NE(script.back(), '\n');
  EXPECT_TRUE(std::holds_alternative<ButtonAction::ImportIcon>(image->button_action.value));
}

TEST(FormCorpus, RecognisedFormats) {
  for (const char* name : {"pdfjs/160F-2019.pdf", "pdfjs/issue15092.pdf", "pdfjs/issue15096.pdf",
                           "pdfjs/bug1811694.pdf", "pdfjs/dates.pdf", "pdfjs/issue14307.pdf", "pdfjs/bug1889122.pdf"}) {
    auto doc = forms_test::load_file(forms_test::corpus_path(name));
    if (!doc) continue;
    for (const auto& f : forms::build_form_model(*doc).fields) {
      for (const auto* script : {&f.events.format_script, &f.events.keystroke_script, &f.events.validate_script,
                                 &f.events.calculate_script}) {
        if (!*script) continue;
        // Every script that is a call of the AF library was recognised.
        EXPECT_EQ((*script)->find("AF"), std::string::npos) << name << " " << f.name << ": " << **script;
      }
    }
  }
}

}  // namespace
