#include <gtest/gtest.h>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/frame_lookups.hpp"

namespace quill::ui {
namespace {

using namespace testing;

std::vector<render::PageGeometry> pages(std::size_t n) {
  std::vector<render::PageGeometry> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i].box = {0, 0, 600, 800};
    out[i].label = i == 6 ? "vii" : "";
  }
  return out;
}

render::PageText words(std::initializer_list<const char*> texts) {
  render::PageText text;
  float x = 0;
  for (const char* t : texts) {
    render::TextWord word;
    word.text = t;
    word.bounds = {x, 0, x + 10, 10};
    x += 20;
    text.words.push_back(word);
    text.word_line.push_back(0);
    text.space_before.push_back(text.words.size() > 1);
  }
  return text;
}

TEST(TabView, ReloadKeepsTheViewHistoryAndFind) {
  DocTab tab;
  tab.tab_id = 4;
  tab.document_id = 9;
  tab.reset_pages(pages(10));
  for (std::uint32_t p : {3u, 6u}) tab.go_to_page(p);
  tab.view_rotation = 90;
  tab.zoom_kind = TabZoomKind::FitWidth;
  tab.find.open = true;
  tab.find.query = "needle";
  tab.find.hits = {{1, 0, 1}};
  tab.page_text[6] = words({"a"});
  tab.rebuild_after_reload(pages(8));
  EXPECT_EQ(tab.tab_id, 4u);
  EXPECT_EQ(tab.current_page, 6u);
  EXPECT_EQ(tab.view_rotation, 90);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::FitWidth);
  EXPECT_EQ(tab.back_history, (std::vector<std::uint32_t>{0, 3}));
  EXPECT_EQ(tab.find.query, "needle");
  EXPECT_TRUE(tab.find.hits.empty());
  EXPECT_TRUE(tab.page_text.empty());
  EXPECT_EQ(tab.page_count, 8u);
  EXPECT_EQ(tab.page_field_text, "vii");
  EXPECT_TRUE(tab.page_field_replaced);
  tab.rebuild_after_reload(pages(3));
  EXPECT_EQ(tab.current_page, 2u);
  EXPECT_EQ(tab.page_field_text, "3");
}

TEST(TabView, EnteringThePageGrid) {
  DocTab tab;
  tab.reset_pages(pages(8));
  tab.current_page = 5;
  tab.selected_pages = {2, 3};
  tab.select_current_page();
  EXPECT_TRUE(tab.organize_view);
  EXPECT_TRUE(tab.selected_pages.empty());
  EXPECT_EQ(tab.selection_anchor, 5u);
  EXPECT_EQ(tab.grid_scroll_request, 5u);
  DocTab keep;
  keep.reset_pages(pages(8));
  keep.current_page = 1;
  keep.selected_pages = {1, 4};
  keep.select_current_page();
  EXPECT_EQ(keep.selected_pages, (std::set<std::uint32_t>{1, 4}));
  EXPECT_FALSE(keep.selection_anchor);
}

TEST(TabView, FieldsOfTheCurrentPage) {
  forms::FormModel model;
  forms::FormField radio;
  radio.name = "choice";
  radio.widgets.resize(3);
  radio.widgets[0].page = 1;
  radio.widgets[1].page = 0;
  radio.widgets[2].page = 1;
  forms::FormField text;
  text.name = "name";
  text.widgets.resize(1);
  text.widgets[0].page = 1;
  forms::FormField nowhere;
  nowhere.name = "x";
  nowhere.widgets.resize(1);
  model.fields = {radio, text, nowhere};
  DocTab tab;
  tab.reset_pages(pages(2));
  tab.current_page = 1;
  tab.collect_page_fields(model);
  EXPECT_EQ(tab.page_fields, (std::vector<FieldWidgetRef>{{"choice", 0}, {"choice", 2}, {"name", 0}}));
  EXPECT_EQ(tab.first_page_field, (FieldWidgetRef{"choice", 0}));
  tab.current_page = 0;
  tab.collect_page_fields(forms::FormModel{});
  EXPECT_TRUE(tab.page_fields.empty());
  EXPECT_FALSE(tab.first_page_field);
}

TEST(TabView, CopyHonoursTheSelectionAndThePermissions) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed";
  TempFolder tmp;
  fs::path plain = tmp.path / "plain.pdf", locked = tmp.path / "locked.pdf";
  fs::copy_file(kSample, plain);
  ASSERT_EQ(run("qpdf --encrypt user owner 256 --extract=n -- " + quoted(kSample) + " " + quoted(locked)), 0);
  App app;
  std::vector<std::string> clipboard;
  app.clipboard_writer = [&](const std::string& text) { clipboard.push_back(text); };
  ASSERT_EQ(app.open_path(plain.string()), OpenOutcome::Opened);
  EXPECT_FALSE(app.copy_selected_text(0));  // nothing selected
  app.tabs[0].page_text[0] = words({"hello", "world"});
  app.tabs[0].text_selection = TextSelection{0, 0, 1};
  EXPECT_TRUE(app.copy_selected_text(0));
  EXPECT_EQ(clipboard, std::vector<std::string>{"hello world"});
  app.tabs[0].page_text[0] = words({""});
  app.tabs[0].text_selection = TextSelection{0, 0, 0};
  EXPECT_FALSE(app.copy_selected_text(0));

  app.open_path(locked.string());
  app.answer_password_prompt("user");
  ASSERT_EQ(app.tabs.size(), 2u);
  app.tabs[1].page_text[0] = words({"secret"});
  app.tabs[1].text_selection = TextSelection{0, 0, 0};
  EXPECT_FALSE(app.copy_selected_text(1));
  EXPECT_EQ(app.status.text, "The document's security settings don't allow copying text and images");
  EXPECT_EQ(clipboard.size(), 1u);
  EXPECT_FALSE(app.copy_selected_text(7));
}

TEST(FrameLookups, QuadToViewWorkedExample) {
  render::PageGeometry entry;
  entry.box = {10, 20, 110, 220};
  entry.view_width = 1000;
  entry.view_height = 2000;
  struct Case {
    std::uint16_t rotation;
    float x, y;
  };
  for (auto c : {Case{0, 250, 500}, Case{90, 750, 500}, Case{180, 750, 1500}, Case{270, 250, 1500}}) {
    entry.rotation = c.rotation;
    auto view = commands::quad_to_view(3, entry, {{{35, 170}, {35, 170}, {35, 170}, {10, 220}}});
    EXPECT_EQ(view.page, 3u);
    EXPECT_FLOAT_EQ(view.corners[0][0], c.x) << c.rotation;
    EXPECT_FLOAT_EQ(view.corners[0][1], c.y) << c.rotation;
  }
  entry.rotation = 0;
  auto outside = commands::quad_to_view(0, entry, {{{-90, 20}, {0, 0}, {0, 0}, {0, 0}}});
  EXPECT_FLOAT_EQ(outside.corners[0][0], -1000);  // not clamped
  entry.box = {10, 20, 10, 20};                    // degenerate: spans count as 0.001
  auto flat = commands::quad_to_view(0, entry, {{{10.001, 19.999}, {0, 0}, {0, 0}, {0, 0}}});
  EXPECT_NEAR(flat.corners[0][0], 1000, 5);
  EXPECT_NEAR(flat.corners[0][1], 2000, 10);
}

TEST(FrameLookups, PrinterOptionJobsLeaveWhenDoneOrGone) {
  std::vector<std::pair<std::string, PrinterOptionList>> finished;
  PrinterOptionJob waiting{"a", std::make_shared<OneShot<PrinterOptionList>>()};
  PrinterOptionJob done{"b", std::make_shared<OneShot<PrinterOptionList>>()};
  PrinterOptionJob gone{"c", std::make_shared<OneShot<PrinterOptionList>>()};
  done.receiver->send({"duplex"});
  { OneShotSender<PrinterOptionList> sender(gone.receiver); }  // the worker ended without sending
  EXPECT_TRUE(frame::poll_printer_option_jobs(finished, waiting));
  EXPECT_FALSE(frame::poll_printer_option_jobs(finished, done));
  EXPECT_FALSE(frame::poll_printer_option_jobs(finished, gone));
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[0], (std::pair<std::string, PrinterOptionList>{"b", {"duplex"}}));
  EXPECT_EQ(finished[1], (std::pair<std::string, PrinterOptionList>{"c", {}}));
}

TEST(FrameLookups, FileWatchKeysAndPageEntries) {
  App app;
  engine::OpenDocument from_file, from_bytes;
  from_file.id = 1;
  from_file.path = "/d/a.pdf";
  from_file.inspection.pages = pages(2);
  from_bytes.id = 2;
  app.session.documents.push_back(std::move(from_file));
  app.session.documents.push_back(std::move(from_bytes));
  EXPECT_FALSE(frame::file_watch_key(app, 2));
  EXPECT_FALSE(frame::file_watch_key(app, 3));
  auto key = frame::file_watch_key(app, 1);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->generation, 0u);
  EXPECT_FALSE(key->stamp);
  file_watch::note_file_state(app.file_watch, 1, FileStamp{1, 2, 3});
  EXPECT_EQ(frame::file_watch_key(app, 1)->stamp, (FileStamp{1, 2, 3}));
  EXPECT_NE(frame::file_watch_key(app, 1), key);
  EXPECT_TRUE(commands::page_entry(1, *app.session.find(1)));
  EXPECT_FALSE(commands::page_entry(2, *app.session.find(1)));
  app.tabs.push_back(DocTab{.tab_id = 1, .document_id = 1});
  EXPECT_FALSE(commands::tab_selected_field(app.tabs, 0));
  app.tabs[0].selected_field = FieldWidgetRef{"f", 1};
  EXPECT_EQ(commands::tab_selected_field(app.tabs, 0), (FieldWidgetRef{"f", 1}));
}

}  // namespace
}  // namespace quill::ui
