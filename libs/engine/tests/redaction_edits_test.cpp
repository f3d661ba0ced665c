// Applying and removing redaction marks through the session, and the check
// that reads the redacted pages back before the edit is kept.

#include <gtest/gtest.h>

#include <measure/page_list.hpp>
#include <redact/marks.hpp>

#include "edits/edit_cycle_steps.hpp"
#include "engine/document_loading.hpp"
#include "engine/session.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using namespace test;

constexpr const char* secret = "SECRET-4711";

// One page with a secret after "Name: " and a line far below it; a filled
// redaction mark with overlay text covers the secret.
std::string marked_pdf(const std::string& page_extra = "") {
  const std::string content =
      "BT /F1 12 Tf 72 700 Td (Name: ) Tj (SECRET-4711) Tj ET\nBT /F1 12 Tf 72 300 Td (kept text) Tj ET";
  return assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> "
      "/Annots [6 0 R] " +
          page_extra + ">>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Annot /Subtype /Redact /Rect [110.5 696 190.5 710] /IC [0 0 0] /OverlayText (b\\(6\\)) >>",
  });
}

// Every string and decoded stream of the saved file, for searching.
std::string saved_text(Session& session, std::uint64_t id) {
  auto saved = session.save_to_bytes(id);
  EXPECT_TRUE(saved) << saved.error().message();
  if (!saved) return {};
  auto loaded = load_with_password(*saved, std::nullopt);
  EXPECT_TRUE(loaded) << loaded.error().message();
  if (!loaded) return {};
  std::string out;
  for (std::uint32_t number : loaded->object_numbers()) {
    const cos::ObjectPtr object = loaded->get_object(number);
    cos::Bytes written;
    object->write(written);
    out += written;
    if (const cos::Stream* stream = object->as_stream())
      if (auto data = stream->decode_lenient(1 << 24)) out.append(data->begin(), data->end());
  }
  return out;
}

struct RedactionCase {
  const char* what;
  EditOp edit;
  const char* label;
  bool secret_kept;  // the page content after the edit
};

TEST(RedactionEdits, ApplyAndRemoveEachUndoToTheSavedBytesAndRefuseWithoutTrace) {
  const RedactionCase cases[] = {
      // The overlay text lies under the mark: the check must read the page
    // without it, or every apply would be refused.
    {"apply", op::ApplyRedactions{}, "Apply redactions", false},
      {"apply on its page", op::ApplyRedactions{Pages{0}}, "Apply redactions", false},
      {"remove", op::RemoveRedactionMarks{}, "Remove redaction marks", true},
  };
  for (const RedactionCase& c : cases) {
    SCOPED_TRACE(c.what);
    Session session;
    const std::string input = marked_pdf();
    auto id = open_into(session, input);
    ASSERT_TRUE(id) << id.error().message();
    OpenDocument& record = *session.find(*id);

    auto done = session.apply_edit(*id, c.edit);
    ASSERT_TRUE(done) << done.error().message();
    ASSERT_EQ(record.undo_revisions.size(), 1u);
    EXPECT_EQ(record.undo_revisions.back().label.text, c.label);
    const std::string after = saved_text(session, *id);
    EXPECT_EQ(after.find(secret) != std::string::npos, c.secret_kept);
    EXPECT_NE(after.find("kept text"), std::string::npos);
    EXPECT_TRUE(redact::pending_marks(*record.document).marks.empty());

    auto undone = session.undo(*id);
    ASSERT_TRUE(undone) << undone.error().message();
    EXPECT_EQ(undone->text, c.label);
    auto original = session.save_to_bytes(*id);
    ASSERT_TRUE(original);
    EXPECT_EQ(string_of(**original), input);

    // Done again, the marks are gone and the same edit finds nothing to do.
    ASSERT_TRUE(session.redo(*id));
    const cos::BufferPtr bytes = record.file_bytes;
    const std::uint64_t counter = record.edit_counter;
    auto refused = session.apply_edit(*id, c.edit);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is<Error::Redact>());
    EXPECT_EQ(refused.error().message(), "there are no redaction marks to apply");
    EXPECT_EQ(record.file_bytes, bytes);
    EXPECT_EQ(record.edit_counter, counter);
    ASSERT_EQ(record.undo_revisions.size(), 1u);
    EXPECT_TRUE(record.redo_revisions.empty());
  }
}

TEST(RedactionEdits, AppliedMarksAreWrittenAsAWholeNewFile) {
  Session session;
  const std::string input = marked_pdf();
  auto id = open_into(session, input);
  ASSERT_TRUE(id);
  ASSERT_TRUE(session.apply_edit(*id, op::ApplyRedactions{}));
  auto saved = session.save_to_bytes(*id);
  ASSERT_TRUE(saved);
  // An appended update would keep the old content in the file's first part.
  EXPECT_FALSE(string_of(**saved).starts_with(input));
  EXPECT_EQ(string_of(**saved).find(secret), std::string::npos);
}

TEST(RedactionEdits, MarksOnOtherPagesThanTheListedOnesAreRefusedAndKept) {
  Session session;
  auto id = open_into(session, marked_pdf());
  ASSERT_TRUE(id);
  auto refused = session.apply_edit(*id, op::ApplyRedactions{Pages{3}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "there are no redaction marks to apply");
  EXPECT_EQ(redact::pending_marks(*session.find(*id)->document).marks.size(), 1u);
  EXPECT_TRUE(session.find(*id)->undo_revisions.empty());
}

// The check on its own: a working copy whose marks were never applied still
// shows the secret under the mark, glyph by glyph, on upright and turned pages.
TEST(RedactionCheck, CountsWhatIsStillReadableUnderTheMarks) {
  for (const char* rotate : {"", "/Rotate 90 ", "/Rotate 180 ", "/Rotate 270 "}) {
    SCOPED_TRACE(rotate);
    Session session;
    auto id = open_into(session, marked_pdf(rotate));
    ASSERT_TRUE(id);
    const OpenDocument& record = *session.find(*id);
    const cos::Document unapplied = record.document->clone();
    auto checked = verify_redaction(record, unapplied, op::ApplyRedactions{}, EditContext{});
    ASSERT_FALSE(checked);
    EXPECT_TRUE(checked.error().is<Error::Redact>());
    EXPECT_EQ(checked.error().message(),
              "redaction could not be verified: 11 item(s) were still found under the marks, so nothing was changed");

    // Limited to a page without marks, nothing is checked.
    EXPECT_TRUE(verify_redaction(record, unapplied, op::ApplyRedactions{Pages{1}}, EditContext{}));
  }
}

TEST(RedactionCheck, APageTheRecordDoesNotKnowCannotBeVerified) {
  Session session;
  auto id = open_into(session, marked_pdf());
  ASSERT_TRUE(id);
  OpenDocument& record = *session.find(*id);
  record.inspection.pages.clear();
  auto checked = verify_redaction(record, record.document->clone(), op::ApplyRedactions{}, EditContext{});
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().message(), "page 1 has content that can't be read, so it can't be redacted safely");
}

}  // namespace
}  // namespace quill::engine
