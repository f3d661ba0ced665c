#include "engine/session_queries.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "engine/session.hpp"
#include "session_fixtures.hpp"

namespace quill::engine {
namespace {

using namespace test;

OpenDocument& record_of(Session& session, std::uint64_t id) { return *session.find(id); }

TEST(SessionQueries, UnencryptedDocumentAllowsEverything) {
  Session session;
  auto id = open_into(session, text_pages_pdf(2));
  ASSERT_TRUE(id);
  const OpenDocument& record = record_of(session, *id);
  EXPECT_TRUE(can_modify(record));
  EXPECT_TRUE(can_annotate(record));
  EXPECT_TRUE(can_assemble_pages(record));
  EXPECT_TRUE(has_full_permissions(record));
  EXPECT_FALSE(has_permission_restrictions(record));
  EXPECT_TRUE(check_copy_allowed(record));
  EXPECT_FALSE(security_summary(record));
  EXPECT_EQ(tab_title(record), "test.pdf");
}

TEST(SessionQueries, NeutralAnswersWithoutAnObjectModel) {
  OpenDocument record;
  record.name = "scan.pdf";
  render::AnnotationEntry redact;
  redact.subtype = "Redact";
  record.inspection.annotations = {redact, redact};
  record.inspection.annotations.push_back({});
  EXPECT_FALSE(can_modify(record));
  EXPECT_FALSE(can_annotate(record));
  EXPECT_FALSE(can_assemble_pages(record));
  EXPECT_FALSE(has_full_permissions(record));
  EXPECT_FALSE(has_permission_restrictions(record));
  EXPECT_TRUE(check_copy_allowed(record));
  EXPECT_FALSE(security_summary(record));
  EXPECT_EQ(tab_title(record), "scan.pdf");
  EXPECT_EQ(count_redaction_marks(record), 2u);
  EXPECT_TRUE(load_warnings(record).empty());
  EXPECT_TRUE(page_boxes(record).empty());
  EXPECT_EQ(initial_view(record), organize::InitialView{});
}

// An encrypted file only the renderer reads: copying follows its rights,
// never "allowed" for want of an object model.
TEST(SessionQueries, CopyCheckWithoutObjectModelAsksTheRenderer) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  const std::string plain = text_pages_pdf(1);
  const std::string locked = qpdf_copy(dir, plain, "--encrypt u o 256 --extract=n --", "locked");
  const std::string open = qpdf_copy(dir, plain, "--encrypt u o 256 --", "open");
  ASSERT_FALSE(locked.empty());
  ASSERT_FALSE(open.empty());
  struct Case {
    const std::string* bytes;
    std::optional<std::string> password;
    bool allowed;
  };
  const Case cases[] = {{&locked, "u", false}, {&locked, "o", true}, {&open, "u", true}, {&locked, "wrong", false}};
  for (const Case& c : cases) {
    OpenDocument record;
    record.inspection.encrypted = true;
    record.render_bytes = buffer_of(*c.bytes);
    record.rendering_password = c.password;
    auto allowed = check_copy_allowed(record);
    EXPECT_EQ(allowed.has_value(), c.allowed) << c.password.value_or("");
    if (!allowed) {
      EXPECT_EQ(allowed.error().message(),
                "the document's security settings don't allow copying text and images; open it with the owner "
                "password to make this change");
    }
  }
}

TEST(SessionQueries, SecurityDescriptionsOfQpdfFiles) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  const std::string plain = text_pages_pdf(1);
  struct Case {
    std::string arguments;
    std::string description;
  };
  const Case cases[] = {
      {"--allow-weak-crypto --encrypt u o 40 --", "RC4, 40-bit"},
      {"--allow-weak-crypto --encrypt u o 128 --use-aes=n --", "RC4, 128-bit"},
      {"--encrypt u o 128 --use-aes=y --", "AES, 128-bit"},
      {"--encrypt u o 256 --", "AES, 256-bit"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string bytes = qpdf_copy(dir, plain, c.arguments, fmt::format("enc{}", n++));
    ASSERT_FALSE(bytes.empty()) << c.arguments;
    Session session;
    auto id = open_into(session, bytes, "u");
    ASSERT_TRUE(id) << c.arguments;
    auto summary = security_summary(record_of(session, *id));
    ASSERT_TRUE(summary) << c.arguments;
    EXPECT_EQ(summary->description, c.description);
    EXPECT_FALSE(summary->pending);
    EXPECT_FALSE(summary->owner_access);
    EXPECT_FALSE(summary->opened_with_owner_password);
    auto owner = open_into(session, bytes, "o");
    ASSERT_TRUE(owner);
    EXPECT_TRUE(security_summary(record_of(session, *owner))->opened_with_owner_password) << c.arguments;
  }
}

crypt::Bytes bytes_of(std::string_view s) { return crypt::Bytes(s.begin(), s.end()); }

TEST(SessionQueries, DescriptionRules) {
  crypt::EncryptionParameters p;
  p.v = 2;
  p.length = 40;
  EXPECT_EQ(security_description(p), "RC4, 40-bit");
  p.length = 41;
  EXPECT_EQ(security_description(p), "RC4, 128-bit");
  p.v = 1;
  p.length = 0;  // absent: 40 bits
  EXPECT_EQ(security_description(p), "RC4, 40-bit");
  p.v = 4;
  p.crypt_filters = {crypt::CryptFilter{bytes_of("StdCF"), crypt::CryptMethod::AesV2}};
  p.stream_filter = bytes_of("Identity");
  EXPECT_EQ(security_description(p), "Attachments only");
  p.stream_filter = bytes_of("StdCF");
  EXPECT_EQ(security_description(p), "AES, 128-bit");
  p.crypt_filters[0].method = crypt::CryptMethod::Rc4;
  EXPECT_EQ(security_description(p), "RC4, 128-bit");
  p.crypt_filters[0].method = crypt::CryptMethod::None;
  EXPECT_EQ(security_description(p), "Attachments only");
  p.v = 5;
  p.crypt_filters[0].method = crypt::CryptMethod::AesV3;
  EXPECT_EQ(security_description(p), "AES, 256-bit");
}

TEST(SessionQueries, RestrictedFileByPassword) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  const std::string bytes = qpdf_copy(
      dir, text_pages_pdf(1),
      "--encrypt u o 256 --print=none --modify=none --extract=n --annotate=n --form=n --assemble=n "
      "--accessibility=n --");
  ASSERT_FALSE(bytes.empty());
  Session session;
  auto user = open_into(session, bytes, "u");
  auto owner = open_into(session, bytes, "o");
  ASSERT_TRUE(user && owner);
  const OpenDocument& u = record_of(session, *user);
  EXPECT_TRUE(has_permission_restrictions(u));
  EXPECT_FALSE(has_full_permissions(u));
  EXPECT_FALSE(can_modify(u));
  EXPECT_FALSE(can_annotate(u));
  EXPECT_FALSE(can_assemble_pages(u));
  auto copy = check_copy_allowed(u);
  ASSERT_FALSE(copy);
  EXPECT_NE(copy.error().message().find("copying text and images"), std::string::npos);
  const OpenDocument& o = record_of(session, *owner);
  EXPECT_FALSE(has_permission_restrictions(o));
  EXPECT_TRUE(has_full_permissions(o));
  EXPECT_TRUE(can_modify(o) && can_annotate(o) && can_assemble_pages(o));
  EXPECT_TRUE(check_copy_allowed(o));
}

TEST(SessionQueries, PendingPasswordDescribesTheNewHandler) {
  Session session;
  auto id = open_into(session, text_pages_pdf(1));
  ASSERT_TRUE(id);
  op::ProtectWithPassword protect;
  protect.open_password = "new";
  protect.settings.level = 2;
  ASSERT_TRUE(session.apply_edit(*id, protect));
  const OpenDocument& record = record_of(session, *id);
  auto summary = security_summary(record);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->description, "AES, 128-bit");
  EXPECT_TRUE(summary->pending);
  EXPECT_FALSE(summary->owner_access);
  EXPECT_FALSE(summary->opened_with_owner_password);
  // The permission queries still see the loaded (absent) handler.
  EXPECT_TRUE(can_modify(record));
  ASSERT_TRUE(session.apply_edit(*id, op::RemoveSecurity{}));
  EXPECT_FALSE(security_summary(record_of(session, *id)));
}

TEST(SessionQueries, TabTitle) {
  struct Case {
    std::string title;  // PDF string body
    bool display;
    std::string shown;
  };
  const Case cases[] = {
      {"(  Quarterly report  )", true, "Quarterly report"},
      {"(  Quarterly report  )", false, "doc.pdf"},
      {"(UnTitled)", true, "doc.pdf"},
      {"(  untitled )", true, "doc.pdf"},
      {"(About:blank)", true, "doc.pdf"},
      {"(BLOB:x)", true, "doc.pdf"},
      {"(data:text)", true, "doc.pdf"},
      {"(data: text)", true, "data: text"},
      {"(   )", true, "doc.pdf"},
      {"<FEFF00A0004E00E4006D00650020>", true, "N\xC3\xA4me"},  // no-break space trimmed
      {"", true, "doc.pdf"},
  };
  for (const Case& c : cases) {
    const std::string catalog = c.display ? "/ViewerPreferences << /DisplayDocTitle true >>" : "";
    const std::string info = c.title.empty() ? "" : fmt::format(" /Info {} 0 R", first_extra(1));
    std::vector<std::string> extra;
    if (!c.title.empty()) extra.push_back("<< /Title " + c.title + " >>");
    Session session;
    auto id = open_into(session, text_pages_pdf(1, catalog, extra, info), std::nullopt, "doc.pdf");
    ASSERT_TRUE(id);
    EXPECT_EQ(tab_title(record_of(session, *id)), c.shown) << c.title;
  }
}

TEST(SessionQueries, SelectPages) {
  std::vector<render::PageGeometry> pages(6);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const bool landscape = i == 2 || i == 4;
    pages[i].view_width = landscape ? 792 : 612;
    pages[i].view_height = landscape ? 612 : 792;
  }
  pages[5].view_width = pages[5].view_height = 500;  // square counts as portrait
  const std::vector<std::uint64_t> all = {0, 1, 2, 3, 4, 5, 9};
  EXPECT_EQ(select_pages(pages, all, PageSubset::EvenIndex, PageOrientation::Landscape),
            (std::vector<std::uint64_t>{2, 4}));
  EXPECT_EQ(select_pages(pages, all, PageSubset::OddIndex, PageOrientation::Portrait),
            (std::vector<std::uint64_t>{1, 3, 5}));
  const std::vector<std::uint64_t> repeated = {4, 2, 4, 7};
  EXPECT_EQ(select_pages(pages, repeated, PageSubset::All, PageOrientation::Any),
            (std::vector<std::uint64_t>{4, 2, 4}));
}

// Outline: Intro and Summary on page 5 (in that order), Chapter on page 2,
// a bookmark without a target and a child of Chapter on page 0.
std::string outlined_pdf() {
  const std::uint32_t base = first_extra(6);
  std::vector<std::string> extra = {
      fmt::format("<< /Type /Outlines /First {} 0 R /Last {} 0 R /Count 4 >>", base + 1, base + 4),
      fmt::format("<< /Title (Intro) /Parent {} 0 R /Next {} 0 R /Dest [{} 0 R /Fit] >>", base, base + 2,
                  page_object(5)),
      fmt::format("<< /Title (Summary) /Parent {} 0 R /Prev {} 0 R /Next {} 0 R /Dest [{} 0 R /Fit] >>", base,
                  base + 1, base + 3, page_object(5)),
      fmt::format("<< /Title (Nowhere) /Parent {} 0 R /Prev {} 0 R /Next {} 0 R >>", base, base + 2, base + 4),
      fmt::format("<< /Title (Chapter) /Parent {} 0 R /Prev {} 0 R /First {} 0 R /Last {} 0 R /Count 1 "
                  "/Dest [{} 0 R /XYZ 0 792 0] >>",
                  base, base + 3, base + 5, base + 5, page_object(2)),
      fmt::format("<< /Title (Opening) /Parent {} 0 R /Dest [{} 0 R /Fit] >>", base + 4, page_object(0)),
  };
  return text_pages_pdf(6, fmt::format("/Outlines {} 0 R", base), extra);
}

TEST(SessionQueries, BookmarkTitlesByPage) {
  Session session;
  auto id = open_into(session, outlined_pdf());
  ASSERT_TRUE(id);
  const std::vector<BookmarkTitle> expected = {{0, "Opening"}, {2, "Chapter"}, {5, "Intro"}};
  EXPECT_EQ(bookmark_titles_by_page(session, *id), expected);
  EXPECT_TRUE(bookmark_titles_by_page(session, 99).empty());

  // Without an object model, the outline the open read.
  auto& record = record_of(session, *id);
  record.document.reset();
  EXPECT_EQ(bookmark_titles_by_page(session, *id), expected);
}

TEST(SessionQueries, BookmarkTitlesAgreeWithMutool) {
  if (!have_tool("mutool")) GTEST_SKIP() << "mutool is not installed";
  TempDir dir;
  const std::string bytes = outlined_pdf();
  write_file(dir / "outline.pdf", bytes);
  // Lines such as "+\t"Intro"\t#page=6&view=..." (one-based pages).
  const auto shown = run(fmt::format("mutool show {} outline", (dir / "outline.pdf").string()));
  ASSERT_EQ(shown.status, 0);
  std::map<std::uint64_t, std::string> first;
  std::istringstream lines(shown.out);
  std::string line;
  const std::regex entry("\"([^\"]*)\"\\s+#page=(\\d+)");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, entry)) continue;
    first.try_emplace(std::stoull(m[2]) - 1, m[1]);
  }
  Session session;
  auto id = open_into(session, bytes);
  ASSERT_TRUE(id);
  std::vector<BookmarkTitle> expected;
  for (const auto& [page, title] : first) expected.push_back({page, title});
  ASSERT_EQ(expected.size(), 3u) << shown.out;
  EXPECT_EQ(bookmark_titles_by_page(session, *id), expected) << shown.out;
}

TEST(SessionQueries, PageBoxesAgreeWithPdfinfo) {
  if (!have_tool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  TempDir dir;
  const std::vector<std::string> page_extras = {"/CropBox [10 20 500 700]", "/MediaBox [0 0 400 300]"};
  // The second page's own MediaBox follows the first one in the dictionary.
  const std::string bytes = text_pages_pdf(2, "", {}, "", page_extras);
  write_file(dir / "boxes.pdf", bytes);
  const auto shown = run(fmt::format("pdfinfo -box -f 1 -l 2 {}", (dir / "boxes.pdf").string()));
  ASSERT_EQ(shown.status, 0);
  Session session;
  auto id = open_into(session, bytes);
  ASSERT_TRUE(id);
  const auto boxes = page_boxes(record_of(session, *id));
  ASSERT_EQ(boxes.size(), 2u);
  const std::regex box_line("Page\\s+(\\d+) (MediaBox|CropBox):\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)");
  std::istringstream lines(shown.out);
  std::string line;
  int compared = 0;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, box_line)) continue;
    const auto& page = boxes.at(std::stoul(m[1]) - 1);
    const organize::Rect& r = m[2] == "MediaBox" ? page.media : page.crop;
    EXPECT_DOUBLE_EQ(r.left, std::stod(m[3])) << line;
    EXPECT_DOUBLE_EQ(r.bottom, std::stod(m[4])) << line;
    EXPECT_DOUBLE_EQ(r.right, std::stod(m[5])) << line;
    EXPECT_DOUBLE_EQ(r.top, std::stod(m[6])) << line;
    ++compared;
  }
  EXPECT_EQ(compared, 4) << shown.out;
}

TEST(SessionQueries, InitialViewAndWarnings) {
  Session session;
  auto id = open_into(session, text_pages_pdf(1, "/Lang (de-CH) /ViewerPreferences << /DisplayDocTitle true >>"));
  ASSERT_TRUE(id);
  const auto view = initial_view(record_of(session, *id));
  EXPECT_EQ(view.lang, "de-CH");
  EXPECT_TRUE(view.display_doc_title);

  // A damaged cross-reference table leaves a repair warning.
  std::string damaged = text_pages_pdf(1);
  damaged.replace(damaged.rfind("startxref") + 10, 3, "999");
  auto broken = open_into(session, damaged);
  ASSERT_TRUE(broken);
  const auto warnings = load_warnings(record_of(session, *broken));
  ASSERT_TRUE(record_of(session, *broken).document);
  EXPECT_FALSE(warnings.empty());
  EXPECT_EQ(warnings, *record_of(session, *broken).document->warnings);
}

}  // namespace
}  // namespace quill::engine
