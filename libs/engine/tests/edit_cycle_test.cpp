#include <fmt/format.h>
#include <gtest/gtest.h>

#include <crypt/security_handler.hpp>

#include "engine/session.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using namespace test;

EditOp protect_op(std::optional<std::string> open, std::optional<std::string> permissions = std::nullopt) {
  return op::ProtectWithPassword{std::move(open), std::move(permissions), ProtectionSettings{}};
}

const std::string changing_security =
    "the document's security settings don't allow changing security; open it with the owner password to make "
    "this change";

TEST(EditCycle, UnknownDocumentAndUneditableDocument) {
  Session session;
  auto done = session.apply_edit(7, op::Batch{"x", {}});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "no such document");
}

TEST(EditCycle, RestrictedPermissionsRefuseSecurityChangesUntilTheOwnerOpens) {
  if (!have_tool("qpdf") || !have_tool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext is not installed";
  TempDir dir;
  write_file(dir / "in.pdf", three_page_pdf());
  const auto made = dir / "restricted.pdf";
  ASSERT_EQ(run(fmt::format("qpdf --encrypt u o 256 --modify=none --assemble=n --annotate=n --form=n --extract=n "
                            "-- {} {}",
                            (dir / "in.pdf").string(), made.string()))
                .status,
            0);
  const std::string bytes = read_file(made);

  Session session;
  auto user = open_into(session, bytes, std::string("u"));
  ASSERT_TRUE(user);
  for (EditOp op : {protect_op("a"), EditOp(op::RemoveSecurity{})}) {
    auto refused = session.apply_edit(*user, std::move(op));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), changing_security);
  }
  EXPECT_TRUE(session.find(*user)->undo_revisions.empty());

  auto owner = open_into(session, bytes, std::string("o"));
  ASSERT_TRUE(owner);
  ASSERT_TRUE(session.apply_edit(*owner, op::RemoveSecurity{}));
  EXPECT_EQ(session.find(*owner)->passwords, DocumentPasswords{});
  auto saved = session.save_to_bytes(*owner);
  ASSERT_TRUE(saved) << saved.error().message();
  write_file(dir / "out.pdf", **saved);
  EXPECT_EQ(run(fmt::format("qpdf --requires-password {}", (dir / "out.pdf").string())).status, 2);
  EXPECT_EQ(run(fmt::format("qpdf --check {}", (dir / "out.pdf").string())).status, 0);
  EXPECT_EQ(run(fmt::format("pdftotext {} -", (dir / "out.pdf").string())).out,
            run(fmt::format("pdftotext -upw u {} -", made.string())).out);
}

TEST(EditCycle, ProtectUndoRedoRoundTrip) {
  if (!have_tool("qpdf") || !have_tool("pdfinfo")) GTEST_SKIP() << "qpdf or pdfinfo is not installed";
  TempDir dir;
  const std::string input = three_page_pdf();
  Session session;
  auto id = open_into(session, input);
  ASSERT_TRUE(id);

  auto refused = session.apply_edit(*id, op::RemoveSecurity{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the document isn't protected");

  ASSERT_TRUE(session.apply_edit(*id, protect_op("a")));
  OpenDocument& record = *session.find(*id);
  EXPECT_TRUE(record.modified);
  EXPECT_EQ(record.passwords.user, "a");
  EXPECT_EQ(record.rendering_password, "a");
  EXPECT_TRUE(record.inspection.encrypted);
  auto saved = session.save_to_bytes(*id);
  ASSERT_TRUE(saved) << saved.error().message();
  write_file(dir / "out.pdf", **saved);
  auto shown = run(fmt::format("qpdf --show-encryption --password=a {}", (dir / "out.pdf").string()));
  EXPECT_NE(shown.out.find("R = 6"), std::string::npos) << shown.out;
  EXPECT_EQ(run(fmt::format("pdfinfo -upw a {}", (dir / "out.pdf").string())).status, 0);
  EXPECT_EQ(run(fmt::format("qpdf --check --password=a {}", (dir / "out.pdf").string())).status, 0);

  auto undone = session.undo(*id);
  ASSERT_TRUE(undone) << undone.error().message();
  EXPECT_EQ(undone->text, "Protect with password");
  EXPECT_FALSE(record.modified);
  EXPECT_EQ(record.passwords, DocumentPasswords{});
  auto original = session.save_to_bytes(*id);
  ASSERT_TRUE(original);
  EXPECT_EQ(string_of(**original), input);

  auto redone = session.redo(*id);
  ASSERT_TRUE(redone);
  EXPECT_EQ(redone->text, "Protect with password");
  EXPECT_TRUE(record.inspection.encrypted);
  EXPECT_EQ(record.passwords.user, "a");
  auto again = session.save_to_bytes(*id);
  ASSERT_TRUE(again);
  write_file(dir / "again.pdf", **again);
  EXPECT_EQ(run(fmt::format("qpdf --requires-password {}", (dir / "again.pdf").string())).status, 0);
}

TEST(EditCycle, ProtectWithoutPermissionsPasswordHidesARandomOne) {
  Session session;
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  ASSERT_TRUE(session.apply_edit(*id, protect_op("a")));
  const OpenDocument& record = *session.find(*id);
  ASSERT_TRUE(record.document);
  const auto& handler = record.document->security[1];
  ASSERT_TRUE(handler);
  // Every permission bit; bits 1 and 2 stay clear as the format demands.
  EXPECT_EQ(handler->parameters().p, -4);
  // Opening with the open password gives no owner rights.
  auto reopened = load_with_password(record.file_bytes, std::string("a"));
  ASSERT_TRUE(reopened);
  EXPECT_FALSE(reopened->security[0]->permissions().owner_access);
}

TEST(EditCycle, UndoListKeepsTheNewestHundred) {
  Session session;
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  for (int i = 0; i < 101; ++i) ASSERT_TRUE(session.apply_edit(*id, op::Batch{fmt::format("step {}", i), {}}));
  OpenDocument& record = *session.find(*id);
  EXPECT_EQ(record.undo_revisions.size(), 100u);
  EXPECT_EQ(record.undo_revisions.front().label.text, "step 1");
  for (int i = 0; i < 100; ++i) {
    auto undone = session.undo(*id);
    ASSERT_TRUE(undone) << i;
    EXPECT_EQ(undone->text, fmt::format("step {}", 100 - i));
  }
  auto none = session.undo(*id);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "nothing to undo");
  EXPECT_EQ(record.redo_revisions.size(), 100u);
  ASSERT_TRUE(session.apply_edit(*id, op::Batch{"new", {}}));
  EXPECT_TRUE(record.redo_revisions.empty());
}

TEST(EditCycle, RefusedEditChangesNothing) {
  Session session;
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  ASSERT_TRUE(session.apply_edit(*id, op::Batch{"one", {}}));
  ASSERT_TRUE(session.undo(*id));
  OpenDocument& record = *session.find(*id);
  const cos::BufferPtr bytes = record.file_bytes;
  const std::uint64_t counter = record.edit_counter;
  // The second item fails: the first is not kept either.
  std::vector<EditOp> items;
  items.push_back(protect_op("a"));
  items.push_back(op::RemoveSecurity{});
  items.push_back(op::RemoveSecurity{});
  auto failed = session.apply_edit(*id, op::Batch{"both", std::move(items)});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "the document isn't protected");
  EXPECT_EQ(record.file_bytes, bytes);
  EXPECT_EQ(record.edit_counter, counter);
  EXPECT_TRUE(record.undo_revisions.empty());
  EXPECT_EQ(record.redo_revisions.size(), 1u);
  EXPECT_EQ(record.document->security_changed, 0);
  EXPECT_EQ(record.passwords, DocumentPasswords{});

  auto beyond = session.apply_edit(*id, op::RotatePages{{9}, 90});
  ASSERT_FALSE(beyond);
  EXPECT_TRUE(beyond.error().is<Error::Organize>());
  EXPECT_EQ(beyond.error().message(), "page 10 does not exist");
  auto missing = session.apply_edit(*id, op::BookmarksFromStructure{});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "bookmarks from the structure tree is not available");
  EXPECT_EQ(record.redo_revisions.size(), 1u);
  EXPECT_EQ(record.file_bytes, bytes);
}

TEST(EditCycle, ProtectionSettingsAreChecked) {
  Session session;
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  struct Case {
    std::optional<std::string> open, permissions;
    std::uint8_t level;
    const char* text;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, 3, "enter a password to open the document, a permissions password, or both"},
      {"same", "same", 3, "the open password and the permissions password must be different"},
      {"caf\xC3\xA9", std::nullopt, 2,
       "this compatibility level supports only plain ASCII passwords; use AES-256 (Acrobat X and later)"},
  };
  for (const Case& c : cases) {
    ProtectionSettings settings;
    settings.level = c.level;
    auto refused = session.apply_edit(*id, op::ProtectWithPassword{c.open, c.permissions, settings});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), c.text);
  }
}

TEST(EditCycle, WeakEncryptionIsMadeOnRequestWithAWarning) {
  Session session;
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  ProtectionSettings settings;
  settings.level = 1;
  ASSERT_TRUE(session.apply_edit(*id, op::ProtectWithPassword{"a", "b", settings}));
  const OpenDocument& record = *session.find(*id);
  EXPECT_EQ(record.document->security[1]->parameters().r, 3);
  ASSERT_FALSE(record.script_outputs.warnings.empty());
  EXPECT_NE(record.script_outputs.warnings.back().find("RC4"), std::string::npos);
  EXPECT_EQ(record.passwords, (DocumentPasswords{"a", "b"}));
}

// A form whose one signature field holds a signature dictionary.
std::string signed_pdf() {
  const std::string content = "BT /F1 24 Tf 72 700 Td (Signed) Tj ET";
  return assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R /Annots [4 0 R] "
      "/Resources << /Font << /F1 6 0 R >> >> >>",
      "<< /FT /Sig /T (Signature1) /V 5 0 R /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R /F 132 >>",
      "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [0 10 20 10] "
      "/Contents <0000000000> /M (D:20240101000000Z) >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  });
}

TEST(EditCycle, SignedDocumentsAreNeverRewritten) {
  const std::string input = signed_pdf();
  Session session;
  auto id = open_into(session, input);
  ASSERT_TRUE(id) << id.error().message();
  const OpenDocument& record = *session.find(*id);
  ASSERT_TRUE(record.is_signed());

  auto saved = session.save_to_bytes(*id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(string_of(**saved), input);

  auto refused = session.apply_edit(*id, protect_op("a"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "Protect with password isn't possible in a signed document: it would rewrite the file and invalidate "
            "the signatures");
  EXPECT_TRUE(record.undo_revisions.empty());

  auto rewritten = session.rewrite_to_bytes(*id);
  ASSERT_FALSE(rewritten);
  EXPECT_TRUE(rewritten.error().is<Error::SignedDocument>());

  // An edit that an update can carry is allowed.
  ASSERT_TRUE(session.apply_edit(*id, op::Batch{"nothing", {}}));
}

TEST(EditCycle, RepairedFileIsWrittenAnewOnSave) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  std::string broken = three_page_pdf();
  // Every offset of the table points 7 bytes too far.
  const std::size_t table = broken.find("xref\n");
  std::size_t at = broken.find(" 00000 n", table);
  while (at != std::string::npos) {
    const std::size_t start = at - 10;
    const std::uint64_t offset = std::stoull(broken.substr(start, 10)) + 7;
    broken.replace(start, 10, fmt::format("{:010}", offset));
    at = broken.find(" 00000 n", at + 8);
  }
  write_file(dir / "broken.pdf", broken);

  Session session;
  auto id = open_into(session, broken);
  ASSERT_TRUE(id) << id.error().message();
  const OpenDocument& record = *session.find(*id);
  ASSERT_TRUE(record.document);
  EXPECT_FALSE(record.document->warnings->empty());
  EXPECT_EQ(std::to_string(record.page_count()) + "\n",
            run(fmt::format("qpdf --show-npages {}", (dir / "broken.pdf").string())).out);
  if (have_tool("mutool")) {
    auto info = run(fmt::format("mutool info {}", (dir / "broken.pdf").string()));
    EXPECT_NE(info.out.find("Pages: " + std::to_string(record.page_count()) + "\n"), std::string::npos) << info.out;
  }

  auto saved = session.save_to_bytes(*id);
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_NE(string_of(**saved), broken);
  write_file(dir / "saved.pdf", **saved);
  auto check = run(fmt::format("qpdf --check {}", (dir / "saved.pdf").string()));
  EXPECT_EQ(check.status, 0) << check.out;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(EditCycle, TenRotationsSaveAsOneAppendedUpdate) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  const std::string input = three_page_pdf();
  Session session;
  session.clock.now = [] { return std::int64_t{1700000000}; };
  auto id = open_into(session, input);
  ASSERT_TRUE(id);
  for (int i = 0; i < 10; ++i) {
    auto rotated = session.apply_edit(*id, op::RotatePages{{static_cast<std::uint64_t>(i % 3)}, 90});
    ASSERT_TRUE(rotated) << rotated.error().message();
  }
  OpenDocument& record = *session.find(*id);
  EXPECT_EQ(record.undo_revisions.back().label.text, "Rotate page");
  EXPECT_EQ(record.inspection.pages[0].rotation, 0u);  // four quarter turns
  EXPECT_EQ(record.inspection.pages[1].rotation, 270u);

  auto saved = session.save_to_bytes(*id);
  ASSERT_TRUE(saved) << saved.error().message();
  const std::string out = string_of(**saved);
  ASSERT_GT(out.size(), input.size());
  EXPECT_EQ(out.substr(0, input.size()), input);
  EXPECT_EQ(count_of(out, "%%EOF"), count_of(input, "%%EOF") + 1);
  EXPECT_NE(out.find("/ModDate (D:20231114221320Z)"), std::string::npos);
  write_file(dir / "out.pdf", out);
  auto check = run(fmt::format("qpdf --check {}", (dir / "out.pdf").string()));
  EXPECT_EQ(check.status, 0) << check.out;

  ASSERT_TRUE(session.check_written_bytes(*id, *saved));
  auto truncated = buffer_of(out.substr(0, out.size() / 3));
  auto refused = session.check_written_bytes(*id, truncated);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message().starts_with("the edited document could not be reopened: "))
      << refused.error().message();

  EXPECT_TRUE(record.modified);
  auto adopted = session.adopt_written_file(*id, *saved, (dir / "new.pdf").string());
  ASSERT_TRUE(adopted) << adopted.error().message();
  EXPECT_EQ(record.name, "new.pdf");
  EXPECT_FALSE(record.modified);
  EXPECT_EQ(record.saved_bytes, *saved);
  // Nothing new to write: the adopted bytes themselves.
  auto again = session.save_to_bytes(*id);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *saved);
  // An undo after the save makes the document modified again; its document
  // stands on the bytes before the save, and the save moves the difference
  // onto the saved file as one more update.
  ASSERT_TRUE(session.undo(*id));
  EXPECT_TRUE(record.modified);
  auto after_undo = session.save_to_bytes(*id);
  ASSERT_TRUE(after_undo) << after_undo.error().message();
  const std::string undone = string_of(**after_undo);
  EXPECT_EQ(undone.substr(0, out.size()), out);
  EXPECT_EQ(count_of(undone, "%%EOF"), count_of(out, "%%EOF") + 1);
  write_file(dir / "undone.pdf", undone);
  check = run(fmt::format("qpdf --check {}", (dir / "undone.pdf").string()));
  EXPECT_EQ(check.status, 0) << check.out;
  // The tenth edit turned the first page a fourth time; undone, it stands
  // at three quarter turns.
  auto rotation = run(fmt::format("qpdf --show-object=3 {}", (dir / "undone.pdf").string()));
  EXPECT_NE(rotation.out.find("/Rotate 270"), std::string::npos) << rotation.out;
}

TEST(EditCycle, CommentsGetNamesFromTheEditSeed) {
  Session session;
  session.clock.now = [] { return std::int64_t{1700000000}; };
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  annot::CommentSpec note;
  note.page = 0;
  note.kind = annot::kinds::Note{{100, 700}, annot::NoteIcon::Note};
  note.contents = "first";
  std::vector<EditOp> items;
  items.push_back(op::AddComment{note});
  note.contents = "second";
  items.push_back(op::AddComment{note});
  auto added = session.apply_edit(*id, op::Batch{"Two notes", std::move(items)});
  ASSERT_TRUE(added) << added.error().message();
  const OpenDocument& record = *session.find(*id);
  EXPECT_EQ(record.undo_revisions.back().category, EditCategory::Comments);
  EXPECT_EQ(record.undo_revisions.back().label.text, "Two notes");
  ASSERT_EQ(record.inspection.annotations.size(), 2u);
  EXPECT_EQ(record.inspection.annotations[0].contents, "first");

  auto saved = session.save_to_bytes(*id);
  ASSERT_TRUE(saved);
  const std::string out = string_of(**saved);
  std::vector<std::string> names;
  for (std::size_t at = out.find("/NM ("); at != std::string::npos; at = out.find("/NM (", at + 1))
    names.push_back(out.substr(at + 5, 36));
  ASSERT_EQ(names.size(), 2u) << out;
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(names[0][14], '4');

  auto locked = session.apply_edit(*id, op::LockComment{0, 5, true});
  ASSERT_FALSE(locked);
  EXPECT_TRUE(locked.error().is<Error::Annot>());
}

TEST(EditCycle, CropPagesFollowTheInspection) {
  Session session;
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  auto cropped = session.apply_edit(*id, op::SetPageBoxes{{0, 2}, 1, organize::BoxChange::margins(10, 20, 30, 40)});
  ASSERT_TRUE(cropped) << cropped.error().message();
  const OpenDocument& record = *session.find(*id);
  EXPECT_EQ(record.undo_revisions.back().label.text, "Crop pages");
  EXPECT_FLOAT_EQ(record.inspection.pages[0].view_width, 612 - 40);
  EXPECT_FLOAT_EQ(record.inspection.pages[1].view_width, 612);
  EXPECT_FLOAT_EQ(record.inspection.pages[2].view_height, 792 - 60);
}

TEST(EditCycle, DeletedPageComesBackOnUndo) {
  Session session;
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  OpenDocument& record = *session.find(*id);
  ASSERT_TRUE(session.apply_edit(*id, op::DeletePages{{1}}));
  EXPECT_EQ(record.page_count(), 2u);
  EXPECT_EQ(record.undo_revisions.back().label.text, "Delete page");
  auto refused = session.apply_edit(*id, op::DeletePages{{0, 1}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "a document must keep at least one page");
  ASSERT_TRUE(session.undo(*id));
  EXPECT_EQ(record.page_count(), 3u);
  EXPECT_FALSE(record.modified);
}

TEST(EditCycle, AdoptingASignedFileDropsTheHistory) {
  Session session;
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  ASSERT_TRUE(session.apply_edit(*id, op::RotatePages{{0}, 90}));
  auto saved = session.save_to_bytes(*id);
  ASSERT_TRUE(saved);
  ASSERT_TRUE(session.adopt_signed_file(*id, *saved, std::nullopt));
  auto none = session.undo(*id);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "nothing to undo");
  EXPECT_EQ(session.find(*id)->name, "test.pdf");
}

}  // namespace
}  // namespace quill::engine
