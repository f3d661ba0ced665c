#include <gtest/gtest.h>

#include "ui/app.hpp"

#include <cmath>
#include <limits>

#include "ui/gfx/colors.hpp"
#include "ui/i18n/text.hpp"
#include "ui/view/frame_values.hpp"
#include "ui/view/navigation.hpp"
#include "ui/view/page_area.hpp"
#include "ui/view/page_coords.hpp"
#include "ui/view/page_layout.hpp"
#include "ui/view/scroll_samples.hpp"
#include "ui/view/zoom.hpp"

namespace quill::ui::view {
namespace {

render::PageGeometry page(float w, float h, std::uint16_t rotation = 0) {
  render::PageGeometry g;
  g.box = {0, 0, rotation % 180 ? h : w, rotation % 180 ? w : h};
  g.view_width = w;
  g.view_height = h;
  g.rotation = rotation;
  return g;
}

DocTab tab_with(std::uint32_t pages) {
  DocTab tab;
  tab.page_count = pages;
  return tab;
}

TEST(PageLayout, FitModes) {
  const std::vector<render::PageGeometry> a4{page(595, 842)};
  DocTab tab = tab_with(1);
  apply_fit_zoom(tab, a4, 935, 800);
  EXPECT_NEAR(tab.zoom, 1.0021f, 1e-4);
  // A narrow view divides the smallest fit width, not less.
  apply_fit_zoom(tab, a4, 200, 800);
  EXPECT_NEAR(tab.zoom, 100 / (595 * 4.0f / 3), 1e-5);
  tab.zoom_kind = TabZoomKind::FitPage;
  apply_fit_zoom(tab, a4, 935, 800);
  EXPECT_NEAR(tab.zoom, (800 - 56) / (842 * 4.0f / 3), 1e-5);
  tab.zoom_kind = TabZoomKind::FitHeight;
  apply_fit_zoom(tab, a4, 10, 800);
  EXPECT_NEAR(tab.zoom, (800 - 56) / (842 * 4.0f / 3), 1e-5);
  // Clamped both ways.
  apply_fit_zoom(tab, a4, 10, 10);
  EXPECT_EQ(tab.zoom, 0.08f);
  const std::vector<render::PageGeometry> tiny{page(1, 1)};
  apply_fit_zoom(tab, tiny, 1000, 100000);
  EXPECT_EQ(tab.zoom, 64.0f);
  tab.zoom_kind = TabZoomKind::Custom;
  tab.zoom = 3;
  apply_fit_zoom(tab, a4, 935, 800);
  EXPECT_EQ(tab.zoom, 3.0f);
  // View rotation 90 swaps the sides for the fit.
  tab.zoom_kind = TabZoomKind::FitWidth;
  tab.view_rotation = 90;
  apply_fit_zoom(tab, a4, 935, 800);
  EXPECT_NEAR(tab.zoom, 795 / (842 * 4.0f / 3), 1e-5);
}

TEST(PageLayout, TwoUpRowsWithAndWithoutCover) {
  const std::vector<render::PageGeometry> pages(4, page(600, 800));
  DocTab tab = tab_with(4);
  tab.zoom_kind = TabZoomKind::Custom;
  tab.two_page = true;
  tab.cover_page = true;
  auto layout = lay_out_pages(tab, pages, 1000, 800, 1);
  auto row_of = [&](std::size_t i) { return layout.rects[i].min_y; };
  EXPECT_LT(row_of(0), row_of(1));
  EXPECT_EQ(row_of(1), row_of(2));
  EXPECT_LT(row_of(2), row_of(3));
  const float g = 14;
  EXPECT_FLOAT_EQ(layout.rects[0].min_x, std::max(layout.content_width / 2 + g / 2, 70.0f));
  EXPECT_FLOAT_EQ(layout.rects[2].min_x, layout.rects[1].max_x + g);
  tab.cover_page = false;
  layout = lay_out_pages(tab, pages, 1000, 800, 1);
  EXPECT_EQ(row_of(0), row_of(1));
  EXPECT_EQ(row_of(2), row_of(3));
  EXPECT_LT(row_of(1), row_of(2));
  EXPECT_FLOAT_EQ(layout.content_width, 600 * 4.0f / 3 * 2 + 140);
}

TEST(PageLayout, PixelSnappingWithoutGaps) {
  const std::vector<render::PageGeometry> pages(3, page(100.3f, 50));
  DocTab tab = tab_with(3);
  tab.zoom_kind = TabZoomKind::Custom;
  tab.page_gaps = false;
  const auto layout = lay_out_pages(tab, pages, 1000, 800, 1.5f);
  EXPECT_FLOAT_EQ(layout.rects[0].width(), 134.0f);
  EXPECT_FLOAT_EQ(layout.rects[1].min_y, layout.rects[0].max_y);  // no gap
  tab.page_gaps = true;
  EXPECT_NEAR(lay_out_pages(tab, pages, 1000, 800, 1.5f).rects[0].width(), 133.7333f, 1e-3);
}

TEST(PageLayout, SinglePageFitsUnlessTooTall) {
  const std::vector<render::PageGeometry> pages(3, page(600, 800));
  DocTab tab = tab_with(3);
  tab.zoom_kind = TabZoomKind::Custom;
  tab.continuous = false;
  tab.zoom = 0.5f;
  EXPECT_TRUE(lay_out_pages(tab, pages, 1000, 800, 1).spread_fits);
  tab.zoom = 2;
  EXPECT_FALSE(lay_out_pages(tab, pages, 1000, 800, 1).spread_fits);
}

TEST(ReadingPosition, AnchorCases) {
  DocTab tab = tab_with(3);
  tab.view.page_view_shown = true;
  tab.view.last_page_area = {0, 100, 800, 700};
  tab.view.page_rects = {{0, {0, 20, 100, 90}}, {1, {0, 104, 100, 204}}, {2, {0, 220, 100, 320}}};
  keep_reading_position(tab, tab.zoom, 800);  // zoom unchanged
  EXPECT_FALSE(tab.view.zoom_anchor);
  tab.zoom = 1.5f;
  tab.view.last_page_area.min_y = 154;
  keep_reading_position(tab, 1.0f, 800);
  EXPECT_EQ(tab.view.zoom_anchor, (ZoomAnchor{1, 0.5f, 0.5f, 400, 0}));
  tab.view.zoom_anchor.reset();
  tab.view.last_page_area.min_y = 95;  // in the gap
  keep_reading_position(tab, 1.0f, 800);
  EXPECT_EQ(tab.view.zoom_anchor, (ZoomAnchor{1, 0.5f, 0, 400, 9}));
  tab.view.zoom_anchor.reset();
  tab.view.last_page_area.min_y = 400;  // below every page
  keep_reading_position(tab, 1.0f, 800);
  EXPECT_EQ(tab.view.zoom_anchor, (ZoomAnchor{2, 0.5f, 1, 400, 0}));
  // A scroll request, a pending centring or a first frame leaves it alone.
  tab.view.zoom_anchor.reset();
  tab.scroll_request = ScrollRequest{0, 0};
  keep_reading_position(tab, 1.0f, 800);
  EXPECT_FALSE(tab.view.zoom_anchor);
  tab.scroll_request.reset();
  tab.view.page_view_shown = false;
  keep_reading_position(tab, 1.0f, 800);
  EXPECT_FALSE(tab.view.zoom_anchor);
}

TEST(Zoom, LadderSteps) {
  struct Case {
    float from;
    bool in;
    float to;
  };
  for (auto c : {Case{1, true, 1.25f}, Case{1, false, 0.75f}, Case{0.995f, true, 1.25f}, Case{0.995f, false, 0.75f},
                 Case{32, true, 32}, Case{0.1f, false, 0.1f}, Case{40, false, 32}, Case{40, true, 40},
                 Case{0.09f, false, 0.09f}, Case{0.09f, true, 0.1f}, Case{0.33f, true, 0.5f}}) {
    DocTab tab = tab_with(1);
    tab.zoom = c.from;
    zoom_step(tab, c.in);
    EXPECT_FLOAT_EQ(tab.zoom, c.to) << c.from << (c.in ? " in" : " out");
  }
}

TEST(Zoom, AboutAPoint) {
  DocTab tab = tab_with(2);
  tab.view.document_area = {10, 20, 810, 620};
  zoom_about(tab, 100, 0, 0);  // no rectangles yet: scroll to the page
  EXPECT_EQ(tab.zoom, 64.0f);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::Custom);
  EXPECT_EQ(tab.scroll_request, (ScrollRequest{0, 0}));
  EXPECT_FALSE(tab.view.zoom_anchor);
  zoom_about(tab, 0.01f, 0, 0);
  EXPECT_EQ(tab.zoom, 0.08f);
  zoom_about(tab, std::nanf(""), 0, 0);
  zoom_about(tab, 2, std::numeric_limits<float>::infinity(), 0);
  EXPECT_EQ(tab.zoom, 0.08f);

  tab.scroll_request.reset();
  tab.view.page_rects = {{0, {100, 100, 200, 200}}, {1, {100, 220, 200, 320}}};
  zoom_about(tab, 0.08f, 150, 150);  // same factor, custom: nothing
  EXPECT_FALSE(tab.view.zoom_anchor);
  zoom_about(tab, 2, 150, 210);  // equal distance: the earlier page
  ASSERT_TRUE(tab.view.zoom_anchor);
  EXPECT_EQ(tab.view.zoom_anchor->page, 0u);
  EXPECT_FLOAT_EQ(tab.view.zoom_anchor->fy, 1.1f);  // not clamped
  EXPECT_FLOAT_EQ(tab.view.zoom_anchor->ox, 140);
  EXPECT_FLOAT_EQ(tab.view.zoom_anchor->oy, 190);
  // A fit mode with the same factor still anchors.
  tab.view.zoom_anchor.reset();
  tab.zoom_kind = TabZoomKind::FitWidth;
  zoom_about(tab, 2, 150, 230);
  ASSERT_TRUE(tab.view.zoom_anchor);
  EXPECT_EQ(tab.view.zoom_anchor->page, 1u);
  // An empty document area zooms about (0, 0).
  tab.view.document_area = {};
  set_zoom(tab, 3);
  EXPECT_FLOAT_EQ(tab.view.zoom_anchor->ox, 0);
  EXPECT_EQ(tab.view.zoom_anchor->page, 0u);
}

TEST(Zoom, ToRectangle) {
  DocTab tab = tab_with(2);
  tab.zoom_kind = TabZoomKind::Custom;
  tab.view.document_area = {0, 0, 800, 600};
  tab.view.page_rects = {{0, {100, 100, 500, 500}}, {1, {100, 520, 500, 900}}};
  zoom_to_rect(tab, {100, 505}, {200, 515});  // centre in the gap
  EXPECT_EQ(tab.zoom, 1.0f);
  zoom_to_rect(tab, {200, 200}, {300, 250});
  EXPECT_FLOAT_EQ(tab.zoom, 8.0f);
  EXPECT_EQ(tab.view.zoom_anchor, (ZoomAnchor{0, 0.375f, 0.3125f, 400, 300}));
}

TEST(Navigation, CurrentSpread) {
  using V = std::vector<std::uint64_t>;
  DocTab tab = tab_with(5);
  tab.two_page = true;
  tab.cover_page = true;
  const std::vector<std::pair<std::uint32_t, V>> cover{{0, {0}}, {1, {1, 2}}, {2, {1, 2}}, {3, {3, 4}}, {4, {3, 4}}, {9, {3, 4}}};
  for (const auto& [page, spread] : cover) {
    tab.current_page = page;
    EXPECT_EQ(current_spread(5, tab), spread) << page;
  }
  tab.cover_page = false;
  const std::vector<std::pair<std::uint32_t, V>> plain{{0, {0, 1}}, {1, {0, 1}}, {3, {2, 3}}, {4, {4}}};
  for (const auto& [page, spread] : plain) {
    tab.current_page = page;
    EXPECT_EQ(current_spread(5, tab), spread) << page;
  }
  EXPECT_TRUE(current_spread(0, tab).empty());
}

TEST(Navigation, PageSteps) {
  struct Case {
    bool two_up, cover;
    std::uint32_t pages, from;
    bool forward;
    std::uint32_t to;
  };
  for (auto c : {Case{false, false, 5, 0, false, 0}, Case{false, false, 5, 4, true, 4}, Case{false, false, 5, 2, true, 3},
                 Case{true, false, 8, 5, false, 2}, Case{true, false, 8, 5, true, 6}, Case{true, false, 5, 4, true, 4},
                 Case{true, true, 5, 0, true, 1}, Case{true, true, 5, 2, true, 3}, Case{true, true, 5, 1, false, 0},
                 Case{true, true, 5, 4, false, 1}, Case{true, true, 2, 1, true, 1}, Case{true, true, 5, 0, false, 0}}) {
    DocTab tab = tab_with(c.pages);
    tab.two_page = c.two_up;
    tab.cover_page = c.cover;
    tab.current_page = c.from;
    go_page_step(tab, c.forward);
    EXPECT_EQ(tab.current_page, c.to) << c.two_up << c.cover << " " << c.from << " " << c.forward;
    EXPECT_EQ(tab.back_history.empty(), c.from == c.to);
  }
}

TEST(Navigation, HistoryKeepsTwoHundredWithoutRepeats) {
  DocTab tab = tab_with(10);
  tab.forward_history = {9};
  tab.view.wheel[0].streak = 3;
  for (int i = 0; i < 250; ++i) record_move(tab, i % 2 ? 7 : 8);
  EXPECT_EQ(tab.back_history.size(), 200u);
  for (std::size_t i = 1; i < tab.back_history.size(); ++i) EXPECT_NE(tab.back_history[i], tab.back_history[i - 1]);
  EXPECT_TRUE(tab.forward_history.empty());
  EXPECT_EQ(tab.view.wheel[0], WheelAxis{});
  // A jump from the page that already is the newest entry adds nothing but
  // still empties the forward history.
  DocTab t = tab_with(10);
  t.current_page = 7;
  record_move(t, 8);
  record_move(t, 7);
  EXPECT_EQ(t.back_history, (std::vector<std::uint32_t>{7, 8}));
  t.back_history = {7};
  t.forward_history = {3};
  record_move(t, 2);
  EXPECT_EQ(t.back_history, (std::vector<std::uint32_t>{7}));
  EXPECT_TRUE(t.forward_history.empty());
}

TEST(Navigation, FindHits) {
  DocTab tab = tab_with(5);
  tab.find.open = true;
  tab.find.hits = {{0, 0, 1}, {2, 1, 2}, {4, 0, 1}};
  tab.view.page_heights = {800, 800, 800, 800, 800};
  render::PageText text;
  render::TextWord word;
  word.bounds = {10, 20, 50, 30};
  text.words = {word, word};
  text.words[1].bounds = {10, 460, 50, 470};
  text.word_line = {0, 1};
  text.space_before = {false, false};
  tab.page_text[2] = text;
  step_hit(tab, true);  // none current: the second hit
  EXPECT_EQ(tab.find.current_hit, 1u);
  EXPECT_EQ(tab.current_page, 2u);
  EXPECT_FLOAT_EQ(tab.scroll_request->offset, 0.5f);
  tab.find.current_hit.reset();
  step_hit(tab, false);
  EXPECT_EQ(tab.find.current_hit, 2u);
  EXPECT_EQ(tab.scroll_request->offset, 0.0f);  // no text yet: the page's top
  tab.page_text[2].words[1].bounds[1] = 20;     // near the top: 0, not negative
  go_to_hit(tab, 1);
  EXPECT_EQ(tab.scroll_request->offset, 0.0f);
  const auto history = tab.back_history;
  go_to_hit(tab, 7);  // no such hit
  EXPECT_EQ(tab.back_history, history);
}

TEST(Navigation, PageBoxText) {
  const std::vector<std::string> labels{"i", "ii", "1", "2"};
  struct Case {
    const char* text;
    bool accepted;
    std::uint32_t page;
  };
  for (auto c : {Case{"1", true, 2}, Case{"II", true, 1}, Case{" 2 ", true, 3}, Case{"0", false, 0},
                 Case{"-1", false, 0}, Case{"1a", false, 0}, Case{"", false, 0}, Case{"+", false, 0},
                 Case{"99999999999999999999", false, 0}, Case{"+4", true, 3}, Case{"5", false, 0}}) {
    DocTab tab = tab_with(4);
    const bool ok = go_to_page_text(tab, c.text, labels);
    EXPECT_EQ(ok, c.accepted) << c.text;
    EXPECT_EQ(tab.current_page, c.page) << c.text;
    EXPECT_EQ(tab.back_history.empty(), c.page == 0) << c.text;
  }
  DocTab tab = tab_with(4);
  EXPECT_TRUE(go_to_page_text(tab, "+3", std::vector<std::string>{}));
  EXPECT_EQ(tab.current_page, 2u);
  tab.scroll_request.reset();
  EXPECT_TRUE(go_to_page_text(tab, "3", std::vector<std::string>{}));  // its own number: nothing changes
  EXPECT_FALSE(tab.scroll_request);
  EXPECT_EQ(tab.back_history.size(), 1u);
}

TEST(ScrollSamples, MergeAndPrune) {
  ScrollSamples s;
  s.push(0.5, 1, 2);
  s.push(0.5, 3, 4);
  ASSERT_EQ(s.samples.size(), 1u);
  EXPECT_EQ(s.samples[0].dx, 4);
  s.push(0.6, 1, 1);
  EXPECT_EQ(s.samples.size(), 2u);  // 0.1 s old stays
  s.push(0.9, std::nanf(""), 0);
  EXPECT_EQ(s.samples.size(), 2u);  // nothing pruned either
  s.push(0.7001, 0, 1);
  ASSERT_EQ(s.samples.size(), 1u);
  EXPECT_EQ(s.samples[0].time, 0.7001);
}

TEST(PageCoords, WholeBoxForEveryRotation) {
  const std::vector<render::PageGeometry> pages{page(600, 800), page(800, 600, 90), page(600, 800, 180), page(800, 600, 270)};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    for (int view_rotation : {0, 90, 180, 270, 45}) {
      const PlacedPage placed{i, {10, 20, 310, 420}, pages[i].view_width, pages[i].view_height, view_rotation};
      const auto& b = pages[i].box;
      EXPECT_EQ(page_rect_to_screen(placed, pages, i, b), placed.screen) << i << " " << view_rotation;
    }
  }
  // Rotation 90: the box's top-left corner shows at the top-right.
  const PlacedPage placed{1, {0, 0, 600, 800}, 600, 800, 0};
  const Rect corner = page_rect_to_screen(placed, pages, 1, {0, 800, 0, 800});
  EXPECT_FLOAT_EQ(corner.min_x, 600);
  EXPECT_FLOAT_EQ(corner.min_y, 0);
  const PlacedPage turned{0, {10, 20, 110, 220}, 50, 100, 90};
  const Point p = screen_to_page_point(turned, 10, 20);
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 100);
  const Point q = screen_to_page_point({0, {10, 20, 110, 220}, 50, 100, 0}, 10, 20);
  EXPECT_FLOAT_EQ(q.x, 0);
  EXPECT_FLOAT_EQ(q.y, 0);
  // A box narrower than a point counts as one point wide.
  render::PageGeometry thin = page(0.5f, 10);
  const std::vector<render::PageGeometry> thin_pages{thin};
  const Rect r = page_rect_to_screen({0, {0, 0, 100, 100}, 1, 10, 0}, thin_pages, 0, {0, 0, 0.5f, 10});
  EXPECT_FLOAT_EQ(r.max_x, 50);
}

TEST(PageCoords, DisplayRectangle) {
  const auto d = page_rect_to_display(page(800, 600, 90), {0, 0}, {100, 50});
  EXPECT_EQ(d.rotation, 90);
  // The box's bottom-left corner is shown at the top-left.
  EXPECT_NEAR(d.x, 0, 1e-3);
  EXPECT_NEAR(d.y, 0, 1e-3);
  EXPECT_NEAR(d.width, 50, 1e-3);
  EXPECT_NEAR(d.height, 100, 1e-3);
}

TEST(FrameValues, Permissions) {
  struct Case {
    std::optional<crypt::Permissions> p;
    Permissions expected;
  };
  for (auto c : {Case{std::nullopt, {true, true, true, true, true}},
                 Case{crypt::Permissions{0xFFFFFFFCu, false}, {true, true, true, true, true}},
                 Case{crypt::Permissions{256, false}, {false, false, true, false, false}},
                 Case{crypt::Permissions{8, false}, {false, false, false, true, true}},
                 Case{crypt::Permissions{32, false}, {false, true, true, false, false}},
                 Case{crypt::Permissions{0, true}, {true, true, true, true, true}}})
    EXPECT_EQ(permissions_of(c.p), c.expected);
  EXPECT_EQ(document_permissions(nullptr), (Permissions{true, false, false, false, false}));
  EXPECT_TRUE(text_tool(2, 16, false));
  EXPECT_FALSE(text_tool(2, 6, false));
  EXPECT_TRUE(text_tool(0, 0, true));
  EXPECT_FALSE(text_tool(0, 0, false));
  EXPECT_TRUE(text_tool(17, 0, false));
}

TEST(FrameValues, ToolData) {
  std::vector<CustomStamp> stamps(2);
  stamps[1].name = "Approved";
  engine::OpenDocument document;
  document.inspection.links.push_back({});
  // The stamp tool with an index beyond the stamps has no stamp.
  EXPECT_FALSE(tool_data(12, 2, stamps, &document).custom_stamp);
  const ToolData stamp = tool_data(12, 1, stamps, &document);
  ASSERT_TRUE(stamp.custom_stamp);
  EXPECT_EQ(stamp.custom_stamp->name, "Approved");
  EXPECT_TRUE(stamp.links.empty());
  EXPECT_EQ(tool_data(13, 0, stamps, &document).links.size(), 1u);
  EXPECT_TRUE(tool_data(13, 0, stamps, nullptr).links.empty());
  EXPECT_FALSE(tool_data(0, 0, stamps, &document).custom_stamp);
}

TEST(FrameValues, FieldSelectionUpkeep) {
  forms::FormModel model;
  model.fields.resize(2);
  model.fields[0].name = "a";
  model.fields[0].widgets.resize(2);
  model.fields[1].name = "b";
  model.fields[1].widgets.resize(1);
  ViewState v;
  v.selected_widgets = {{"a", 1}, {"gone", 0}, {"b", 3}, {"b", 0}};
  v.focused_widget = FieldWidgetRef{"a", 0};
  v.new_field_request = NewFieldRequest{1, 2};  // a widget added to "a"
  upkeep_field_selection(v, model, false);
  EXPECT_EQ(v.selected_widgets, (std::vector<FieldWidgetRef>{{"a", 1}, {"b", 0}}));
  EXPECT_EQ(v.focused_widget, (FieldWidgetRef{"a", 1}));
  v.new_field_request = NewFieldRequest{1, 1};  // a new field: "b" is last
  upkeep_field_selection(v, model, false);
  EXPECT_EQ(v.focused_widget, (FieldWidgetRef{"b", 0}));
  v.focused_widget = FieldWidgetRef{"renamed", 0};
  upkeep_field_selection(v, model, false);
  EXPECT_FALSE(v.focused_widget);
}

TEST(PageArea, FlickDecaysAndStops) {
  ViewState v;
  v.flick_velocity = {0, 1000};
  v.flick_time = 0;
  bool moving = false;
  double t = 0;
  float travelled = 0;
  int frames = 0;
  do {
    t += 1.0 / 60;
    travelled += flick_step(v, {false, 0, {}, 1, t}, moving).y;
    ++frames;
  } while (moving && frames < 1000);
  EXPECT_NEAR(t, 0.35 * std::log(100.0), 0.05);
  EXPECT_NEAR(travelled, 1000 * 0.35 * (1 - 0.01), 5);
  v.flick_velocity = {0, 1000};
  v.flick_time = 0;
  EXPECT_EQ(flick_step(v, {false, 0, {}, 1, 0.2}, moving).y, 0);  // a long frame gap stops it
  EXPECT_EQ(v.flick_velocity.y, 0);
  v.flick_velocity = {0, 1000};
  flick_step(v, {true, 0, {}, 1, 0.01}, moving);  // a held button stops it
  EXPECT_EQ(v.flick_velocity.y, 0);
}

TEST(PageArea, ScrollRequestPlacement) {
  DocTab tab = tab_with(3);
  const std::vector<Rect> rects{{100, 28, 500, 528}, {100, 542, 500, 1042}, {0, 1056, 2000, 1556}};
  AreaFrame area{2100, {0, 1584}, {800, 600}, {0, 0}, false, std::nullopt};
  tab.scroll_request = ScrollRequest{1, 0};
  Offsets o = request_offsets(tab, rects, area);
  EXPECT_FLOAT_EQ(*o.y, 542 - 14);  // the gap stays visible above the page
  EXPECT_FALSE(o.x);                // fully in view: x kept
  area.current = {300, 0};          // partly out of view: centred
  tab.scroll_request = ScrollRequest{1, 0};
  o = request_offsets(tab, rects, area);
  EXPECT_FLOAT_EQ(*o.x, 0);  // centre 300 - 400, clamped
  area.current = {1500, 0};  // wider than the view: within the margins
  tab.scroll_request = ScrollRequest{2, 1};
  o = request_offsets(tab, rects, area);
  EXPECT_FLOAT_EQ(*o.x, 1270);
  EXPECT_FLOAT_EQ(*o.y, 984);  // limited to the largest offset
  // The anchor wins and is consumed with the others.
  tab.view.zoom_anchor = ZoomAnchor{0, 0.5f, 0.5f, 400, 300};
  tab.scroll_request = ScrollRequest{2, 0};
  o = request_offsets(tab, rects, area);
  EXPECT_FLOAT_EQ(*o.x, 0);
  EXPECT_FLOAT_EQ(*o.y, 0);
  EXPECT_FALSE(tab.scroll_request);
  EXPECT_FALSE(tab.view.zoom_anchor);
}

TEST(PageArea, RenderScaleAndEdges) {
  EXPECT_EQ(scale_key(1.0), 65536u);
  EXPECT_EQ(scale_key(-1), 0u);
  EXPECT_EQ(scale_key(std::nan("")), 0u);
  EXPECT_EQ(scale_key(1e300), std::numeric_limits<std::uint64_t>::max());
  ViewState v;
  update_render_scale(v, 0.75f, 1, 0, nullptr);
  v.render_settle_time = 5;
  update_render_scale(v, 0.75f, 1, 10, nullptr);  // unchanged scale
  EXPECT_EQ(v.render_settle_time, 5);
  update_render_scale(v, 1.5f, 1, 10, nullptr);
  EXPECT_DOUBLE_EQ(v.render_settle_time, 10.35);
  EXPECT_EQ(v.render_scale_key, scale_key(2.0));
  DocTab tab = tab_with(3);
  const std::vector<std::uint64_t> visible{1};
  record_edges(tab, visible, 10, 1000, 600);
  EXPECT_EQ(tab.view.at_top, 2);  // continuous: not determined
  tab.continuous = false;
  record_edges(tab, visible, 15, 1000, 600);
  EXPECT_EQ(tab.view.at_top, 1);
  tab.page_gaps = false;
  record_edges(tab, visible, 399, 1000, 600);
  EXPECT_EQ(tab.view.at_top, 0);
  EXPECT_EQ(tab.view.at_bottom, 1);
  EXPECT_EQ(tab.view.first_shown_page, 1u);
}

TEST(PageArea, PendingOffsetsPositionRequestsAndSettling) {
  DocTab tab = tab_with(3);
  const std::vector<Rect> rects{{100, 28, 500, 528}, {100, 542, 500, 1042}, {0, 1056, 2000, 1556}};
  AreaFrame area{2100, {0, 1584}, {800, 600}, {250, 300}, false, std::nullopt};
  // Nothing asked: no offset is forced.
  Offsets o = request_offsets(tab, rects, area);
  EXPECT_FALSE(o.x);
  EXPECT_FALSE(o.y);
  // The first frame after a reset starts at the origin; a pending offset wins.
  area.first_frame = true;
  o = request_offsets(tab, rects, area);
  EXPECT_EQ(*o.x, 0);
  EXPECT_EQ(*o.y, 0);
  tab.view.pending_offset = Point{12, 34};
  o = request_offsets(tab, rects, area);
  EXPECT_EQ(*o.x, 12);
  EXPECT_EQ(*o.y, 34);
  EXPECT_FALSE(tab.view.pending_offset);
  area.first_frame = false;
  // x changes only by more than half a point.
  area.current = {100.4f, 0};
  tab.scroll_request = ScrollRequest{2, 0};
  o = request_offsets(tab, rects, area);
  EXPECT_FALSE(o.x);  // within the page's margins already
  // An anchor near the bottom of the last page stops at the largest offset.
  tab.view.zoom_anchor = ZoomAnchor{9, 0.5f, 1.0f, 400, 0};
  o = request_offsets(tab, rects, area);
  EXPECT_EQ(*o.y, 1584 - 600);
  // Position requests: each part given is placed, raised to 0, limited to the end.
  tab.scroll_target = ScrollTarget{1, std::nullopt, 0.5f, {0, 100}};
  Offsets p;
  position_request_offsets(tab, rects, area, p);
  EXPECT_FALSE(p.x);
  EXPECT_FLOAT_EQ(*p.y, 542 + 250 - 100);
  tab.scroll_target = ScrollTarget{0, 0.0f, 0.0f, {400, 300}};
  position_request_offsets(tab, rects, area, p);
  EXPECT_EQ(*p.x, 0);
  EXPECT_EQ(*p.y, 0);
  tab.scroll_target = ScrollTarget{7, 1.0f, 1.0f, {0, 0}};  // the last page, its far corner
  position_request_offsets(tab, rects, area, p);
  EXPECT_EQ(*p.x, 2100 - 800);
  EXPECT_EQ(*p.y, 1584 - 600);
  EXPECT_FALSE(tab.scroll_target);

  // Without continuous scrolling the extent is the spread's with its margins.
  const std::vector<std::uint64_t> second{1};
  const ContentExtent spread = content_extent(false, rects, second);
  EXPECT_EQ(spread.top, 542 - 28);
  EXPECT_EQ(spread.height, 500 + 56);
  EXPECT_EQ(content_extent(true, {}, second).height, 0);
  EXPECT_EQ(content_extent(false, rects, std::vector<std::uint64_t>{9}).height, 0);

  // A move of more than 2 points restarts the settle time.
  ViewState v;
  v.scroll_settle_time = 1;
  scroll_settle(v, {1.4f, 1.4f}, 10, nullptr);
  EXPECT_EQ(v.scroll_settle_time, 1);
  scroll_settle(v, {1.4f, 4.0f}, 10, nullptr);
  EXPECT_DOUBLE_EQ(v.scroll_settle_time, 10.25);
  EXPECT_EQ(v.last_offset.y, 4.0f);

  // One float step of the device scale keeps the settle time.
  ViewState r;
  update_render_scale(r, 1, 0.75f, 0, nullptr);
  r.render_settle_time = 3;
  update_render_scale(r, 1, std::nextafter(0.75f, 1.0f), 5, nullptr);
  EXPECT_EQ(r.render_settle_time, 3);
}

TEST(PageArea, FlickStopsForOtherMovement) {
  // A pending scroll, a pan movement, a zoom gesture.
  const std::vector<FlickFrame> stops{
      {false, 5, {}, 1, 0.01}, {false, 0, {0, 3}, 1, 0.01}, {false, 0, {}, 1.1f, 0.01}};
  for (const FlickFrame& f : stops) {
    ViewState v;
    v.flick_velocity = {0, 1000};
    v.flick_over_view = true;
    bool moving = true;
    EXPECT_EQ(flick_step(v, f, moving).y, 0);
    EXPECT_EQ(v.flick_velocity.y, 0);
    EXPECT_FALSE(v.flick_over_view);
    EXPECT_FALSE(moving);
  }
}

// One word "Hello" at (100, 200)-(150, 220) in the page text's top-down points.
render::PageText hello_word(std::array<float, 2> direction = {1, 0}, float height = 20) {
  render::PageText text;
  render::TextWord w;
  w.text = "Hello";
  w.bounds = {100, 220 - height, 150, 220};
  w.quad = {{{100, 220}, {150, 220}, {150, 220 - height}, {100, 220 - height}}};
  w.direction = direction;
  text.words.push_back(w);
  text.word_line.push_back(0);
  text.space_before.push_back(false);
  return text;
}

TEST(PageCoords, TextInsertionAtWord) {
  const render::PageGeometry plain = page(400, 300);
  // Left of the middle: the word's start, a fifth of the way up; size half the height.
  auto at = text_insertion_at_word(plain, hello_word(), {110, 210});
  ASSERT_TRUE(at);
  EXPECT_DOUBLE_EQ(at->point[0], 100);
  EXPECT_DOUBLE_EQ(at->point[1], 300 - 216);
  EXPECT_DOUBLE_EQ(at->size, 10);
  at = text_insertion_at_word(plain, hello_word(), {140, 210});
  ASSERT_TRUE(at);
  EXPECT_DOUBLE_EQ(at->point[0], 150);
  // The grown box: half its height beyond the word still counts, more does not.
  EXPECT_TRUE(text_insertion_at_word(plain, hello_word(), {159, 210}));
  EXPECT_FALSE(text_insertion_at_word(plain, hello_word(), {161, 210}));
  // Sizes are limited to 4 … 36.
  EXPECT_DOUBLE_EQ(text_insertion_at_word(plain, hello_word({1, 0}, 100), {110, 200})->size, 36);
  EXPECT_DOUBLE_EQ(text_insertion_at_word(plain, hello_word({1, 0}, 4), {110, 218})->size, 4);
  // Slanted words: 0.02 passes, more does not.
  EXPECT_TRUE(text_insertion_at_word(plain, hello_word({std::cos(0.019f), std::sin(0.019f)}), {110, 210}));
  EXPECT_FALSE(text_insertion_at_word(plain, hello_word({std::cos(0.03f), std::sin(0.03f)}), {110, 210}));
  // Turned pages, and pages without words, give none.
  EXPECT_FALSE(text_insertion_at_word(page(300, 400, 90), hello_word(), {110, 210}));
  EXPECT_FALSE(text_insertion_at_word(plain, render::PageText{}, {110, 210}));
  // A visible box away from the origin and smaller than the drawing size.
  render::PageGeometry cropped = plain;
  cropped.box = {10, 20, 210, 170};
  at = text_insertion_at_word(cropped, hello_word(), {110, 210});
  ASSERT_TRUE(at);
  EXPECT_DOUBLE_EQ(at->point[0], 10 + 100 * 0.5);
  EXPECT_DOUBLE_EQ(at->point[1], 170 - 216 * 0.5);
  EXPECT_DOUBLE_EQ(at->size, 5);
}

TEST(GuiHelpers, PremultipliedColoursAndTexts) {
  EXPECT_EQ(gfx::to_imgui({16, 34, 66, 70}), IM_COL32(58, 124, 240, 70));
  EXPECT_EQ(gfx::to_imgui({0, 0, 0, 0}), IM_COL32(0, 0, 0, 0));
  EXPECT_EQ(gfx::to_imgui(gfx::rgb(0x1B63E0)), IM_COL32(0x1B, 0x63, 0xE0, 255));
  EXPECT_EQ(i18n::fill_placeholders("{a} of {b} {c", {{"a", "1"}, {"b", "2"}}), "1 of 2 {c");
  EXPECT_EQ(i18n::plural(3, "{n} page", "{n} pages"), "3 pages");
}

}  // namespace
}  // namespace quill::ui::view
