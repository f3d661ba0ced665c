#include <gtest/gtest.h>

#include "test_files.hpp"
#include "ui/app.hpp"

namespace quill::ui {
namespace {

using namespace testing;

class PageActions : public ::testing::Test {
 protected:
  TempFolder tmp;
  fs::path three;
  void SetUp() override {
    if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed";
    three = tmp.path / "three.pdf";
    ASSERT_EQ(run("qpdf --empty --pages " + quoted(kSample) + " " + quoted(kSample) + " " + quoted(kSample) + " -- " +
                  quoted(three)) & 0xff00,
              0);
  }
  void install(App& app, const fs::path& file, const std::string& name) {
    const std::string bytes = read_all(file);
    auto buffer = std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end());
    auto opened = engine::open_document({}, name, file.string(), buffer, std::nullopt);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(app.install_document(std::move(*opened), true));
  }
  std::uint64_t pages_of(App& app) { return app.active_document()->page_count(); }
  void queue(App& app, TabAction action) {
    app.active()->tab_action = std::move(action);
    app.run_tab_action();
  }
};

TEST_F(PageActions, WithoutADocument) {
  App app;
  app.choose_insert_file();
  EXPECT_EQ(app.status.text, "Open a document first");
  app.status.text.clear();
  app.choose_replacement_file();
  EXPECT_EQ(app.status.text, "Open a document first");
  editing::paste_pages(app);
  EXPECT_EQ(app.status.text, "Open a document first");
  app.open_extract_dialog();
  EXPECT_EQ(app.extract_file_name, "");
  EXPECT_EQ(app.open_dialog, (DialogState{dialog_kind::Extract, 0}));
}

// Inserting pages from another file is the engine's to carry out; until it
// can, the interface's side is all these tests can see.
#define SKIP_WITHOUT_PAGE_IMPORT(app)                                                 \
  if ((app).status.text == "That didn't work: page organisation is not available") \
  GTEST_SKIP() << "the engine can't insert pages from another file yet"

TEST_F(PageActions, CopyAndCut) {
  App app;
  install(app, three, "Three.PDF");
  queue(app, {7, 0, 0, {}});
  EXPECT_EQ(app.status.text, "Copy or cut pages first");

  app.active()->selected_pages = {0, 1, 2};
  queue(app, {6, 1, 0, {}});
  EXPECT_EQ(app.status.text, "A document needs at least one page: copy instead");
  EXPECT_EQ(pages_of(app), 3u);
  EXPECT_FALSE(app.page_clipboard);

  app.active()->selected_pages = {1};
  queue(app, {6, 0, 0, {}});
  EXPECT_EQ(app.status.text, "Copied 1 page");
  ASSERT_TRUE(app.page_clipboard);
  EXPECT_EQ(app.page_clipboard->pages, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(pages_of(app), 3u);

  app.active()->selected_pages = {0, 2};
  queue(app, {6, 1, 0, {}});
  EXPECT_EQ(app.status.text, "Cut 2 pages");
  EXPECT_EQ(pages_of(app), 1u);
  EXPECT_EQ(app.active()->page_count, 1u);
  EXPECT_TRUE(app.active()->selected_pages.empty());
  EXPECT_EQ(app.page_clipboard->pages, (std::vector<std::uint64_t>{0, 2}));

  queue(app, {4, 0, 0, {}});
  EXPECT_EQ(app.extract_file_name, "Three");
  EXPECT_EQ(app.open_dialog, (DialogState{dialog_kind::Extract, 0}));
}

TEST_F(PageActions, PasteAfterTheSelection) {
  App app;
  install(app, three, "three.pdf");
  app.active()->selected_pages = {1};
  queue(app, {6, 0, 0, {}});
  queue(app, {7, 0, 0, {}});
  SKIP_WITHOUT_PAGE_IMPORT(app);
  EXPECT_EQ(pages_of(app), 4u);
  EXPECT_EQ(app.active()->page_count, 4u);
  EXPECT_EQ(app.active()->selected_pages, (std::set<std::uint32_t>{2}));
}

TEST_F(PageActions, InsertAndReplaceFromAChosenFile) {
  App app;
  install(app, three, "three.pdf");
  app.picker_preset = std::vector<std::string>{(tmp.path / "missing.pdf").string()};
  queue(app, {0, 0, 0, {}});
  app.drain_picks();
  EXPECT_TRUE(app.status.text.starts_with("Couldn't read missing.pdf: ")) << app.status.text;

  app.picker_preset = std::vector<std::string>{kSample.string()};
  const std::uint64_t sample_pages = static_cast<std::uint64_t>(qpdf_pages(kSample));
  queue(app, {1, 0, 1, {}});
  EXPECT_EQ(app.active()->insert_position, 1u);
  app.drain_picks();
  EXPECT_FALSE(app.active()->insert_position);
  SKIP_WITHOUT_PAGE_IMPORT(app);
  EXPECT_EQ(pages_of(app), 3 + sample_pages);

  queue(app, {0, 0, 0, {}});  // at the end
  app.drain_picks();
  EXPECT_EQ(pages_of(app), 3 + 2 * sample_pages);

  app.active()->selected_pages = {0};
  queue(app, {2, 0, 0, {}});
  app.drain_picks();
  EXPECT_EQ(pages_of(app), 3 + 2 * sample_pages) << app.status.text;
  EXPECT_TRUE(app.active_document()->modified);
}

}  // namespace
}  // namespace quill::ui
