#include <gtest/gtest.h>

#include "engine/reload_document.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using test::buffer_of;
using test::open_into;
using test::three_page_pdf;

// The same three pages plus one.
std::string four_page_pdf() {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
  };
  for (int i = 0; i < 4; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return test::assemble_pdf(objects);
}

TEST(ReloadDocument, TheNewVersionTakesTheOldPlaceAndId) {
  Session session;
  auto first = open_into(session, three_page_pdf(), std::nullopt, "a.pdf");
  auto second = open_into(session, three_page_pdf(), std::nullopt, "b.pdf");
  ASSERT_TRUE(first && second);
  session.find(*first)->path = "/tmp/a.pdf";
  session.find(*first)->modified = true;
  const auto counter = session.find(*first)->edit_counter;
  auto* service = session.find(*first)->render_service.get();

  auto bytes = buffer_of(four_page_pdf());
  ASSERT_TRUE(reload_document(session, *first, bytes));
  ASSERT_EQ(session.documents.size(), 2u);
  const OpenDocument& record = session.documents[0];
  EXPECT_EQ(record.id, *first);
  EXPECT_EQ(record.name, "a.pdf");
  EXPECT_EQ(record.path, std::optional<std::string>("/tmp/a.pdf"));
  EXPECT_EQ(record.page_count(), 4u);
  EXPECT_EQ(record.file_bytes, bytes);
  EXPECT_FALSE(record.modified);
  EXPECT_EQ(record.edit_counter, counter + 1);
  EXPECT_NE(record.render_service.get(), service);  // the open built a fresh one
  EXPECT_EQ(session.documents[1].id, *second);

  // Nothing to recover from a version read from disk.
  EXPECT_TRUE(session.take_recovery_candidates().empty());
  ASSERT_TRUE(reload_document(session, *first, bytes));
  EXPECT_EQ(session.documents[0].edit_counter, counter + 2);
}

TEST(ReloadDocument, ViewChoicesCarryOver) {
  Session session;
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  ASSERT_TRUE(session.set_hide_comments(*id, true));
  ASSERT_TRUE(reload_document(session, *id, buffer_of(four_page_pdf())));
  EXPECT_TRUE(session.find(*id)->render_options.hide_comments);
  EXPECT_TRUE(session.find(*id)->render_service);
}

TEST(ReloadDocument, FailuresLeaveTheRecord) {
  Session session;
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  const auto counter = session.find(*id)->edit_counter;
  const auto old_bytes = session.find(*id)->file_bytes;

  auto refused = reload_document(session, *id, buffer_of("this is not a PDF"));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("the file is not a readable PDF: ")) << refused.error();
  EXPECT_EQ(session.find(*id)->file_bytes, old_bytes);
  EXPECT_EQ(session.find(*id)->edit_counter, counter);
  EXPECT_EQ(session.find(*id)->page_count(), 3u);

  auto missing = reload_document(session, *id + 7, buffer_of(three_page_pdf()));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "the document is not open");
}

TEST(ReloadDocument, AnEncryptedFileReopensWithItsPassword) {
  if (!test::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  test::TempDir dir;
  test::write_file(dir / "in.pdf", three_page_pdf());
  test::write_file(dir / "four.pdf", four_page_pdf());
  ASSERT_EQ(test::run("qpdf --encrypt u o 256 -- " + (dir / "in.pdf").string() + " " + (dir / "enc.pdf").string()).status, 0);
  ASSERT_EQ(test::run("qpdf --encrypt u o 256 -- " + (dir / "four.pdf").string() + " " + (dir / "enc4.pdf").string()).status, 0);
  ASSERT_EQ(test::run("qpdf --encrypt x y 256 -- " + (dir / "four.pdf").string() + " " + (dir / "other.pdf").string()).status, 0);
  Session session;
  auto id = open_into(session, test::read_file(dir / "enc.pdf"), std::string("u"));
  ASSERT_TRUE(id);
  ASSERT_TRUE(reload_document(session, *id, buffer_of(test::read_file(dir / "enc4.pdf"))));
  EXPECT_EQ(session.find(*id)->page_count(), 4u);
  auto wrong = reload_document(session, *id, buffer_of(test::read_file(dir / "other.pdf")));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "the password is incorrect");
}

}  // namespace
}  // namespace quill::engine
