#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using test::open_into;
using test::string_of;
using test::three_page_pdf;

EditOp protect(std::string password) {
  return op::ProtectWithPassword{std::move(password), std::nullopt, ProtectionSettings{}};
}

TEST(Revert, ReturnsToTheSavedBytesAndForgetsTheHistory) {
  const std::string input = three_page_pdf();
  Session session;
  auto id = open_into(session, input);
  ASSERT_TRUE(id);
  ASSERT_TRUE(session.apply_edit(*id, protect("a")));
  OpenDocument& record = *session.find(*id);
  ASSERT_TRUE(record.modified);
  const auto counter = record.edit_counter;

  auto reverted = session.revert_to_saved(*id);
  ASSERT_TRUE(reverted) << reverted.error().message();
  EXPECT_FALSE(record.modified);
  EXPECT_EQ(record.edit_counter, counter + 1);
  EXPECT_FALSE(record.inspection.encrypted);
  EXPECT_EQ(record.passwords, DocumentPasswords{});
  auto saved = session.save_to_bytes(*id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(string_of(**saved), input);
  auto undone = session.undo(*id);
  ASSERT_FALSE(undone);
  EXPECT_EQ(undone.error().message(), "nothing to undo");
  EXPECT_FALSE(session.redo(*id));
}

TEST(Revert, EncryptedSavedFileOpensWithTheSavedPasswords) {
  if (!test::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  test::TempDir dir;
  test::write_file(dir / "in.pdf", three_page_pdf());
  ASSERT_EQ(test::run(fmt::format("qpdf --encrypt u o 256 -- {} {}", (dir / "in.pdf").string(),
                                  (dir / "enc.pdf").string()))
                .status,
            0);
  const std::string encrypted = test::read_file(dir / "enc.pdf");
  Session session;
  auto id = open_into(session, encrypted, std::string("u"));
  ASSERT_TRUE(id);
  ASSERT_TRUE(session.apply_edit(*id, op::RemoveSecurity{}));
  OpenDocument& record = *session.find(*id);
  ASSERT_TRUE(session.revert_to_saved(*id));
  EXPECT_TRUE(record.inspection.encrypted);
  EXPECT_EQ(record.passwords, record.saved_passwords);
  auto saved = session.save_to_bytes(*id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(string_of(**saved), encrypted);
}

TEST(Revert, UnreadableSavedFileChangesNothing) {
  if (!test::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  test::TempDir dir;
  test::write_file(dir / "in.pdf", three_page_pdf());
  ASSERT_EQ(test::run(fmt::format("qpdf --encrypt u o 256 -- {} {}", (dir / "in.pdf").string(),
                                  (dir / "enc.pdf").string()))
                .status,
            0);
  Session session;
  auto id = open_into(session, test::read_file(dir / "enc.pdf"), std::string("u"));
  ASSERT_TRUE(id);
  ASSERT_TRUE(session.apply_edit(*id, op::RemoveSecurity{}));
  OpenDocument& record = *session.find(*id);
  // No candidate opens the saved file any more.
  record.saved_passwords = {};
  record.passwords = {};
  record.undo_revisions.back().passwords = {};
  const auto counter = record.edit_counter;
  auto reverted = session.revert_to_saved(*id);
  ASSERT_FALSE(reverted);
  EXPECT_EQ(reverted.error().message(), "the edited document could not be reopened: the saved file can't be opened");
  EXPECT_EQ(record.edit_counter, counter);
  EXPECT_EQ(record.undo_revisions.size(), 1u);

  // Only the undo revision's passwords still open it.
  record.undo_revisions.back().passwords.user = "u";
  ASSERT_TRUE(session.revert_to_saved(*id));
  EXPECT_EQ(record.passwords.user, "u");
  EXPECT_TRUE(record.undo_revisions.empty());
}

TEST(Revert, UnknownAndUneditableDocuments) {
  Session session;
  EXPECT_EQ(session.revert_to_saved(3).error().message(), "no such document");
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  OpenDocument& record = *session.find(*id);
  record.document.reset();
  record.not_editable_reason = "it is read-only";
  EXPECT_EQ(session.revert_to_saved(*id).error().message(), "this document can't be edited: it is read-only");
}

TEST(RecoverySnapshots, EachChangedDocumentOncePerChange) {
  Session session;
  auto a = open_into(session, three_page_pdf(), std::nullopt, "a.pdf");
  auto b = open_into(session, three_page_pdf(), std::nullopt, "b.pdf");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(session.take_recovery_candidates().empty());
  ASSERT_TRUE(session.apply_edit(*a, protect("a")));

  auto first = session.take_recovery_candidates();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].id, *a);
  EXPECT_EQ(first[0].name, "a.pdf");
  EXPECT_TRUE(first[0].is_protected);
  EXPECT_EQ(first[0].file_bytes, session.find(*a)->file_bytes);
  EXPECT_TRUE(session.take_recovery_candidates().empty());

  // A change of the view counts while the document is modified.
  session.set_hide_comments(*a, true);
  EXPECT_EQ(session.take_recovery_candidates().size(), 1u);
  session.set_hide_comments(*b, true);
  EXPECT_TRUE(session.take_recovery_candidates().empty());

  // Undone back to the saved state: not modified, never a candidate.
  ASSERT_TRUE(session.undo(*a));
  EXPECT_TRUE(session.take_recovery_candidates().empty());
  ASSERT_TRUE(session.redo(*a));
  EXPECT_EQ(session.take_recovery_candidates().size(), 1u);
}

}  // namespace
}  // namespace quill::engine

namespace quill::engine {
namespace {

struct Settings {
  int level = 0;
};

TEST(OptimizeJob, CarriesACopyAndTheCallersValues) {
  Session session;
  session.clock.now = [] { return std::int64_t{0}; };
  EXPECT_EQ(session.prepare_optimize_job(9, Settings{}, {}).error().message(), "no such document");
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  auto job = session.prepare_optimize_job(*id, Settings{3}, {1, 4});
  ASSERT_TRUE(job) << job.error().message();
  EXPECT_EQ(job->settings.level, 3);
  EXPECT_EQ(job->hidden_kinds, (std::vector<std::uint8_t>{1, 4}));
  EXPECT_EQ(job->write_options.modification_date, "D:19700101000000Z");
  EXPECT_EQ(job->document.file, session.find(*id)->file_bytes);

  OpenDocument& record = *session.find(*id);
  record.document.reset();
  record.not_editable_reason = "damaged";
  EXPECT_EQ(session.prepare_optimize_job(*id, Settings{}, {}).error().message(),
            "this document can't be edited: damaged");
  // The signed check comes first, also without a document.
  sign::SignatureVerification signed_field;
  signed_field.field_name = "Sig1";
  signed_field.is_signed = true;
  record.signatures = std::make_shared<const SignatureList>(SignatureList{signed_field});
  EXPECT_TRUE(std::holds_alternative<Error::SignedDocument>(session.prepare_optimize_job(*id, Settings{}, {}).error().value));
}

}  // namespace
}  // namespace quill::engine
