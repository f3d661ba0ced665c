#include <fmt/format.h>
#include <gtest/gtest.h>

#include <crypt/security_handler.hpp>

#include "engine/open_document.hpp"
#include "engine/session.hpp"
#include "engine_fixture.hpp"
#include "open/open_steps.hpp"

namespace quill::engine {
namespace {

using namespace test;

TEST(OpenDocument, PlainFileSharesItsBytesEverywhere) {
  const cos::BufferPtr bytes = buffer_of(three_page_pdf());
  auto record = open_document(OpenOptions{}, "plain.pdf", "/tmp/plain.pdf", bytes, std::nullopt);
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_EQ(record->page_count(), 3u);
  EXPECT_EQ(record->file_bytes, bytes);
  EXPECT_EQ(record->saved_bytes, bytes);
  EXPECT_EQ(record->render_bytes, bytes);
  ASSERT_TRUE(record->document);
  EXPECT_EQ(record->document->file, bytes);
  EXPECT_FALSE(record->not_editable_reason);
  EXPECT_FALSE(record->modified);
  EXPECT_EQ(record->id, 0u);
  EXPECT_EQ(record->edit_counter, 0u);
  EXPECT_TRUE(record->render_service);
  EXPECT_EQ(record->name, "plain.pdf");
  EXPECT_TRUE(record->signatures && record->signatures->empty());
}

TEST(OpenDocument, NotAPdfIsRefusedByTheRenderer) {
  auto record = open_document(OpenOptions{}, "x.pdf", std::nullopt, buffer_of("hello, world"), std::nullopt);
  ASSERT_FALSE(record);
  EXPECT_EQ(record.error().kind, OpenError::Kind::NotReadable);
  EXPECT_TRUE(record.error().message().starts_with("the file is not a readable PDF: ")) << record.error().message();
}

TEST(OpenDocument, RenderWorkerCountFollowsTheProcessors) {
  EXPECT_EQ(render_worker_count(0u), 3u);
  EXPECT_EQ(render_worker_count(1u), 1u);
  EXPECT_EQ(render_worker_count(2u), 1u);
  EXPECT_EQ(render_worker_count(4u), 3u);
  EXPECT_EQ(render_worker_count(16u), 7u);
}

TEST(OpenDocument, NoticesMergeWithoutDuplicatesUpToFifty) {
  std::vector<std::string> list = {"a"};
  add_notices(list, {"a", "b", "b"});
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
  std::vector<std::string> many;
  for (int i = 0; i < 60; ++i) many.push_back(fmt::format("n{}", i));
  add_notices(list, many);
  EXPECT_EQ(list.size(), 50u);
  EXPECT_EQ(list.back(), "n47");
}

TEST(OpenDocument, OpenErrorTexts) {
  EXPECT_EQ((OpenError{OpenError::Kind::PasswordRequired, {}}).message(), "the document is protected by a password");
  EXPECT_EQ((OpenError{OpenError::Kind::WrongPassword, {}}).message(), "the password is incorrect");
  EXPECT_EQ((OpenError{OpenError::Kind::NotReadable, "x"}).message(), "the file is not a readable PDF: x");
  EXPECT_EQ(OpenError::from_inspection(render::InspectError::unreadable("the parser crashed: boom")).message(),
            "the parser crashed: boom");
}

std::string form_with_unlisted_widgets(int count) {
  std::string annots;
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
  };
  for (int i = 0; i < count; ++i) annots += fmt::format("{} 0 R ", 4 + i);
  objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
  for (int i = 0; i < count; ++i)
    objects.push_back(
        fmt::format("<< /Type /Annot /Subtype /Widget /FT /Tx /T (f{}) /Rect [10 10 100 30] /P 3 0 R >>", i));
  return assemble_pdf(objects);
}

TEST(OpenDocument, FieldsMissingFromTheListAreNamedOnce) {
  for (int count : {1, 2}) {
    auto record = open_document(OpenOptions{}, "form.pdf", std::nullopt, buffer_of(form_with_unlisted_widgets(count)),
                                std::nullopt);
    ASSERT_TRUE(record) << record.error().message();
    ASSERT_TRUE(record->document);
    EXPECT_EQ(record->form_model->fields.size(), static_cast<std::size_t>(count));
    const std::string expected =
        count == 1 ? "the form's /Fields list omits 1 field; it was read from the page annotations"
                   : "the form's /Fields list omits 2 fields; they were read from the page annotations";
    const auto& warnings = *record->document->warnings;
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), expected), warnings.end()) << count;
    // The widgets have no appearance: only the render service sees drawn ones.
    EXPECT_NE(record->render_bytes, record->file_bytes);
    EXPECT_TRUE(record->document->overlay.empty());
    EXPECT_EQ(record->file_bytes, record->saved_bytes);
  }
}

TEST(OpenDocument, ComputedPasswordsBecomeText) {
  auto text = [](std::initializer_list<std::uint8_t> bytes) { return computed_password_text(crypt::Bytes(bytes)); };
  EXPECT_EQ(text({'a', 'b'}), "ab");
  EXPECT_EQ(text({0xC3, 0xA9}), "\xC3\xA9");  // valid UTF-8 stays
  // Not UTF-8: PDFDocEncoding for 0x18-0x1F and 0x80-0xA0, the same code
  // point for every other byte.
  EXPECT_EQ(text({0x18, 0x80, 0xA0, 0xE9}), "\xCB\x98\xE2\x80\xA2\xE2\x82\xAC\xC3\xA9");
}

TEST(OpenDocument, FieldTextsFollowTheFormModel) {
  render::DocumentInspection inspection;
  inspection.fields = {{"box", render::FieldKind::CheckBox, std::string("Yes")},
                       {"list", render::FieldKind::ListBox, std::nullopt},
                       {"text", render::FieldKind::Text, std::string("old")},
                       {"other", render::FieldKind::Text, std::string("kept")}};
  forms::FormModel model;
  model.fields.resize(4);
  model.fields[0].name = "box";
  model.fields[0].kind = forms::FieldKind::CheckBox;
  model.fields[1].name = "list";
  model.fields[1].kind = forms::FieldKind::List;
  model.fields[1].value = {"a", "b"};
  model.fields[2].name = "text";
  model.fields[3].name = "text";  // a namesake later in the model is not the one found
  model.fields[3].value = {"second"};
  refresh_field_values(inspection, model);
  EXPECT_EQ(inspection.fields[0].value, "Off");
  EXPECT_EQ(inspection.fields[1].value, "a, b");
  EXPECT_FALSE(inspection.fields[2].value);
  EXPECT_EQ(inspection.fields[3].value, "kept");
}

// The catalog holds its page tree inline, which the renderer reads and the
// object model's walk does not.
std::string inline_page_tree(const std::string& catalog_extra = "") {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages << /Type /Pages /Kids [2 0 R 3 0 R 4 0 R] /Count 3 >>" +
                                      catalog_extra + " >>"};
  for (int i = 0; i < 3; ++i) objects.push_back(fmt::format("<< /Type /Page /MediaBox [0 0 {} 400] >>", 300 + 100 * i));
  return assemble_pdf(objects);
}

TEST(OpenDocument, PageTreeIsRecoveredWhenItShowsTheSamePages) {
  auto record = open_document(OpenOptions{}, "tree.pdf", std::nullopt, buffer_of(inline_page_tree()), std::nullopt);
  ASSERT_TRUE(record) << record.error().message();
  ASSERT_TRUE(record->document);
  EXPECT_EQ(record->page_count(), 3u);
  const auto& warnings = *record->document->warnings;
  EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                      "the page tree is missing; its 3 pages were found by scanning the file"),
            warnings.end());
  EXPECT_NE(record->file_bytes, record->saved_bytes);
  EXPECT_EQ(record->document->file, record->file_bytes);
  EXPECT_FLOAT_EQ(record->inspection.pages[2].view_width, 500.0f);
}

TEST(OpenDocument, SignedFilesKeepTheirPageTree) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages << /Type /Pages /Kids [2 0 R 3 0 R 4 0 R] /Count 3 >> /AcroForm << /Fields [5 0 R] "
      ">> >>"};
  for (int i = 0; i < 3; ++i) objects.push_back("<< /Type /Page /MediaBox [0 0 300 400] >>");
  objects.push_back("<< /FT /Sig /T (s) /V << /Type /Sig /ByteRange [0 1 2 3] /Contents <00> >> >>");
  const std::string pdf = assemble_pdf(objects);
  auto record = open_document(OpenOptions{}, "signed.pdf", std::nullopt, buffer_of(pdf), std::nullopt);
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_TRUE(record->is_signed());
  EXPECT_EQ(record->file_bytes, record->saved_bytes);
}

// Three copies of one file under the three handler families qpdf writes.
class PasswordMatrix : public ::testing::TestWithParam<const char*> {};

TEST_P(PasswordMatrix, OpensWithTheRightRights) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  write_file(dir / "in.pdf", three_page_pdf());
  const std::string made = (dir / "enc.pdf").string();
  ASSERT_EQ(run(fmt::format("qpdf {} {} {}", GetParam(), (dir / "in.pdf").string(), made)).status, 0);
  auto pages = run(fmt::format("qpdf --show-npages --password=u {}", made));
  ASSERT_EQ(pages.status, 0);
  const std::string bytes = read_file(made);

  auto none = open_document(OpenOptions{}, "enc.pdf", std::nullopt, buffer_of(bytes), std::nullopt);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "the document is protected by a password");
  auto wrong = open_document(OpenOptions{}, "enc.pdf", std::nullopt, buffer_of(bytes), std::string("x"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "the password is incorrect");

  for (const std::string password : {"u", "o"}) {
    auto record = open_document(OpenOptions{}, "enc.pdf", std::nullopt, buffer_of(bytes), password);
    ASSERT_TRUE(record) << password << ": " << record.error().message();
    EXPECT_EQ(fmt::format("{}\n", record->page_count()), pages.out);
    ASSERT_TRUE(record->document);
    const auto& handler = record->document->security[0];
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->permissions().owner_access, password == "o");
    // The password that opened the file is kept for every later load.
    if (password == "o") {
      EXPECT_EQ(record->passwords.owner, "o");
    } else {
      EXPECT_EQ(record->passwords.user, "u");
      EXPECT_FALSE(record->passwords.owner);
    }
    EXPECT_EQ(record->saved_passwords, record->passwords);

    // The first edit reopens the new bytes with the password that opened
    // the file, and the save appends to the encrypted original.
    Session session;
    record->id = 1;
    session.documents.push_back(std::move(*record));
    auto rotated = session.apply_edit(1, op::RotatePages{{0}, 90});
    ASSERT_TRUE(rotated) << password << ": " << rotated.error().message();
    EXPECT_EQ(session.find(1)->inspection.pages[0].rotation, 90u);
    auto saved = session.save_to_bytes(1);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(string_of(**saved).substr(0, bytes.size()), bytes);
    write_file(dir / "saved.pdf", **saved);
    auto check = run(fmt::format("qpdf --check --password=u {}", (dir / "saved.pdf").string()));
    EXPECT_EQ(check.status, 0) << check.out;
    ASSERT_TRUE(session.undo(1));
    EXPECT_FALSE(session.find(1)->modified);
  }
}

INSTANTIATE_TEST_SUITE_P(Handlers, PasswordMatrix,
                         ::testing::Values("--encrypt u o 256 --",
                                           "--allow-weak-crypto --encrypt u o 128 --use-aes=n --",
                                           "--allow-weak-crypto --encrypt u o 40 --"));

}  // namespace
}  // namespace quill::engine
