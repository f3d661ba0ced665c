#include <fmt/format.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_fixture.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {
namespace {

using namespace test;

TEST(FailureGuard, MessageOfTheFailureOrUnknown) {
  auto ok = guarded([] { return 7; });
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, 7);
  auto boom = guarded([]() -> int { throw std::runtime_error("boom"); });
  ASSERT_FALSE(boom);
  EXPECT_EQ(boom.error(), "boom");
  auto silent = guarded([] { throw std::runtime_error(""); });
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error(), "unknown error");
  auto odd = guarded([] { throw 42; });
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "unknown error");
}

// The bytes of a change that can't be read back with the password the
// record holds: the reopen fails, and the edit is rolled back.
TEST(FailedReopen, RollsTheEditBackAndKeepsTheRedoList) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  write_file(dir / "in.pdf", three_page_pdf());
  ASSERT_EQ(
      run(fmt::format("qpdf --encrypt u o 256 -- {} {}", (dir / "in.pdf").string(), (dir / "enc.pdf").string())).status,
      0);
  Session session;
  auto id = open_into(session, read_file(dir / "enc.pdf"), std::string("u"));
  ASSERT_TRUE(id) << id.error().message();
  OpenDocument& record = *session.find(*id);
  ASSERT_TRUE(session.apply_edit(*id, op::RotatePages{{0}, 90}));
  ASSERT_TRUE(session.undo(*id));
  const cos::BufferPtr bytes = record.file_bytes;
  std::uint64_t counter = record.edit_counter;
  ASSERT_EQ(record.redo_revisions.size(), 1u);

  record.passwords.user = "not the password";
  auto failed = session.apply_edit(*id, op::RotatePages{{1}, 90});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "the edited document could not be reopened: the password is incorrect");
  EXPECT_TRUE(record.undo_revisions.empty());
  EXPECT_EQ(record.redo_revisions.size(), 1u);
  EXPECT_EQ(record.edit_counter, counter);
  EXPECT_TRUE(record.document->overlay.empty());
  EXPECT_TRUE(record.render_service);

  // With a full undo list the failed edit does not cost the oldest revision.
  record.passwords.user = "u";
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(session.apply_edit(*id, op::Batch{fmt::format("step {}", i), {}}));
  ASSERT_EQ(record.undo_revisions.size(), 100u);
  counter = record.edit_counter;
  record.passwords.user = "not the password";
  ASSERT_FALSE(session.apply_edit(*id, op::RotatePages{{1}, 90}));
  ASSERT_EQ(record.undo_revisions.size(), 100u);
  EXPECT_EQ(record.undo_revisions.front().label.text, "step 0");
  EXPECT_EQ(record.undo_revisions.back().label.text, "step 99");
  EXPECT_EQ(record.edit_counter, counter);

  // The same password problem on undo: the step is rolled back as well.
  record.passwords.user = "u";
  ASSERT_TRUE(session.apply_edit(*id, op::RotatePages{{0}, 90}));
  // Passwords belong to each state: the revision's go back with it.
  record.undo_revisions.back().passwords.user = "not the password";
  auto undo = session.undo(*id);
  ASSERT_FALSE(undo);
  EXPECT_TRUE(undo.error().is<Error::ReopenFailed>());
  EXPECT_EQ(record.undo_revisions.size(), 100u);
  EXPECT_TRUE(record.redo_revisions.empty());
  EXPECT_FALSE(record.document->overlay.empty());
  EXPECT_EQ(record.passwords.user, "u");
  EXPECT_EQ(record.undo_revisions.back().passwords.user, "not the password");
  EXPECT_NE(record.file_bytes, bytes);
}

// An XFA form's data would fall behind the fields: such changes wait.
TEST(XfaForms, ChangesThatWouldLeaveTheDataBehindAreRefused) {
  const std::string xdp =
      "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><config xmlns=\"http://www.xfa.org/schema/xci/3.0/\">"
      "<present><pdf><dynamicRender>forbidden</dynamicRender></pdf></present></config></xdp:xdp>";
  const std::string content = "BT /F1 24 Tf 72 700 Td (Form) Tj ET";
  const std::string pdf = assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] /XFA 5 0 R >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [6 0 R] "
      "/Resources << /Font << /F1 7 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Length " + std::to_string(xdp.size()) + " >>\nstream\n" + xdp + "\nendstream",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [72 600 300 620] /P 3 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
  Session session;
  auto id = open_into(session, pdf);
  ASSERT_TRUE(id) << id.error().message();
  const OpenDocument& record = *session.find(*id);
  ASSERT_NE(xfa_kind(record.inspection), XfaKind::None);
  auto refused = session.apply_edit(*id, op::RotatePages{{0}, 90});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "this change isn't available in an XFA form yet");
  EXPECT_TRUE(record.undo_revisions.empty());
  // Document properties leave the form alone.
  auto retitled = session.apply_edit(*id, op::SetMetadata{"Title", "x"});
  ASSERT_TRUE(retitled) << retitled.error().message();
}

}  // namespace
}  // namespace quill::engine
