#include <gtest/gtest.h>

#include "ui/app.hpp"
#include "ui/chrome/zoom_menu.hpp"

namespace quill::ui::chrome {
namespace {

TEST(ZoomMenu, ActualSizeAndPageLevel) {
  DocTab tab;
  tab.page_count = 3;
  tab.current_page = 2;
  tab.zoom = 2.5f;
  tab.view.page_rects = {{2, {100, 100, 300, 400}}};
  tab.view.document_area = {0, 0, 400, 500};
  actual_size(tab);
  EXPECT_EQ(tab.zoom, 1.0f);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::Custom);
  ASSERT_TRUE(tab.view.zoom_anchor);
  EXPECT_FLOAT_EQ(tab.view.zoom_anchor->ox, 200);
  EXPECT_FLOAT_EQ(tab.view.zoom_anchor->oy, 250);
  // An empty view rectangle anchors at the origin.
  tab.zoom = 3;
  tab.view.document_area = {5, 5, 5, 9};
  actual_size(tab);
  EXPECT_FLOAT_EQ(tab.view.zoom_anchor->ox, -5);
  zoom_to_page_level(tab);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::FitPage);
  EXPECT_FALSE(tab.view.zoom_anchor);
  EXPECT_EQ(tab.scroll_request, (ScrollRequest{2, 0}));
}

TEST(ZoomMenu, PageDisplayCommandsChangeTheActiveTab) {
  App app;
  app.tabs.push_back(DocTab{});
  app.active_tab = 0;
  DocTab& tab = app.tabs[0];
  EXPECT_TRUE(run_view_command(app, "view.layout.two_up"));
  EXPECT_TRUE(tab.two_page);
  EXPECT_TRUE(run_view_command(app, "view.layout.cover"));
  EXPECT_TRUE(tab.cover_page);
  EXPECT_TRUE(run_view_command(app, "view.continuous"));
  EXPECT_FALSE(tab.continuous);
  EXPECT_TRUE(run_view_command(app, "view.page_gaps"));
  EXPECT_FALSE(tab.page_gaps);
  EXPECT_TRUE(run_view_command(app, "view.fit_one_page"));
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::FitPage);
  std::string ran;
  EXPECT_FALSE(run_view_command(app, "view.read_mode"));
  app.command_handler = [&](App&, const std::string& id) { ran = id; };
  EXPECT_TRUE(run_view_command(app, "view.read_mode"));
  EXPECT_EQ(ran, "view.read_mode");
}

}  // namespace
}  // namespace quill::ui::chrome
