#include <gtest/gtest.h>

#include <cmath>

#include "fixture.hpp"
#include "organize/initial_view.hpp"
#include "organize/page_tree.hpp"

namespace {

using namespace quill;
using organize::InitialView;
using organize::OpenZoom;
using K = OpenZoom::Kind;

// Three pages 3, 4, 5; the catalog's extra entries are given.
cos::Document three_pages(std::string_view catalog_extra, std::map<std::uint32_t, std::string> more = {}) {
  std::map<std::uint32_t, std::string> objects = {
      {1, fmt::format("<< /Type /Catalog /Pages 2 0 R {} >>", catalog_extra)},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 10 10] >>"},
      {3, "<< /Type /Page /Parent 2 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R >>"},
      {5, "<< /Type /Page /Parent 2 0 R >>"},
  };
  objects.merge(more);
  return fixture::document_of(objects);
}

const cos::Dictionary& catalog_of(const cos::Document& doc) {
  return *doc.get_object(doc.trailer.get_reference("Root")->number)->as_dictionary();
}

TEST(InitialView, ReadsOpenActions) {
  struct Case {
    std::string action;
    OpenZoom zoom;
    std::uint64_t page;
  };
  const std::vector<Case> cases = {
      {"", {}, 0},
      {"/OpenAction (name)", {}, 0},
      {"/OpenAction << /S /JavaScript /JS (x) >>", {}, 0},
      {"/OpenAction << /S /GoTo /D (named) >>", {}, 0},
      {"/OpenAction [4 0 R /FitR 0 0 100 100]", {}, 1},
      {"/OpenAction [5 0 R /XYZ null null 1.0000005]", {K::ActualSize}, 2},
      {"/OpenAction [3 0 R /XYZ 0 0 1.5]", OpenZoom::percentage(150), 0},
      {"/OpenAction [3 0 R /XYZ 0 0 0]", {}, 0},
      {"/OpenAction [3 0 R /XYZ 0 0 -2]", {}, 0},
      {"/OpenAction [3 0 R /XYZ 0 0 null]", {}, 0},
      {"/OpenAction [3 0 R /XYZ 0 0]", {}, 0},
      {"/OpenAction [4 0 R /FitBH 5]", {K::FitVisible}, 1},
      {"/OpenAction [4 0 R /FitBV 5]", {K::FitVisible}, 1},
      {"/OpenAction << /S /GoTo /D [5 0 R /Fit] >>", {K::FitPage}, 2},
      {"/OpenAction [7 /FitH 0]", {K::FitWidth}, 7},
      {"/OpenAction [-3 /FitV 0]", {K::FitHeight}, 0},
      {"/OpenAction [99 0 R /FitV 0]", {K::FitHeight}, 0},
  };
  for (const Case& c : cases) {
    auto view = organize::read_initial_view(three_pages(c.action));
    EXPECT_EQ(view.zoom, c.zoom) << c.action;
    EXPECT_EQ(view.page, c.page) << c.action;
  }
}

TEST(InitialView, ReadsModesPreferencesAndLanguage) {
  auto view = organize::read_initial_view(
      three_pages("/PageMode /FullScreen /PageLayout /TwoColumnRight /Lang () "
                  "/ViewerPreferences 9 0 R",
                  {{9, "<< /FitWindow 12 0 R /HideToolbar (yes) /Direction /R2L /DisplayDocTitle true >>"},
                   {12, "true"}}));
  EXPECT_TRUE(view.full_screen);
  EXPECT_EQ(view.page_mode, organize::PageMode::UseNone);
  EXPECT_EQ(view.page_layout, organize::PageLayout::TwoColumnRight);
  EXPECT_EQ(view.lang, std::nullopt);
  EXPECT_TRUE(view.fit_window);
  EXPECT_FALSE(view.hide_toolbar);
  EXPECT_TRUE(view.right_to_left);
  EXPECT_TRUE(view.display_doc_title);
  EXPECT_TRUE(organize::display_doc_title(
      three_pages("/ViewerPreferences 9 0 R", {{9, "<< /DisplayDocTitle true >>"}})));
  EXPECT_FALSE(organize::display_doc_title(three_pages("")));
  // No catalog: the default record.
  cos::Document broken = three_pages("");
  broken.trailer.remove("Root");
  EXPECT_EQ(organize::read_initial_view(broken), InitialView{});
}

TEST(InitialView, WritesAndReadsBack) {
  cos::Document doc = three_pages("/OpenAction << /S /JavaScript /JS (x) >> /ViewerPreferences << /PrintScaling /None /FitWindow true >>");
  InitialView view;
  view.page = 0;
  ASSERT_TRUE(organize::set_initial_view(doc, view));
  EXPECT_NE(catalog_of(doc).get("OpenAction"), nullptr);  // JavaScript stays
  auto prefs = catalog_of(doc).get("ViewerPreferences")->as_dictionary();
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->size(), 1u);
  EXPECT_TRUE(prefs->contains_key("PrintScaling"));

  view.zoom = OpenZoom::percentage(100);
  view.page = 2;
  view.lang = "  en-US  ";
  view.full_screen = true;
  view.page_mode = organize::PageMode::UseThumbs;
  view.center_window = true;
  ASSERT_TRUE(organize::set_initial_view(doc, view));
  const auto& catalog = catalog_of(doc);
  EXPECT_EQ(catalog.get("Lang")->as_string()->bytes, "en-US");
  EXPECT_TRUE(catalog.get("PageMode")->is_name("FullScreen"));
  auto back = organize::read_initial_view(doc);
  EXPECT_EQ(back.zoom.kind, K::ActualSize);
  EXPECT_EQ(back.page, 2u);
  EXPECT_EQ(back.lang, "en-US");
  EXPECT_TRUE(back.center_window);

  for (auto [percent, written] : {std::pair{0.5, 0.01}, {10000.0, 64.0}, {250.0, 2.5}}) {
    view.zoom = OpenZoom::percentage(percent);
    ASSERT_TRUE(organize::set_initial_view(doc, view));
    EXPECT_EQ((*catalog_of(doc).get("OpenAction")->as_array())[4].as_number(), written);
  }
  view.zoom = {K::FitVisible};
  ASSERT_TRUE(organize::set_initial_view(doc, view));
  EXPECT_TRUE((*catalog_of(doc).get("OpenAction")->as_array())[1].is_name("FitB"));

  view.zoom = {};
  view.page = 0;
  view.lang = "   ";
  view.center_window = false;
  ASSERT_TRUE(organize::set_initial_view(doc, view));
  EXPECT_EQ(catalog_of(doc).get("OpenAction"), nullptr);
  EXPECT_EQ(catalog_of(doc).get("Lang"), nullptr);
}

TEST(InitialView, RefusalsChangeNothing) {
  cos::Document doc = three_pages("/OpenAction [7 /Fit]");
  auto view = organize::read_initial_view(doc);
  EXPECT_EQ(view.page, 7u);
  auto checkpoint = doc.checkpoint();
  auto refused = organize::set_initial_view(doc, view);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "page 8 does not exist");
  view.page = 0;
  view.zoom = OpenZoom::percentage(std::nan(""));
  refused = organize::set_initial_view(doc, view);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the zoom percentage must be a finite number");
  view.zoom = OpenZoom::percentage(INFINITY);
  EXPECT_FALSE(organize::set_initial_view(doc, view));
  EXPECT_TRUE(checkpoint.matches(doc));
}

TEST(InitialViewAgainstTools, MutoolShowsTheCatalog) {
  if (!fixture::have_tool("mutool")) GTEST_SKIP();
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc) GTEST_SKIP() << "libtasn1.pdf is not installed";
  InitialView view;
  view.zoom = OpenZoom::percentage(150);
  view.page = 4;
  view.page_mode = organize::PageMode::UseOutlines;
  view.page_layout = organize::PageLayout::TwoColumnLeft;
  view.display_doc_title = true;
  view.lang = "de-DE";
  ASSERT_TRUE(organize::set_initial_view(*doc, view));
  fixture::TempDir dir;
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "out.pdf"));
  auto shown = fixture::run("mutool show " + fixture::quoted(dir / "out.pdf") + " trailer/Root");
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->find("/PageMode /UseOutlines"), std::string::npos) << *shown;
  EXPECT_NE(shown->find("/PageLayout /TwoColumnLeft"), std::string::npos) << *shown;
  EXPECT_NE(shown->find("/DisplayDocTitle true"), std::string::npos) << *shown;
  EXPECT_NE(shown->find("/Lang (de-DE)"), std::string::npos) << *shown;
  EXPECT_NE(shown->find("/XYZ null null 1.5"), std::string::npos) << *shown;
  auto reloaded = fixture::load_path(dir / "out.pdf");
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(organize::read_initial_view(*reloaded), view);
  EXPECT_EQ(fixture::run_status("qpdf --check " + fixture::quoted(dir / "out.pdf")).status, 0);
}

}  // namespace
