#include "engine/accessibility_fixes.hpp"

#include <gtest/gtest.h>

#include <organize/document_info.hpp>
#include <organize/initial_view.hpp>

#include "engine/session.hpp"
#include "session_fixtures.hpp"

namespace quill::engine {
namespace {

using namespace test;

constexpr std::uint8_t language = 4, title = 5, bookmarks = 6, tab_order = 10;

std::string saved_file(Session& session, std::uint64_t id, const TempDir& dir, const std::string& name) {
  auto saved = session.save_to_bytes(id);
  EXPECT_TRUE(saved) << saved.error().message();
  if (!saved) return {};
  write_file(dir / name, **saved);
  return (dir / name).string();
}

TEST(AccessibilityFixes, TitleFixSetsTitleAndDisplayInOneStep) {
  if (!have_tool("qpdf") || !have_tool("pdfinfo")) GTEST_SKIP() << "qpdf or pdfinfo is not installed";
  TempDir dir;
  Session session;
  auto id = open_into(session, text_pages_pdf(2), std::nullopt, "Quarterly.pdf");
  ASSERT_TRUE(id);
  auto fix = accessibility_fix(*session.find(*id), title, std::nullopt);
  ASSERT_TRUE(fix) << fix.error();
  ASSERT_TRUE(session.apply_edit(*id, *fix));
  EXPECT_EQ(session.find(*id)->undo_revisions.back().label.text, "Set document title");
  const std::string path = saved_file(session, *id, dir, "fixed.pdf");
  EXPECT_NE(run("pdfinfo " + path).out.find("Title:           Quarterly\n"), std::string::npos);
  const std::string json = run("qpdf --json " + path).out;
  EXPECT_NE(json.find("\"/DisplayDocTitle\": true"), std::string::npos) << json;
  EXPECT_EQ(run("qpdf --check " + path).status, 0);

  auto undone = session.undo(*id);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text, "Set document title");
  const cos::Document& document = *session.find(*id)->document;
  EXPECT_FALSE(organize::info_text(document, "Title"));
  EXPECT_FALSE(organize::display_doc_title(document));
}

TEST(AccessibilityFixes, LanguageFix) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  Session session;
  auto id = open_into(session, text_pages_pdf(1, "/PageLayout /TwoColumnLeft"));
  ASSERT_TRUE(id);
  for (const std::optional<std::string>& missing : {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto refused = accessibility_fix(*session.find(*id), language, missing);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "give the document language (for example en-US)");
  }
  auto fix = accessibility_fix(*session.find(*id), language, "de-CH");
  ASSERT_TRUE(fix);
  ASSERT_TRUE(session.apply_edit(*id, *fix));
  const std::string path = saved_file(session, *id, dir, "lang.pdf");
  const std::string json = run("qpdf --json " + path).out;
  EXPECT_NE(json.find("\"/Lang\": \"u:de-CH\""), std::string::npos) << json;
  EXPECT_EQ(organize::read_initial_view(*session.find(*id)->document).page_layout,
            organize::PageLayout::TwoColumnLeft);  // the rest of the view stays
}

TEST(AccessibilityFixes, TitleChoices) {
  struct Case {
    std::string name;
    std::string stored;  // Info Title as a PDF string, or empty
    std::optional<std::string> value;
    std::string expected;
  };
  const Case cases[] = {
      {"Quarterly.pdf", "", std::nullopt, "Quarterly"},
      {"notes.pdf.pdf", "", std::nullopt, "notes"},
      {"Scan.Pdf", "", std::nullopt, "Scan.Pdf"},
      {"a.PDF.pdf", "", std::nullopt, "a"},
      {"x.pdf", "(  Report  )", std::nullopt, "  Report  "},
      {"x.pdf", "(   )", std::nullopt, "x"},
      {"x.pdf", "(Stored)", "Given", "Given"},
      {"x.pdf", "(Stored)", "", "Stored"},
  };
  for (const Case& c : cases) {
    Session session;
    std::vector<std::string> extra;
    std::string trailer;
    if (!c.stored.empty()) {
      extra.push_back("<< /Title " + c.stored + " >>");
      trailer = fmt::format(" /Info {} 0 R", first_extra(1));
    }
    auto id = open_into(session, text_pages_pdf(1, "", extra, trailer), std::nullopt, c.name);
    ASSERT_TRUE(id);
    auto fix = accessibility_fix(*session.find(*id), title, c.value);
    ASSERT_TRUE(fix);
    const auto* batch = fix->get<op::Batch>();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->label, "Set document title");
    ASSERT_EQ(batch->ops.size(), 2u);
    const auto* metadata = batch->ops[0].get<op::SetMetadata>();
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->key, "Title");
    EXPECT_EQ(metadata->value, c.expected) << c.name << " " << c.stored;
    const auto* view = batch->ops[1].get<op::SetInitialView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->view.display_doc_title);
  }
}

TEST(AccessibilityFixes, TabOrderAndChecksWithoutAFix) {
  Session session;
  auto id = open_into(session, text_pages_pdf(3));
  ASSERT_TRUE(id);
  auto fix = accessibility_fix(*session.find(*id), tab_order, std::nullopt);
  ASSERT_TRUE(fix);
  const auto* order = fix->get<op::SetPageTabOrder>();
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->pages, (Pages{0, 1, 2}));
  EXPECT_EQ(order->order, 2);

  // Through the edit cycle: /Tabs /S on every page, one undo step.
  ASSERT_TRUE(session.apply_edit(*id, *fix));
  EXPECT_EQ(session.find(*id)->undo_revisions.back().label.text, "Set tab order");
  const cos::Document& document = *session.find(*id)->document;
  for (std::uint32_t page = 0; page < 3; ++page) {
    const auto dict = document.get_dictionary(cos::Object::reference(page_object(static_cast<int>(page))));
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->get_name("Tabs"), std::optional<std::string_view>("S")) << page;
  }
  ASSERT_TRUE(session.undo(*id));
  EXPECT_FALSE(session.find(*id)->document->get_dictionary(cos::Object::reference(page_object(0)))->get("Tabs"));
  auto beyond = session.apply_edit(*id, op::SetPageTabOrder{{3}, 0});
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().message(), "page 4 does not exist");

  OpenDocument empty;  // no document, no pages
  auto none = accessibility_fix(empty, tab_order, std::nullopt);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->get<op::SetPageTabOrder>()->pages.empty());

  EXPECT_EQ(accessibility_fix(empty, bookmarks, std::nullopt).error(), "\"Bookmarks\" has no automatic fix");
  EXPECT_EQ(accessibility_fix(empty, 2, std::nullopt).error(), "\"Tagged PDF\" has no automatic fix");
  EXPECT_EQ(accessibility_fix(empty, 31, std::nullopt).error(), "\"Appropriate nesting\" has no automatic fix");
}

}  // namespace
}  // namespace quill::engine
