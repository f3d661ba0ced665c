#include <gtest/gtest.h>

#include <organize/document_info.hpp>

#include "engine/metadata.hpp"
#include "engine/session.hpp"
#include "session_fixtures.hpp"

namespace quill::engine {
namespace {

using namespace test;

std::string xmp_packet(std::string_view title) {
  return fmt::format(
      "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">{}</rdf:li></rdf:Alt></dc:title>\n"
      "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>",
      title);
}

// Info "Old title" and an XMP packet saying the same.
std::string titled_pdf() {
  const std::uint32_t base = first_extra(2);
  return text_pages_pdf(2, fmt::format("/Metadata {} 0 R", base + 1),
                        {"<< /Title (Old title) /Author (Ann) >>",
                         testkit::stream_object("/Type /Metadata /Subtype /XML", xmp_packet("Old title"))},
                        fmt::format(" /Info {} 0 R", base));
}

TEST(DocumentMetadata, TitleChangeSavedAsOneUpdateAndUndone) {
  if (!have_tool("qpdf") || !have_tool("pdfinfo")) GTEST_SKIP() << "qpdf or pdfinfo is not installed";
  TempDir dir;
  Session session;
  const std::string original = titled_pdf();
  auto id = open_into(session, original);
  ASSERT_TRUE(id);
  const render::RenderService* service = session.find(*id)->render_service.get();
  ASSERT_TRUE(session.apply_edit(*id, op::SetMetadata{"Title", "  Quarterly report  "}));
  OpenDocument& record = *session.find(*id);
  EXPECT_EQ(record.render_service.get(), service);  // page pictures don't change
  EXPECT_EQ(record.inspection.title, "Quarterly report");  // refreshed without a new inspection
  EXPECT_EQ(record.inspection.author, "Ann");
  EXPECT_EQ(record.inspection.file_size, record.file_bytes->size());
  ASSERT_EQ(record.undo_revisions.size(), 1u);
  EXPECT_EQ(record.undo_revisions.back().label.text, "Change Title");

  auto saved = session.save_to_bytes(*id);
  ASSERT_TRUE(saved) << saved.error().message();
  write_file(dir / "in.pdf", original);
  write_file(dir / "out.pdf", **saved);
  const std::string in = (dir / "in.pdf").string(), out = (dir / "out.pdf").string();
  EXPECT_EQ(run(fmt::format("cmp -n {} {} {}", original.size(), in, out)).status, 0);
  EXPECT_EQ(string_of(**saved).substr(original.size()).find("%%EOF"),
            string_of(**saved).substr(original.size()).rfind("%%EOF"));  // one update
  EXPECT_EQ(run("qpdf --check " + out).status, 0);
  EXPECT_NE(run("pdfinfo " + out).out.find("Title:           Quarterly report\n"), std::string::npos);
  const std::string meta = run("pdfinfo -meta " + out).out;
  EXPECT_NE(meta.find(">Quarterly report</rdf:li>"), std::string::npos) << meta;
  EXPECT_EQ(meta.find("Old title"), std::string::npos) << meta;

  auto undone = session.undo(*id);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text, "Change Title");
  EXPECT_EQ(session.find(*id)->inspection.title, "Old title");
  EXPECT_EQ(organize::info_text(*session.find(*id)->document, "Title"), "Old title");
}

TEST(DocumentMetadata, LabelsAndCustomProperties) {
  Session session;
  auto id = open_into(session, titled_pdf());
  ASSERT_TRUE(id);
  ASSERT_TRUE(session.apply_edit(*id, op::SetMetadata{"title", "lower case"}));
  OpenDocument& record = *session.find(*id);
  EXPECT_EQ(record.undo_revisions.back().label.text, "Change title");
  ASSERT_EQ(record.inspection.custom_info.size(), 1u);
  EXPECT_EQ(record.inspection.custom_info[0], (std::pair<std::string, std::string>{"title", "lower case"}));
  EXPECT_EQ(record.inspection.title, "Old title");

  ASSERT_TRUE(session.apply_edit(*id, op::SetMetadata{"Author", ""}));
  EXPECT_FALSE(session.find(*id)->inspection.author);
  EXPECT_EQ(session.find(*id)->undo_revisions.back().label.text, "Change Author");
  EXPECT_FALSE(organize::info_text(*session.find(*id)->document, "Author"));

  auto refused = session.apply_edit(*id, op::SetMetadata{"Bad/Name", "x"});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<Error::Organize>());
  EXPECT_EQ(session.find(*id)->undo_revisions.size(), 2u);
}

TEST(DocumentMetadata, InfoFieldTrimsNulsThenWhiteSpace) {
  struct Case {
    std::string stored;
    std::optional<std::string> shown;
  };
  const Case cases[] = {
      {"(\\000\\000\\000)", std::nullopt},
      {"(\\000  Report \\000)", "Report"},
      {"( \\000Report)", std::string("\0Report", 7)},  // white space first, then a NUL: the NUL stays
      {"(   )", std::nullopt},
      {"(Plain)", "Plain"},
  };
  for (const Case& c : cases) {
    Session session;
    auto id = open_into(session, text_pages_pdf(1, "", {"<< /Title " + c.stored + " >>"},
                                                fmt::format(" /Info {} 0 R", first_extra(1))));
    ASSERT_TRUE(id);
    EXPECT_EQ(info_field(*session.find(*id)->document, "Title"), c.shown) << c.stored;
  }
}

}  // namespace
}  // namespace quill::engine
