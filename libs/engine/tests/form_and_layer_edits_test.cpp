// Deleting a field, adding a recognised text layer and converting an XFA
// form to its ordinary form, each through the session: success with its
// label, undo back to the saved bytes, and a refusal that changes nothing.

#include <gtest/gtest.h>

#include <functional>

#include <forms/form_model.hpp>
#include <measure/page_list.hpp>
#include <xfa/conversion.hpp>

#include "engine/document_loading.hpp"
#include "engine/session.hpp"
#include "edit_round_trip.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using namespace test;

// One page with the text field "Name"; `form_extra` goes into the AcroForm.
std::string one_field_form(const std::string& form_extra = "", const std::string& catalog_extra = "") {
  const std::string content = "BT /F1 24 Tf 72 700 Td (Form) Tj ET";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 6 0 R >> >> " +
          form_extra + ">> " + catalog_extra + ">>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 6 0 R >> >> "
      "/Annots [5 0 R] >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /FT /Tx /T (Name) /V (Ada) /DA (/Helv 12 Tf 0 g) /Type /Annot /Subtype /Widget /Rect [72 600 300 630] "
      "/P 3 0 R /F 4 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  };
  const std::string xfa =
      "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template><subform name=\"form1\"><field name=\"Name\"/>"
      "</subform></template></xdp:xdp>";
  objects.push_back("<< /Length " + std::to_string(xfa.size()) + " >>\nstream\n" + xfa + "\nendstream");
  return assemble_pdf(objects);
}

std::string xfa_form() { return one_field_form("/XFA 7 0 R "); }

std::string all_page_content(const cos::Document& document) {
  std::string out;
  for (const measure::PageEntry& page : measure::page_list(document)) {
    const cos::Object* contents = page.dictionary.get("Contents");
    if (!contents) continue;
    const cos::ObjectPtr value = document.resolve(*contents);
    std::vector<cos::Object> parts;
    if (const cos::Array* list = value->as_array())
      parts = *list;
    else
      parts.push_back(*contents);
    for (const cos::Object& part : parts) {
      const cos::ObjectPtr stream = document.resolve(part);
      if (!stream->as_stream()) continue;
      if (auto data = stream->as_stream()->decode_lenient(1 << 20)) out.append(data->begin(), data->end());
    }
  }
  return out;
}

struct FamilyCase {
  const char* what;
  std::function<std::string()> input;
  std::function<EditOp()> edit;
  const char* label;
  std::function<void(const cos::Document&)> check;
  std::function<EditOp()> refused;
  const char* refusal;
};

void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.what; }

class FormAndLayerEdits : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FormAndLayerEdits, AppliesUndoesAndRefusesWithoutTrace) {
  const FamilyCase& c = GetParam();
  expect_edit_round_trip(c.input(), c.edit(), c.label, c.check, c.refused(), c.refusal);
}

std::vector<ocr::PlacedWord> hello_words() {
  return {ocr::PlacedWord{"Hello", {72, 400}, {60, 0}, {0, 14}},
          ocr::PlacedWord{"world", {140, 400}, {60, 0}, {0, 14}}};
}

INSTANTIATE_TEST_SUITE_P(
    Engine, FormAndLayerEdits,
    ::testing::Values(
        FamilyCase{"delete_field",
                   [] { return one_field_form(); },
                   [] { return EditOp(op::DeleteField{"Name"}); },
                   "Delete field",
                   [](const cos::Document& d) { EXPECT_TRUE(forms::build_form_model(d).fields.empty()); },
                   [] { return EditOp(op::DeleteField{"Name"}); },
                   "there is no field named \"Name\""},
        FamilyCase{"text_layer",
                   [] { return three_page_pdf(); },
                   [] { return EditOp(op::AddTextLayer{1, hello_words()}); },
                   "Recognize text",
                   [](const cos::Document& d) {
                     const std::string content = all_page_content(d);
                     EXPECT_NE(content.find("/OCR BMC"), std::string::npos);
                     EXPECT_NE(content.find("(Hello) Tj"), std::string::npos);
                     EXPECT_NE(content.find("3 Tr"), std::string::npos);
                   },
                   [] { return EditOp(op::AddTextLayer{3, hello_words()}); },
                   "page 4 does not exist"},
        FamilyCase{"static_form",
                   [] { return xfa_form(); },
                   [] { return EditOp(op::ConvertToStaticForm{}); },
                   "Convert to a static form",
                   [](const cos::Document& d) {
                     EXPECT_EQ(xfa::detect_xfa_state(d), xfa::XfaState::None);
                     EXPECT_EQ(forms::build_form_model(d).fields.size(), 1u);
                   },
                   [] { return EditOp(op::ConvertToStaticForm{}); },
                   "this document is not an XFA form"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(StaticForm, AFormThatNeedsRenderingIsKept) {
  Session session;
  auto id = open_into(session, one_field_form("/XFA 7 0 R ", "/NeedsRendering true "));
  ASSERT_TRUE(id);
  auto refused = session.apply_edit(*id, op::ConvertToStaticForm{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "this dynamic XFA form was not laid out, so there is no static form to keep");
  EXPECT_TRUE(session.find(*id)->undo_revisions.empty());
  // Other changes of the form stay refused while its XFA would go stale.
  auto stale = session.apply_edit(*id, op::DeleteField{"Name"});
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message(), "this change isn't available in an XFA form yet");
}

}  // namespace
}  // namespace quill::engine
