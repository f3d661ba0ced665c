#include "ui/tabs/doc_tab.hpp"

#include <gtest/gtest.h>

namespace quill::ui {
namespace {

using Fit = render::DestinationFit;

DocTab tab_with_pages(std::uint32_t pages) {
  DocTab tab;
  tab.page_count = pages;
  return tab;
}

render::PageGeometry letter(std::uint16_t rotation = 0) {
  render::PageGeometry g;
  g.box = {0, 0, 600, 800};
  g.rotation = rotation;
  return g;
}

TEST(PageMoves, HistorySkipsRepeatsAndEmptiesForward) {
  DocTab tab = tab_with_pages(10);
  tab.forward_history = {7};
  tab.go_to_page(0);
  tab.go_to_page(1);
  tab.go_to_page(2);
  tab.go_to_page(2);
  EXPECT_EQ(tab.back_history, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_TRUE(tab.forward_history.empty());
  EXPECT_EQ(tab.current_page, 2u);
  EXPECT_EQ(tab.scroll_request, (ScrollRequest{2, 0}));
}

TEST(PageMoves, PastTheEndLandsOnTheLastPageAndKeepsHistory) {
  DocTab tab = tab_with_pages(5);
  tab.go_to_page(99);
  EXPECT_EQ(tab.current_page, 4u);
  EXPECT_EQ(tab.back_history, std::vector<std::uint32_t>{0});
  DocTab empty = tab_with_pages(0);
  empty.go_to_page(3);
  EXPECT_EQ(empty.current_page, 0u);
  EXPECT_TRUE(empty.back_history.empty());
}

TEST(PageMoves, HistoryKeepsTheLastTwoHundredPages) {
  DocTab tab = tab_with_pages(1000);
  for (std::uint32_t i = 1; i <= 250; ++i) tab.go_to_page(i);
  ASSERT_EQ(tab.back_history.size(), 200u);
  EXPECT_EQ(tab.back_history.front(), 50u);
  EXPECT_EQ(tab.back_history.back(), 249u);
}

TEST(Destinations, XyzZoomIsClampedAndAnchored) {
  struct Case {
    float zoom, expected;
  };
  for (auto [zoom, expected] : {Case{0.01f, 0.08f}, Case{100.0f, 64.0f}, Case{2.0f, 2.0f}}) {
    DocTab tab = tab_with_pages(3);
    tab.go_to_page_at(1, Fit{Fit::Xyz{150.0f, 600.0f, zoom}}, letter(), {800, 600});
    EXPECT_FLOAT_EQ(tab.zoom, expected);
    EXPECT_EQ(tab.zoom_kind, TabZoomKind::Custom);
    ASSERT_TRUE(tab.scroll_target);
    EXPECT_FLOAT_EQ(*tab.scroll_target->x_fraction, 0.25f);
    EXPECT_FLOAT_EQ(*tab.scroll_target->y_fraction, 0.25f);
    EXPECT_EQ(tab.scroll_target->screen_offset, kDestinationScreenOffset);
  }
}

TEST(Destinations, FractionsTurnWithThePage) {
  struct Case {
    int view_rotation;
    std::uint16_t page_rotation;
    float x, y;
  };
  // The anchor (0.25, 0.1) of the unturned page.
  for (auto c : {Case{0, 0, 0.25f, 0.1f}, Case{90, 0, 0.9f, 0.25f}, Case{0, 180, 0.75f, 0.9f},
                 Case{180, 90, 0.1f, 0.75f}, Case{-90, 0, 0.1f, 0.75f}}) {
    DocTab tab = tab_with_pages(1);
    tab.view_rotation = c.view_rotation;
    tab.go_to_page_at(0, Fit{Fit::Xyz{150.0f, 720.0f, std::nullopt}}, letter(c.page_rotation), {800, 600});
    ASSERT_TRUE(tab.scroll_target);
    EXPECT_NEAR(*tab.scroll_target->x_fraction, c.x, 1e-5) << c.view_rotation << " " << c.page_rotation;
    EXPECT_NEAR(*tab.scroll_target->y_fraction, c.y, 1e-5) << c.view_rotation << " " << c.page_rotation;
  }
}

TEST(Destinations, FitKindsAndOutOfBoxValues) {
  DocTab tab = tab_with_pages(2);
  tab.go_to_page_at(0, Fit{Fit::FitH{2000.0f}}, letter(), {800, 600});
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::FitWidth);
  EXPECT_FALSE(tab.scroll_target->x_fraction);
  EXPECT_FLOAT_EQ(*tab.scroll_target->y_fraction, 0.0f);  // above the box: limited
  tab.go_to_page_at(0, Fit{Fit::FitV{300.0f}}, letter(), {800, 600});
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::FitHeight);
  EXPECT_FLOAT_EQ(*tab.scroll_target->x_fraction, 0.5f);
  tab.go_to_page_at(1, Fit{Fit::Fit{}}, letter(), {800, 600});
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::FitPage);
  EXPECT_FALSE(tab.scroll_target);
  tab.go_to_page_at(0, Fit{Fit::Other{}}, letter(), {800, 600});
  EXPECT_FALSE(tab.scroll_target);
  EXPECT_EQ(tab.current_page, 0u);
}

TEST(Destinations, FitRZoomsTheRectangleIntoTheViewport) {
  DocTab tab = tab_with_pages(1);
  tab.go_to_page_at(0, Fit{Fit::FitR{100, 400, 400, 700}}, letter(), {800, 600});
  // 300 points square: min(800, 600) / (300 * 1.3333334).
  EXPECT_NEAR(tab.zoom, 600.0f / (300.0f * 1.3333334f), 1e-5);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::Custom);
  ASSERT_TRUE(tab.scroll_target);
  EXPECT_NEAR(*tab.scroll_target->x_fraction, 250.0f / 600.0f, 1e-5);
  EXPECT_NEAR(*tab.scroll_target->y_fraction, 250.0f / 800.0f, 1e-5);
  EXPECT_EQ(tab.scroll_target->screen_offset, (std::array<float, 2>{400, 300}));

  DocTab tiny = tab_with_pages(1);
  tiny.go_to_page_at(0, Fit{Fit::FitR{100, 400, 100.001f, 400.001f}}, letter(), {800, 600});
  EXPECT_FLOAT_EQ(tiny.zoom, kMaxZoom);
  DocTab unsized = tab_with_pages(1);
  unsized.go_to_page_at(0, Fit{Fit::FitR{100, 400, 400, 700}}, letter(), {0, 0});
  EXPECT_EQ(unsized.zoom_kind, TabZoomKind::FitWidth);  // no viewport yet: zoom untouched
}

TEST(SelectAll, OrganizeViewSelectsEveryPage) {
  DocTab tab = tab_with_pages(3);
  tab.organize_view = true;
  tab.current_page = 1;
  EXPECT_TRUE(tab.select_all());
  EXPECT_EQ(tab.selected_pages, (std::set<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(tab.selection_anchor, 1u);
  DocTab reading = tab_with_pages(3);
  EXPECT_FALSE(reading.select_all());  // no text extracted yet
}

TEST(Find, BlankQueryFindsNothing) {
  DocTab tab = tab_with_pages(3);
  tab.find.open = true;
  tab.find.query = "   ";
  tab.find.current_hit = 4;
  tab.run_find();
  EXPECT_EQ(tab.find.searched_query, "   ");
  EXPECT_TRUE(tab.find.hits.empty());
  EXPECT_FALSE(tab.find.current_hit);
}

}  // namespace
}  // namespace quill::ui
