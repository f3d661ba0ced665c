#include "engine/page_operations.hpp"

#include <gtest/gtest.h>

#include "engine/new_document.hpp"
#include "engine/session.hpp"
#include "engine/session_queries.hpp"
#include "session_fixtures.hpp"

namespace quill::engine {
namespace {

using namespace test;

std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_of(const std::vector<SplitPart>& parts) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  for (const SplitPart& part : parts) out.emplace_back(part.first_page, part.last_page);
  return out;
}

TEST(PageOperations, SplitEveryFourPages) {
  if (!have_tool("qpdf") || !have_tool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext is not installed";
  TempDir dir;
  Session session;
  const std::string original = text_pages_pdf(10);
  auto id = open_into(session, original);
  ASSERT_TRUE(id);
  auto parts = split_document(session, *id, organize::SplitEveryN{4});
  ASSERT_TRUE(parts) << parts.error().message();
  ASSERT_EQ(ranges_of(*parts), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 4}, {5, 8}, {9, 10}}));
  write_file(dir / "original.pdf", original);
  const std::string counts[] = {"4\n", "4\n", "2\n"};
  for (std::size_t i = 0; i < parts->size(); ++i) {
    const std::string path = (dir / fmt::format("part{}.pdf", i + 1)).string();
    write_file(path, *(*parts)[i].bytes);
    EXPECT_EQ(run("qpdf --check " + path).status, 0) << i;
    EXPECT_EQ(run("qpdf --show-npages " + path).out, counts[i]);
    const std::uint64_t pages = (*parts)[i].last_page - (*parts)[i].first_page + 1;
    for (std::uint64_t p = 1; p <= pages; ++p) {
      const std::uint64_t q = (*parts)[i].first_page + p - 1;
      EXPECT_EQ(run(fmt::format("pdftotext -f {} -l {} {} -", p, p, path)).out,
                run(fmt::format("pdftotext -f {} -l {} {} -", q, q, (dir / "original.pdf").string())).out);
    }
  }
  EXPECT_EQ(session.find(*id)->undo_revisions.size(), 0u);  // the session is unchanged
}

TEST(PageOperations, SplitPlansAndSizes) {
  Session session;
  auto id = open_into(session, text_pages_pdf(5));
  ASSERT_TRUE(id);
  using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  struct Case {
    SplitSpec spec;
    Ranges ranges;
  };
  const Case cases[] = {
      {organize::SplitEveryN{0}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {organize::SplitEveryN{1}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {organize::SplitAtPages{{3, 0, 5, 9, 3, 2}}, {{1, 2}, {3, 3}, {4, 5}}},
      {organize::SplitAtPages{{0, 5, 7}}, {{1, 5}}},
  };
  for (const Case& c : cases) {
    auto parts = split_document(session, *id, c.spec);
    ASSERT_TRUE(parts) << parts.error().message();
    EXPECT_EQ(ranges_of(*parts), c.ranges);
  }

  auto tiny = split_by_size(session, *id, 1);
  ASSERT_TRUE(tiny) << tiny.error().message();
  EXPECT_EQ(tiny->size(), 5u);
  auto whole = split_by_size(session, *id, 1ull << 40);
  ASSERT_TRUE(whole);
  EXPECT_EQ(ranges_of(*whole), (Ranges{{1, 5}}));

  EXPECT_TRUE(split_document(session, 42, organize::SplitEveryN{2}).error().is<Error::NoSuchDocument>());
  auto extracted = extract_pages(session, *id, {4, 0});
  ASSERT_TRUE(extracted) << extracted.error().message();
  auto beyond = extract_pages(session, *id, {7});
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().message(), "page 8 does not exist");
}

// The size grouping: each page alone, added while the total stays at most
// the maximum (an equal total still fits).
TEST(PageOperations, SplitBySizeGroupsGreedily) {
  Session session;
  auto id = open_into(session, text_pages_pdf(4));
  ASSERT_TRUE(id);
  session.clock.now = [] { return std::int64_t{1'700'000'000}; };
  std::uint64_t largest = 0;
  // Measure as the split does: each page written whole.
  auto record = session.find(*id);
  std::vector<std::uint64_t> sizes;
  for (std::uint64_t page = 0; page < 4; ++page) {
    auto single = organize::extract_pages(*record->document, {page});
    ASSERT_TRUE(single);
    auto written = write_whole_document(session.clock, *single);
    ASSERT_TRUE(written);
    sizes.push_back((*written)->size());
    largest = std::max<std::uint64_t>(largest, (*written)->size());
  }
  auto pairs = split_by_size(session, *id, sizes[0] + sizes[1]);
  ASSERT_TRUE(pairs);
  EXPECT_EQ((*pairs)[0].last_page, 2u) << "an equal total still fits";
  auto short_by_one = split_by_size(session, *id, sizes[0] + sizes[1] - 1);
  ASSERT_TRUE(short_by_one);
  EXPECT_EQ((*short_by_one)[0].last_page, 1u);
  auto singles = split_by_size(session, *id, largest + 1);
  ASSERT_TRUE(singles);
  EXPECT_EQ(singles->size(), 4u);
}

TEST(PageOperations, PermissionsOfEncryptedDocuments) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  const std::string plain = text_pages_pdf(3);
  const std::string no_assembly = qpdf_copy(dir, plain, "--encrypt u o 256 --modify=none --assemble=n --", "a");
  const std::string assembly = qpdf_copy(dir, plain, "--encrypt u o 256 --modify=none --assemble=y --", "b");
  ASSERT_FALSE(no_assembly.empty());
  ASSERT_FALSE(assembly.empty());
  Session session;
  auto refused_id = open_into(session, no_assembly, "u");
  auto allowed_id = open_into(session, assembly, "u");
  ASSERT_TRUE(refused_id && allowed_id);

  auto refused = extract_pages(session, *refused_id, {0});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "the document's security settings don't allow extracting pages; open it with the owner password to "
            "make this change");
  auto split_refused = split_document(session, *refused_id, organize::SplitEveryN{1});
  ASSERT_FALSE(split_refused);
  EXPECT_NE(split_refused.error().message().find("don't allow splitting the document"), std::string::npos);
  EXPECT_TRUE(extract_pages(session, *allowed_id, {0}));
  EXPECT_TRUE(split_document(session, *allowed_id, organize::SplitEveryN{2}));

  // A wrong permissions password changes nothing.
  auto wrong = unlock_with_password(session, *refused_id, "x");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "the password is incorrect");
  EXPECT_FALSE(session.find(*refused_id)->passwords.owner);
  EXPECT_FALSE(extract_pages(session, *refused_id, {0}));

  // An edit first, so that there is a revision to unlock as well.
  ASSERT_TRUE(session.apply_edit(*refused_id, op::SetMetadata{"Title", "t"}).error().is<Error::NotPermitted>());
  ASSERT_TRUE(unlock_with_password(session, *refused_id, "o"));
  EXPECT_EQ(session.find(*refused_id)->passwords.owner, "o");
  EXPECT_TRUE(can_modify(*session.find(*refused_id)));
  auto extracted = extract_pages(session, *refused_id, {1, 2});
  ASSERT_TRUE(extracted) << extracted.error().message();
  write_file(dir / "extracted.pdf", **extracted);
  EXPECT_EQ(run("qpdf --show-npages " + (dir / "extracted.pdf").string()).out, "2\n");
  EXPECT_TRUE(unlock_with_password(session, *refused_id, "anything"));  // already unlocked

  // The revisions follow: an edit now, then undo, and the redo side unlocks too.
  ASSERT_TRUE(session.apply_edit(*refused_id, op::SetMetadata{"Title", "t"}));
  const Revision& before = session.find(*refused_id)->undo_revisions.back();
  EXPECT_TRUE(before.document.security[0]->permissions().owner_access);
}

TEST(PageOperations, RevisionsUnlockWithTheDocument) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  const std::string bytes = qpdf_copy(dir, text_pages_pdf(2), "--encrypt u o 256 --annotate=n --", "c");
  ASSERT_FALSE(bytes.empty());
  Session session;
  auto id = open_into(session, bytes, "u");
  ASSERT_TRUE(id);
  ASSERT_TRUE(session.apply_edit(*id, op::SetMetadata{"Title", "one"}));
  ASSERT_TRUE(session.apply_edit(*id, op::SetMetadata{"Title", "two"}));
  ASSERT_TRUE(session.undo(*id));
  OpenDocument& record = *session.find(*id);
  ASSERT_EQ(record.undo_revisions.size(), 1u);
  ASSERT_EQ(record.redo_revisions.size(), 1u);
  ASSERT_TRUE(unlock_with_password(session, *id, "o"));
  EXPECT_TRUE(record.document->security[0]->permissions().owner_access);
  EXPECT_EQ(record.undo_revisions[0].passwords.owner, "o");
  EXPECT_TRUE(record.undo_revisions[0].document.security[0]->permissions().owner_access);
  EXPECT_EQ(record.redo_revisions[0].passwords.owner, "o");
  EXPECT_TRUE(record.redo_revisions[0].document.security[0]->permissions().owner_access);
}

// Page 2 writes upwards (a quarter turn anticlockwise), page 3 downwards,
// page 4 upwards inside a form, page 5 sideways text on a page turned by a
// quarter, which shows it running downwards.
TEST(PageOperations, PagesWithUpwardText) {
  Session session;
  const std::uint32_t form = first_extra(5);
  const std::vector<std::string> extras = {
      "", "", "", fmt::format("/Resources << /Font << /F1 3 0 R >> /XObject << /X {} 0 R >> >>", form), "/Rotate 90"};
  std::string bytes = text_pages_pdf(
      5, "",
      {testkit::stream_object("/Type /XObject /Subtype /Form /BBox [0 0 600 800] /Matrix [0 1 -1 0 600 0] "
                              "/Resources << /Font << /F1 3 0 R >> >>",
                              "BT /F1 12 Tf 10 10 Td (a) Tj (b) Tj ET")},
      "", extras);
  // Rewrite the contents of pages 2-4 (objects 10-12).
  auto replace_content = [&](int page, const std::string& content) {
    const std::string old = fmt::format("BT /F1 24 Tf 72 700 Td (Page {} text) Tj ET", page);
    const auto at = bytes.find(old);
    ASSERT_NE(at, std::string::npos);
    std::string padded = content;
    ASSERT_LE(padded.size(), old.size());
    padded.resize(old.size(), ' ');
    bytes.replace(at, old.size(), padded);
  };
  replace_content(2, "BT 0 1 -1 0 300 100 Tm /F1 9 Tf (up) Tj ET");
  replace_content(3, "q 0 -1 1 0 0 0 cm BT /F1 9 Tf (dn) Tj ET Q");
  replace_content(4, "q /X Do Q");
  auto id = open_into(session, bytes);
  ASSERT_TRUE(id);
  const std::vector<bool> all = pages_with_upward_text(session, *id, {0, 1, 2, 3, 4});
  EXPECT_EQ(all, (std::vector<bool>{false, true, false, true, false}));
  const std::vector<bool> some = pages_with_upward_text(session, *id, {0, 2});
  EXPECT_EQ(some, (std::vector<bool>{false, false, false, false, false}));
  EXPECT_EQ(pages_with_upward_text(session, *id, {1}), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_TRUE(pages_with_upward_text(session, 77, {0}).empty());
}

}  // namespace
}  // namespace quill::engine
