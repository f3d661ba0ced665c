// Characters an edit's appearances could not draw: listed after the edit
// that left them, a field once however many widgets it has, and forgotten
// by the next edit.

#include <gtest/gtest.h>

#include "engine/session.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using namespace test;

// One page with a text field "Name" shown by two widgets, and a square
// comment; `form_extra` goes into the AcroForm dictionary.
std::string two_widget_form(const std::string& form_extra = "") {
  const std::string content = "BT /F1 24 Tf 72 700 Td (Form) Tj ET";
  return assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 8 0 R >> >> " +
          form_extra + ">> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 8 0 R >> >> "
      "/Annots [6 0 R 7 0 R 9 0 R] >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /FT /Tx /T (Name) /DA (/Helv 12 Tf 0 g) /Kids [6 0 R 7 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [72 600 300 630] /P 3 0 R /F 4 >>",
      "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [72 500 300 530] /P 3 0 R /F 4 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Annot /Subtype /Square /Rect [400 400 450 450] /Contents (box) >>",
  });
}

TEST(UndrawnCharacters, AFilledFieldIsListedOnceAndTheNextEditForgetsIt) {
  // The form library asks viewers to draw the field's appearance anew when
  // it could not draw a character, so the flag is set with or without the
  // request already in the file.
  for (const char* form_extra : {"", "/NeedAppearances true "}) {
    SCOPED_TRACE(form_extra);
    Session session;
    auto id = open_into(session, two_widget_form(form_extra));
    ASSERT_TRUE(id);
    const OpenDocument& record = *session.find(*id);

    auto filled = session.apply_edit(*id, op::FillField{"Name", forms::FieldValue::text("Zoë \u4E2D")});
    ASSERT_TRUE(filled) << filled.error().message();
    ASSERT_EQ(record.undrawn_characters.size(), 1u);
    const UndrawnCharacter& u = record.undrawn_characters[0];
    EXPECT_EQ(u.field, "Name");
    EXPECT_EQ(u.page, 0u);
    EXPECT_EQ(u.character, U'\u4E2D');
    EXPECT_TRUE(u.needs_appearances);

    // An edit that leaves the field's appearance alone lists nothing.
    ASSERT_TRUE(session.apply_edit(*id, op::LockComment{0, 2, true}));
    EXPECT_TRUE(record.undrawn_characters.empty());

    ASSERT_TRUE(session.apply_edit(*id, op::FillField{"Name", forms::FieldValue::text("\u4E2D")}));
    EXPECT_EQ(record.undrawn_characters.size(), 1u);
    // A refused edit empties the list too.
    EXPECT_FALSE(session.apply_edit(*id, op::FillField{"Nobody", forms::FieldValue::text("x")}));
    EXPECT_TRUE(record.undrawn_characters.empty());

    ASSERT_TRUE(session.apply_edit(*id, op::FillField{"Name", forms::FieldValue::text("\u4E2D")}));
    ASSERT_TRUE(session.apply_edit(*id, op::FillField{"Name", forms::FieldValue::text("plain")}));
    EXPECT_TRUE(record.undrawn_characters.empty());
  }
}

}  // namespace
}  // namespace quill::engine
