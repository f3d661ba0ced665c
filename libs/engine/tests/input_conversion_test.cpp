#include "engine/input_conversion.hpp"

#include <gtest/gtest.h>

#include <cos/pdf_date.hpp>
#include <organize/document_info.hpp>

#include "engine/load_for_use.hpp"
#include "engine/new_document.hpp"
#include "engine/session.hpp"
#include <testkit/picture_files.hpp>
#include "session_fixtures.hpp"

namespace quill::engine {
namespace {

using namespace test;
using testkit::Bytes;
using testkit::jpeg_of;
using testkit::png_of;

cos::BufferPtr buffer_of_bytes(const Bytes& bytes) { return std::make_shared<const cos::Buffer>(bytes); }

TEST(InputConversion, JpegBecomesOnePageWithThePictureAsItIs) {
  if (!have_tool("pdfimages") || !have_tool("qpdf")) GTEST_SKIP() << "pdfimages or qpdf is not installed";
  TempDir dir;
  Session session;
  const Bytes jpeg = jpeg_of(64, 48, 3, Bytes(64 * 48 * 3, 90));
  auto converted = load_input_as_pdf(session, "photo.jpg", buffer_of_bytes(jpeg));
  ASSERT_TRUE(converted) << converted.error().message();
  EXPECT_EQ(converted->kind, create::InputKind::Image);
  write_file(dir / "photo.pdf", *converted->bytes);
  const std::string path = (dir / "photo.pdf").string();
  const auto list = run("pdfimages -list " + path).out;
  // One line of header, one of dashes, one image of 64 by 48 in JPEG form.
  EXPECT_NE(list.find("   1     0 image      64    48  rgb     3   8  jpeg"), std::string::npos) << list;
  EXPECT_EQ(run("qpdf --check " + path).status, 0);
  EXPECT_EQ(run("qpdf --show-npages " + path).out, "1\n");

  const Bytes png = png_of(10, 20, PNG_FORMAT_RGB, Bytes(10 * 20 * 3, 200));
  auto from_png = load_input_as_pdf(session, "shot.PNG", buffer_of_bytes(png));
  ASSERT_TRUE(from_png) << from_png.error().message();
  write_file(dir / "shot.pdf", *from_png->bytes);
  EXPECT_NE(run("pdfimages -list " + (dir / "shot.pdf").string()).out.find("image      10    20"), std::string::npos);
}

TEST(InputConversion, Utf16TextFileKeepsItsTextAndTitle) {
  if (!have_tool("pdftotext") || !have_tool("pdfinfo")) GTEST_SKIP() << "pdftotext or pdfinfo is not installed";
  TempDir dir;
  Session session;
  std::string text = "\xFF\xFE";
  for (char c : std::string("Caf\xE9 au lait\r\nsecond line")) text += {c, '\0'};
  auto converted = load_input_as_pdf(session, "report.final.txt", buffer_of(text));
  ASSERT_TRUE(converted) << converted.error().message();
  EXPECT_EQ(converted->kind, create::InputKind::Text);
  write_file(dir / "report.pdf", *converted->bytes);
  const std::string path = (dir / "report.pdf").string();
  const auto extracted = run("pdftotext " + path + " -").out;
  EXPECT_NE(extracted.find("Caf\xC3\xA9 au lait"), std::string::npos) << extracted;
  EXPECT_NE(extracted.find("second line"), std::string::npos) << extracted;
  EXPECT_NE(run("pdfinfo " + path).out.find("Title:           report.final\n"), std::string::npos);
}

TEST(InputConversion, RefusalsNameTheFile) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  Session session;
  auto unknown = load_input_as_pdf(session, "x.bin", buffer_of("\x01\x02 binary"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message(),
            "couldn't use x.bin: this file type can't be converted; use a PDF, an image or a .txt file");

  const std::string protected_pdf = qpdf_copy(dir, text_pages_pdf(1), "--encrypt u o 256 --");
  ASSERT_FALSE(protected_pdf.empty());
  auto locked = load_input_as_pdf(session, "f.pdf", buffer_of(protected_pdf));
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().message(), "couldn't use f.pdf: it is password-protected");

  // Modifying and assembling forbidden: usable with the owner password only.
  const std::string no_copy =
      qpdf_copy(dir, text_pages_pdf(1), "--encrypt u o 256 --modify=none --assemble=n --", "nocopy");
  auto by_user = open_for_use("g.pdf", buffer_of(no_copy), "u");
  ASSERT_FALSE(by_user);
  EXPECT_EQ(by_user.error().message(), "couldn't use g.pdf: its security settings don't allow copying pages");
  EXPECT_TRUE(open_for_use("g.pdf", buffer_of(no_copy), "o"));
  auto wrong = open_for_use("g.pdf", buffer_of(no_copy), "nope");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "couldn't use g.pdf: the password is wrong");

  auto damaged = load_input_as_pdf(session, "bad.png", buffer_of("\x89PNG\r\n\x1a\n broken"));
  ASSERT_FALSE(damaged);
  EXPECT_TRUE(damaged.error().is<Error::Create>()) << damaged.error().message();
}

TEST(InputConversion, PdfInputsAndTheLenientForm) {
  Session session;
  const std::string pdf = text_pages_pdf(2);
  const cos::BufferPtr bytes = buffer_of(std::string(100, ' ') + pdf);  // junk before the header
  auto converted = load_input_as_pdf(session, "a.dat", bytes);
  ASSERT_TRUE(converted) << converted.error().message();
  EXPECT_EQ(converted->kind, create::InputKind::Pdf);
  EXPECT_EQ(converted->bytes, bytes);  // the input's own buffer

  const cos::BufferPtr late = buffer_of(std::string(2000, ' ') + pdf);
  EXPECT_FALSE(load_input_as_pdf(session, "late.pdf", late));
  auto passed = input_as_pdf_bytes(session, "late.pdf", late);
  ASSERT_TRUE(passed);
  EXPECT_EQ(*passed, late);
  auto passed_upper = input_as_pdf_bytes(session, "LATE.PDF", late);
  ASSERT_TRUE(passed_upper);
  EXPECT_EQ(*passed_upper, late);

  const cos::BufferPtr text = buffer_of("plain words");
  EXPECT_FALSE(load_input_as_pdf(session, "notes.txt.pdf", text));
  auto lenient = input_as_pdf_bytes(session, "notes.txt.pdf", text);
  ASSERT_TRUE(lenient);
  EXPECT_EQ(*lenient, text);
  auto upper_txt = load_input_as_pdf(session, "NOTES.TXT", text);
  ASSERT_TRUE(upper_txt);
  EXPECT_EQ(upper_txt->kind, create::InputKind::Text);

  auto empty_text = load_input_as_pdf(session, "empty.text", buffer_of(""));
  ASSERT_TRUE(empty_text) << empty_text.error().message();
  EXPECT_FALSE(load_input_as_pdf(session, "empty", buffer_of("")));

  EXPECT_EQ(page_count_of_file("a.pdf", buffer_of(pdf)), 2u);
  EXPECT_EQ(page_count_or_none(buffer_of(pdf), std::nullopt), 2u);
  EXPECT_FALSE(page_count_or_none(buffer_of("not a pdf"), std::nullopt));
}

TEST(InputConversion, PicturesOfTheCameraBecomeOnePageEach) {
  Session session;
  const std::vector<PictureFile> pictures = {
      {"a.jpg", buffer_of_bytes(jpeg_of(40, 30, 3, Bytes(40 * 30 * 3, 70)))},
      {"b.png", buffer_of_bytes(png_of(30, 40, PNG_FORMAT_GRAY, Bytes(30 * 40, 10)))},
  };
  auto bytes = pdf_from_images(session, pictures, create::PageSize{612, 792});
  ASSERT_TRUE(bytes) << bytes.error().message();
  EXPECT_EQ(page_count_or_none(*bytes, std::nullopt), 2u);
  auto refused = pdf_from_images(session, {}, std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<Error::Create>());
}

TEST(NewDocumentBytes, ReopenWithTheSamePageCountInBothReaders) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  Session session;
  session.clock.now = [] { return std::int64_t{1'700'000'000}; };
  const std::string input = text_pages_pdf(3);
  auto document = cos::Document::load(buffer_of(input), cos::SecuritySource::none());
  ASSERT_TRUE(document);
  auto first = new_document_bytes(session, *document);
  auto second = new_document_bytes(session, *document);
  ASSERT_TRUE(first && second) << first.error().message();
  EXPECT_EQ(**first, **second);  // the hook's date, the fixed seed
  auto written = cos::Document::load(*first, cos::SecuritySource::none());
  ASSERT_TRUE(written);
  EXPECT_EQ(organize::info_text(*written, "ModDate"), cos::pdf_date_from_unix(1'700'000'000));
  EXPECT_NE(string_of(**first).substr(0, input.size()), input);  // whole, never appended
  write_file(dir / "new.pdf", **first);
  EXPECT_EQ(run("qpdf --show-npages " + (dir / "new.pdf").string()).out, "3\n");
  EXPECT_EQ(run("qpdf --check " + (dir / "new.pdf").string()).status, 0);
  auto reopened = open_into(session, string_of(**first));
  ASSERT_TRUE(reopened);
  EXPECT_EQ(session.find(*reopened)->page_count(), 3u);
}

TEST(NewDocumentBytes, ErrorsInOrder) {
  Session session;
  // A page tree the walk can't find: the writer succeeds, the count fails.
  auto no_tree = cos::Document::new_empty();
  no_tree.trailer.set("Root", cos::Object(cos::ObjectId{99, 0}));
  auto counted = new_document_bytes(session, no_tree);
  ASSERT_FALSE(counted);
  EXPECT_TRUE(counted.error().is<Error::Organize>()) << counted.error().message();

}

}  // namespace
}  // namespace quill::engine
