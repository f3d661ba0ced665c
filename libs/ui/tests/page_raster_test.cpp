#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/canvas/page_raster.hpp"
#include "ui/canvas/render_exchange.hpp"
#include "ui/canvas/render_limits.hpp"
#include "ui/canvas/render_needs.hpp"
#include "ui/canvas/render_planning.hpp"
#include "ui/canvas/selection_bar.hpp"
#include "ui/canvas/text_selection.hpp"
#include "ui/shell/input_log.hpp"
#include "ui/shell/png_image.hpp"
#include "ui/view/document_view.hpp"
#include "ui/view/reading_colours.hpp"

#include <engine/document_colour.hpp>

namespace quill::ui::canvas {
namespace {

using namespace quill::ui::testing;

render::PageGeometry letter() {
  render::PageGeometry g;
  g.box = {0, 0, 612, 792};
  g.view_width = 612;
  g.view_height = 792;
  return g;
}

TEST(RenderPlanning, TileSideAndTheLargePageRule) {
  // Letter at zoom 6 with one pixel per point: 8 pixels per point.
  const float scale = 8.0f;
  const std::uint32_t W = raster_side(612, scale), H = raster_side(792, scale);
  EXPECT_EQ(W, 4896u);
  EXPECT_EQ(H, 6336u);
  EXPECT_TRUE(is_large_page(612, 792, scale, 8192));
  EXPECT_FALSE(is_large_page(612, 792, 4.0f / 3, 8192));
  struct Case {
    std::uint32_t w, h;
    float scale;
    std::uint32_t max_side, side;
  } cases[] = {
      {4896, 6336, 8.0f, 8192, 1584},      // ceil(6336 / 4)
      {2000, 2000, 2.0f, 8192, 1024},      // the scale floor
      {40000, 40000, 30.0f, 16384, 4096},  // both terms capped at 4096
      {4896, 6336, 8.0f, 1000, 1000},      // the largest texture side
      {4896, 6336, 8.0f, 50, 64},          // below 65
      {4896, 6336, NAN, 8192, 1024},
  };
  for (const Case& c : cases) EXPECT_EQ(tile_side(c.w, c.h, c.scale, c.max_side), c.side) << c.w << " " << c.scale;

  const WholePageChoice capped = whole_page_choice(612, 792, scale, key_of_scale(scale), 8192, nullptr);
  EXPECT_FLOAT_EQ(capped.scale, 2048.0f / 792);
  EXPECT_EQ(capped.key, key_of_scale(2048.0 / 792));
  // A finer cached raster is reused; a coarser one is not.
  CachedTexture finer{"x", key_of_scale(3.0), 3.0f, 1836, 2376};
  EXPECT_EQ(whole_page_choice(612, 792, scale, 1, 8192, &finer).key, finer.key);
  CachedTexture coarser{"x", key_of_scale(1.0), 1.0f, 612, 792};
  EXPECT_EQ(whole_page_choice(612, 792, scale, 1, 8192, &coarser).key, capped.key);
  CachedTexture pending{"x", kPendingKey, 1.0f, 612, 792};
  EXPECT_EQ(whole_page_choice(612, 792, scale, 1, 8192, &pending).key, capped.key);
  // Small maximum side: the cap follows it.
  EXPECT_FLOAT_EQ(whole_page_choice(612, 792, scale, 1, 1024, nullptr).scale, 1024.0f / 792);
}

TEST(RenderPlanning, TilesNearestTheCentreFirst) {
  // A 3 x 3 grid of 100-pixel tiles, the region the whole raster: the middle first.
  const auto tiles = ordered_tiles(300, 250, 100, 0, 0, 300, 250);
  ASSERT_EQ(tiles.size(), 9u);
  EXPECT_EQ(tiles[0].x, 100u);
  EXPECT_EQ(tiles[0].y, 100u);
  // The last row is cut to the raster.
  for (const TileSpec& t : tiles)
    if (t.y == 200) EXPECT_EQ(t.height, 50u);
  // Equal distances keep grid order: the four edge tiles of the middle, top first.
  EXPECT_EQ(tiles[1].y, 0u);
  EXPECT_EQ(tiles[1].x, 100u);
  // Only the tiles meeting the region.
  const auto corner = ordered_tiles(300, 250, 100, 150, 150, 300, 250);
  ASSERT_EQ(corner.size(), 4u);
  // Centre (225, 200): tiles (200, 100) and (200, 200) tie; grid order decides.
  EXPECT_EQ(corner[0].x, 200u);
  EXPECT_EQ(corner[0].y, 100u);
  EXPECT_EQ(corner[1].y, 200u);
}

TEST(RenderPlanning, KeepsTwentyFourPagesAndTheNearest) {
  std::vector<render::PageGeometry> pages(500, letter());
  RenderCache cache;
  gfx::TextureStore store;
  const float scale = 4.0f / 3;
  const std::uint64_t key = key_of_scale(scale);
  // Forty cached pages around page 250.
  for (std::uint64_t p = 230; p < 270; ++p) {
    const std::string name = page_texture_name(1, p);
    std::vector<std::uint8_t> pixels(816 * 1056 * 4);
    store.upload(name, 816, 1056, pixels.data());
    cache.pages[p] = {name, key, scale, 816, 1056};
  }
  // Two pages needed, one of them missing, one wanted.
  for (std::uint64_t p : {250u, 251u, 300u}) {
    render::RenderRequest r;
    r.page = p;
    r.tag = key;
    r.scale = scale;
    cache.needs.push_back(r);
  }
  cache.wanted = {250, 300};
  render::RenderRequest text = render::text_request(250);
  text.tag = kTextKey;
  cache.needs.push_back(text);
  PlanInput input{pages, 250, 1.0f};
  const auto list = plan_render_requests(cache, store, input);
  // Page 300 is missing and wanted: texts wait.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].page, 300u);
  EXPECT_TRUE(cache.needs.empty());
  EXPECT_LE(cache.pages.size(), kMaxKeptPages);
  EXPECT_LE(cache.page_bytes(), kPageCacheBytes);
  // The kept ones are the nearest to page 250.
  for (const auto& [page, texture] : cache.pages) EXPECT_LE(page > 250 ? page - 250 : 250 - page, 12u) << page;
  EXPECT_EQ(store.total_bytes(), cache.page_bytes());

  // Once nothing wanted is missing, the text is asked for.
  cache.needs.push_back(text);
  const auto texts = plan_render_requests(cache, store, input);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].text);
}

TEST(RenderPlanning, TileNeedsWithinTheirBudget) {
  std::vector<render::PageGeometry> pages(2, letter());
  RenderCache cache;
  gfx::TextureStore store;
  render::RenderRequest tile;
  tile.page = 1;
  tile.tag = 7;
  tile.scale = 8;
  tile.region = render::Tile{0, 0, 8000, 5000};  // 160 MB
  cache.needs.push_back(tile);
  PlanInput input{pages, 0, 1.0f};
  EXPECT_TRUE(plan_render_requests(cache, store, input).empty());
  cache.needs.push_back(tile);
  cache.wanted = {1};
  EXPECT_EQ(plan_render_requests(cache, store, input).size(), 1u);
}

TEST(RenderNeeds, NeighboursOrderAndStaleTiles) {
  std::vector<render::PageGeometry> pages(10, letter());
  pages[3].view_height = 5000;  // a long page
  RenderCache cache;
  gfx::TextureStore store;
  const std::uint64_t page5[] = {5};
  render::RenderRequest own;
  own.page = 5;
  own.tag = 10;
  own.scale = 2;
  cache.needs.push_back(own);
  complete_view_needs(cache, store, {pages, page5, 5, 2.0f, 10, false, false, false});
  ASSERT_EQ(cache.needs.size(), 3u);
  EXPECT_EQ(cache.needs[0].page, 5u);
  EXPECT_EQ(cache.needs[1].page, 6u);  // after, then before
  EXPECT_EQ(cache.needs[2].page, 4u);

  // Two-up: 7, 8 then 3, 4 around the spread 5-6; the long page 3 at a capped scale.
  cache.needs.clear();
  const std::uint64_t spread[] = {5, 6};
  complete_view_needs(cache, store, {pages, spread, 5, 2.0f, 10, false, true, false});
  std::vector<std::uint64_t> order;
  for (const auto& r : cache.needs) order.push_back(r.page);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{4, 7, 3, 8}));  // 7, 8, 3, 4 sorted by distance from page 5
  for (const auto& r : cache.needs)
    if (r.page == 3) {
      EXPECT_FLOAT_EQ(r.scale, 2048.0f / 5000);
      EXPECT_EQ(r.tag, 26844u);
    }
  // Continuous layout: no neighbours.
  cache.needs.clear();
  complete_view_needs(cache, store, {pages, page5, 5, 2.0f, 10, true, false, false});
  EXPECT_TRUE(cache.needs.empty());

  // Stale tiles: those near the current page go, at most 64 others stay.
  std::vector<std::uint8_t> px(16 * 16 * 4);
  for (std::uint32_t i = 0; i < 70; ++i) {
    const std::string name = "tile-" + std::to_string(i);
    store.upload(name, 16, 16, px.data());
    cache.tiles[{i < 2 ? 5 : 9, 99, i, 0}] = {name, 99, 1.5f, 16, 16};
  }
  complete_view_needs(cache, store, {pages, page5, 5, 2.0f, 10, true, false, false});
  EXPECT_EQ(cache.tiles.size(), 64u);
  EXPECT_EQ(store.total_bytes(), cache.tile_bytes());
}

TEST(RenderExchange, GreyscaleExactly) {
  auto px = [](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
  };
  std::vector<std::uint32_t> pixels{px(255, 0, 0, 255), px(0, 255, 0, 255), px(50, 100, 150, 128), px(9, 9, 9, 0)};
  to_greyscale(pixels);
  EXPECT_EQ(pixels[0], px(76, 76, 76, 255));     // 76.245
  EXPECT_EQ(pixels[1], px(150, 150, 150, 255));  // 149.685
  // 50, 100, 150 at alpha 128: un-premultiplied, luma 91.6..., times 128/255 = 91.0 → 91
  const double f = 128.0 / 255;
  const auto expect = std::uint8_t(std::lround((0.299 * 50 / f + 0.587 * 100 / f + 0.114 * 150 / f) * f));
  EXPECT_EQ(pixels[2], px(expect, expect, expect, 128));
  EXPECT_EQ(pixels[3], px(9, 9, 9, 0));
}

render::RenderResult raster(std::uint64_t page, std::uint64_t key, std::uint32_t w, std::uint32_t h) {
  render::RenderResult r;
  r.request.page = page;
  r.request.tag = key;
  r.request.scale = 1;
  r.width = w;
  r.height = h;
  r.pixels.assign(std::size_t(w) * h, 0xffffffffu);
  return r;
}

TEST(RenderPlanning, ThumbnailsGridCellsAndPrintPreviews) {
  // The budget divides by the next power of two; the pixels per point decide below it.
  EXPECT_FLOAT_EQ(thumbnail_factor(3, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(thumbnail_factor(3, 8.0f), 4.0f);
  EXPECT_FLOAT_EQ(thumbnail_factor(3, 0.1f), 0.25f);
  EXPECT_NEAR(thumbnail_factor(1000, 1.0f), std::sqrt(25'165'824.0 / 1024 / 307'200) * 0.98, 1e-6);

  std::vector<render::PageGeometry> pages(20, letter());
  RenderCache cache;
  gfx::TextureStore store;
  std::vector<std::uint8_t> pixels(10 * 10 * 4);
  store.upload("thumb-DocId(1)-7", 10, 10, pixels.data());
  cache.thumbnails[7] = {"thumb-DocId(1)-7", kThumbnailBit, 1, 10, 10};
  cache.wanted_thumbnails = {{5, false}, {9, false}, {2, true}, {4, false}};
  cache.failed[4] = "bad page";
  render::RenderRequest grid;
  grid.page = 3;
  grid.tag = kGridBit | 7;
  render::RenderRequest print = grid;
  print.tag = kPrintBit | kGreyscaleBit;
  render::RenderRequest failed_print = print;
  failed_print.page = 4;
  render::RenderRequest page_need;
  page_need.page = 1;
  page_need.tag = 65536;
  // A wanted page without its raster holds the thumbnails back.
  cache.wanted = {1};
  cache.needs = {grid, print, failed_print, page_need};
  PlanInput input{pages, 0, 1.0f};
  auto list = plan_render_requests(cache, store, input);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].tag, print.tag);  // the failed page's preview is not asked for again
  EXPECT_EQ(list[1].page, 1u);
  EXPECT_EQ(list[2].tag, grid.tag);   // grid cells after the pages
  // With the page there: thumbnails, priority first, then by page; failed pages left out.
  store.upload("page-DocId(1)-1", 10, 10, pixels.data());
  cache.pages[1] = {"page-DocId(1)-1", 65536, 1, 10, 10};
  cache.needs = {page_need};
  list = plan_render_requests(cache, store, input);
  ASSERT_EQ(list.size(), 3u);
  std::vector<std::uint64_t> order;
  for (const auto& r : list) {
    EXPECT_TRUE(r.tag & kThumbnailBit);
    order.push_back(r.page);
  }
  EXPECT_EQ(order, (std::vector<std::uint64_t>{2, 5, 9}));
  const float scale = std::min(240.0f / 612, 320.0f / 792);
  EXPECT_FLOAT_EQ(list[0].scale, scale);
  EXPECT_EQ(list[0].tag & 0xffffffffu, std::bit_cast<std::uint32_t>(scale));
  // The thumbnail no view wants any more is freed.
  EXPECT_FALSE(cache.thumbnails.contains(7));
  EXPECT_FALSE(store.find("thumb-DocId(1)-7"));

  // A cached thumbnail under the same key is not asked for again, unless marked.
  DocTab tab;
  tab.document_id = 1;
  tab.render = std::move(cache);
  tab.render.current = list;
  render::RenderResult thumb = raster(2, list[0].tag, 20, 25);
  thumb.request = list[0];
  ASSERT_TRUE(file_render_result(tab, store, thumb));
  ASSERT_TRUE(store.find("thumb-DocId(1)-2"));
  cache = std::move(tab.render);
  cache.needs = {page_need};
  list = plan_render_requests(cache, store, input);
  EXPECT_EQ(list.size(), 2u);
  cache.refresh_thumbnails.insert(2);
  cache.needs = {page_need};
  list = plan_render_requests(cache, store, input);
  EXPECT_EQ(list.size(), 3u);

  // Print previews with the greyscale bit arrive grey, under their own names.
  DocTab printing;
  printing.document_id = 1;
  render::RenderResult preview = raster(3, print.tag, 2, 1);
  preview.request = print;
  preview.pixels = {0xff0000ffu, 0xff00ff00u};  // red and green, opaque
  printing.render.current = {print};
  ASSERT_TRUE(file_render_result(printing, store, preview));
  const gfx::Texture* grey = store.find("print-DocId(1)-3");
  ASSERT_TRUE(grey);
  EXPECT_TRUE(printing.render.print.contains(3));
  // Closing frees them all.
  clear_texture_maps(printing.render, store);
  EXPECT_FALSE(store.find("print-DocId(1)-3"));
}

TEST(RenderExchange, ResultsFiledDroppedAndEvicted) {
  DocTab tab;
  tab.document_id = 3;
  tab.current_page = 0;
  gfx::TextureStore store;
  // Stale: not asked for.
  EXPECT_FALSE(file_render_result(tab, store, raster(0, 1, 10, 10)));
  // Asked for, but the size doesn't match the pixels, or a side is 0.
  for (std::uint64_t p = 0; p < 5; ++p) tab.render.current.push_back(raster(p, 1, 10, 10).request);
  auto bad = raster(0, 1, 10, 10);
  bad.pixels.pop_back();
  EXPECT_FALSE(file_render_result(tab, store, bad));
  EXPECT_FALSE(file_render_result(tab, store, raster(0, 1, 0, 10)));
  EXPECT_FALSE(file_render_result(tab, store, raster(0, 1, 9000, 1)));
  EXPECT_TRUE(file_render_result(tab, store, raster(0, 1, 10, 10)));
  ASSERT_TRUE(store.find("page-DocId(3)-0"));
  // An error is kept and the page is not asked for again.
  auto failed = render::RenderResult::failure(raster(2, 1, 1, 1).request, "bad page");
  EXPECT_TRUE(file_render_result(tab, store, failed));
  EXPECT_EQ(tab.render.failed.at(2), "bad page");

  // Eviction: the farthest page from the current one goes, never a wanted one.
  const std::uint32_t side = 3000;  // 36 MB each: three fit in 128 MiB
  tab.render.current.clear();
  for (std::uint64_t p = 0; p < 5; ++p) tab.render.current.push_back(raster(p, 1, side, side).request);
  tab.render.wanted = {4};
  for (std::uint64_t p : {4u, 3u, 1u}) ASSERT_TRUE(file_render_result(tab, store, raster(p, 1, side, side)));
  EXPECT_EQ(tab.render.pages.size(), 4u);  // with the small page 0
  ASSERT_TRUE(file_render_result(tab, store, raster(2, 1, side, side)));
  EXPECT_TRUE(tab.render.pages.contains(4));
  EXPECT_TRUE(tab.render.pages.contains(2));
  EXPECT_FALSE(tab.render.pages.contains(3));  // farthest from page 0 that is not wanted
  EXPECT_LE(tab.render.page_bytes(), kPageCacheBytes);
  EXPECT_EQ(store.total_bytes(), tab.render.page_bytes());
}

TEST(PageRaster, PlaceholderTexts) {
  EXPECT_STREQ(placeholder_text(5.9), "Rendering…");
  EXPECT_STREQ(placeholder_text(6.0), "Rendering…");
  EXPECT_STREQ(placeholder_text(6.1), "Still rendering — this page is unusually complex…");
}

// Frames of the real view with the render exchange before it, as the
// application runs them.
class Frames {
 public:
  Frames(float width, float height) {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~Frames() { ImGui::DestroyContext(context_); }
  void frame(App& app, float seconds = 1.0f / 60) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = seconds;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    service_render(app);
    view::document_view(app, *app.active_tab);
    ImGui::End();
    ImGui::Render();
  }
  // Frames until the tab has nothing outstanding (bounded, never timed).
  void settle(App& app) {
    for (int i = 0; i < 3000; ++i) {
      frame(app);
      if (i > 2 && app.tabs[*app.active_tab].render.current.empty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  ImGuiContext* context_ = nullptr;
};

// Keeps the uploaded pixels, as a renderer would.
struct PixelStore {
  std::map<std::uintptr_t, shell::Image> images;
  std::uintptr_t next = 1;
  gfx::TextureBackend backend() {
    return {[this](int w, int h, const std::uint8_t* rgba) {
              images[next] = {w, h, std::vector<std::uint8_t>(rgba, rgba + std::size_t(w) * h * 4)};
              return reinterpret_cast<ImTextureID>(next++);
            },
            [this](ImTextureID id) { images.erase(reinterpret_cast<std::uintptr_t>(id)); }, 8192};
  }
};

TEST(PageRaster, SamplePageMatchesMutoolAndIsPaintedPixelForPixel) {
  if (run("mutool -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool missing";
  TempFolder tmp;
  PixelStore pixels;
  App app;
  app.view_host.textures.set_backend(pixels.backend());
  ASSERT_EQ(app.open_path(kSample.string()), OpenOutcome::Opened);
  DocTab& tab = app.tabs[*app.active_tab];
  tab.zoom_kind = TabZoomKind::Custom;
  tab.zoom = 1.0f;
  Frames frames(1000, 1200);
  frames.settle(app);
  ASSERT_TRUE(tab.render.pages.contains(0));
  const gfx::Texture* texture = app.view_host.textures.find("page-DocId(" + std::to_string(tab.document_id) + ")-0");
  ASSERT_TRUE(texture);
  // Painted at native size with the texture's id.
  bool painted = false;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer) painted |= cmd.TextureId == texture->id;
  EXPECT_TRUE(painted);
  // The page text of the page on screen came too.
  EXPECT_TRUE(tab.page_text.contains(0));

  const fs::path ref = tmp.path / "ref.png";
  ASSERT_EQ(run("mutool draw -q -r 96 -o " + quoted(ref) + " " + quoted(kSample) + " 1 >/dev/null 2>&1"), 0);
  const std::string png = read_all(ref);
  auto image = shell::decode_png({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
  ASSERT_TRUE(image);
  const shell::Image& ours = pixels.images.at(reinterpret_cast<std::uintptr_t>(texture->id));
  ASSERT_EQ(ours.width, image->width);
  ASSERT_EQ(ours.height, image->height);
  double sum = 0;
  for (std::size_t i = 0; i < ours.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c) {
      const double d = (double(ours.rgba[i + c]) - image->rgba[i + c]) / 255.0;
      sum += d * d;
    }
  const double rmse = std::sqrt(sum / (ours.rgba.size() / 4 * 3));
  EXPECT_LT(rmse, 0.02);
}

TEST(PageRaster, FailedPageShowsItsErrorAndIsNotAskedAgain) {
  if (run("mutool -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool missing";
  App app;
  ASSERT_EQ(app.open_path(kSample.string()), OpenOutcome::Opened);
  DocTab& tab = app.tabs[*app.active_tab];
  tab.render.failed[0] = "bad page";
  Frames frames(1000, 1200);
  frames.frame(app);
  frames.frame(app);
  for (const auto& r : tab.render.current) EXPECT_TRUE(r.page != 0 || r.text) << "page 0 asked again";
  // The page is filled with the error colour.
  bool error_fill = false;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) error_fill |= v.col == IM_COL32(251, 244, 244, 255);
  EXPECT_TRUE(error_fill);
}

TEST(PageRaster, TheChangedOnDiskBannerSitsAboveThePagesAndReloadAsksTheFileWatch) {
  App app;
  ASSERT_EQ(app.open_path(kSample.string()), OpenOutcome::Opened);
  DocTab& tab = app.tabs[*app.active_tab];
  tab.changed_on_disk = true;
  Frames frames(800, 600);
  ImGuiIO& io = ImGui::GetIO();
  for (int i = 0; i < 3; ++i) frames.frame(app);
  EXPECT_FALSE(app.file_watch.pending_reload);
  // The banner's last button, Reload, ends the 28-point row at its right.
  ImGuiWindow* banner = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(w->Name).find("changed-on-disk") != std::string_view::npos) banner = w;
  ASSERT_NE(banner, nullptr);
  EXPECT_FLOAT_EQ(banner->Size.y, 28.0f);
  const ImVec2 reload(banner->Pos.x + banner->Size.x - ImGui::GetStyle().WindowPadding.x - 12, banner->Pos.y + 14);
  io.MousePos = reload;
  frames.frame(app);
  io.MouseDown[0] = true;
  frames.frame(app);
  io.MouseDown[0] = false;
  frames.frame(app);
  EXPECT_EQ(app.file_watch.pending_reload, tab.document_id);
}

TEST(PageRaster, WheelNotchesScrollThePageArea) {
  if (run("mutool -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool missing";
  App app;
  ASSERT_EQ(app.open_path(kSample.string()), OpenOutcome::Opened);
  DocTab& tab = app.tabs[*app.active_tab];
  tab.zoom_kind = TabZoomKind::Custom;
  tab.zoom = 3.0f;
  Frames frames(800, 600);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(400, 300);
  for (int i = 0; i < 4; ++i) frames.frame(app);
  const float before = tab.view.last_offset.y;
  io.MouseWheel = -1;
  frames.frame(app);
  io.MouseWheel = 0;
  frames.frame(app);
  // One notch scrolls the scroll-speed step: 100 points at the normal speed.
  EXPECT_NEAR(tab.view.last_offset.y - before, app.wheel_line_points, 0.01f);
  EXPECT_EQ(app.wheel_line_points, 100.0f);
}

// A page of known words, made with mutool.
fs::path words_fixture(const TempFolder& tmp) {
  const fs::path content = tmp.path / "page.txt", out = tmp.path / "words.pdf";
  write_all(content,
            "%%MediaBox 0 0 400 300\n%%Font F1 Helvetica\n"
            "BT /F1 20 Tf 40 240 Td (Hello brave new world) Tj 0 -40 Td (Second line here) Tj "
            "0 -40 Td (Third and last) Tj ET\n");
  run("mutool create -o " + quoted(out) + " " + quoted(content) + " >/dev/null 2>&1");
  return out;
}

TEST(TextSelection, DragSelectsTheWordsAndCopyMatchesMutool) {
  if (run("mutool -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool missing";
  TempFolder tmp;
  const fs::path fixture = words_fixture(tmp);
  App app;
  std::string clipboard;
  app.clipboard_writer = [&](const std::string& text) { clipboard = text; };
  ASSERT_EQ(app.open_path(fixture.string()), OpenOutcome::Opened);
  DocTab& tab = app.tabs[*app.active_tab];
  tab.zoom_kind = TabZoomKind::Custom;
  tab.zoom = 1.0f;
  Frames frames(900, 700);
  frames.settle(app);
  ASSERT_TRUE(tab.page_text.contains(0));
  const render::PageText& text = tab.page_text.at(0);
  ASSERT_FALSE(text.words.empty());
  const view::PlacedPage* placed = nullptr;
  for (const auto& p : tab.view.page_geometry)
    if (p.page == 0) placed = &p;
  ASSERT_TRUE(placed);
  auto centre = [&](std::size_t i) {
    const view::Rect r = page_to_screen(*placed, {text.words[i].bounds[0], text.words[i].bounds[1],
                                                  text.words[i].bounds[2], text.words[i].bounds[3]});
    return ImVec2((r.min_x + r.max_x) / 2, (r.min_y + r.max_y) / 2);
  };
  ImGuiIO& io = ImGui::GetIO();
  auto step = [&](ImVec2 pos, bool down) {
    io.MousePos = pos;
    io.MouseDown[0] = down;
    frames.frame(app);
  };
  // Drag from the first to the last word.
  step(centre(0), false);
  step(centre(0), true);
  const ImVec2 last = centre(text.words.size() - 1);
  step(ImVec2((centre(0).x + last.x) / 2, (centre(0).y + last.y) / 2), true);
  step(last, true);
  step(last, false);
  ASSERT_TRUE(tab.text_selection);
  EXPECT_EQ(tab.text_selection->first_word, 0u);
  EXPECT_EQ(tab.text_selection->last_word, text.words.size() - 1);
  ASSERT_TRUE(app.copy_selected_text(*app.active_tab));
  // mutool's words, in order.
  const std::string reference = [&] {
    std::string out;
    if (FILE* pipe = popen(("mutool draw -q -F text " + quoted(fixture) + " 1 2>/dev/null").c_str(), "r")) {
      char buffer[4096];
      while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }();
  auto words_of = [](const std::string& s) {
    std::vector<std::string> w;
    std::string cur;
    for (char c : s) {
      if (c == ' ' || c == '\n' || c == '\t' || c == '\f') {
        if (!cur.empty()) w.push_back(std::exchange(cur, {}));
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) w.push_back(cur);
    return w;
  };
  EXPECT_EQ(words_of(clipboard), words_of(reference));
  EXPECT_EQ(words_of(clipboard).size(), 10u);

  // Double click: one word; triple: its line; fourth: the page.
  const std::size_t brave = 1;
  ASSERT_GE(text.words.size(), 4u);
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (int clicks = 1; clicks <= 4; ++clicks) {
    step(centre(brave), true);
    step(centre(brave), false);
    if (tab.text_selection) ranges.push_back({tab.text_selection->first_word, tab.text_selection->last_word});
  }
  ASSERT_EQ(ranges.size(), 3u);  // the single press selects nothing yet
  EXPECT_EQ(tab.text_selection->last_word, text.words.size() - 1);
  EXPECT_LE(ranges[0].first, ranges[0].second);
  EXPECT_LT(ranges[0].second - ranges[0].first, ranges[1].second - ranges[1].first);  // a word within its line
  EXPECT_EQ(ranges[2].first, 0u);
}

// Two columns of three rows under a title, made with mutool.
fs::path table_fixture(const TempFolder& tmp) {
  const fs::path content = tmp.path / "table.txt", out = tmp.path / "table.pdf";
  write_all(content,
            "%%MediaBox 0 0 400 300\n%%Font F1 Helvetica\n"
            "BT /F1 14 Tf 40 270 Td (Fruit colours) Tj ET\n"
            "BT /F1 14 Tf 40 230 Td (Apple) Tj ET BT /F1 14 Tf 220 230 Td (Red) Tj ET\n"
            "BT /F1 14 Tf 40 200 Td (Lime) Tj ET BT /F1 14 Tf 220 200 Td (Green) Tj ET\n"
            "BT /F1 14 Tf 40 170 Td (Plum) Tj ET BT /F1 14 Tf 220 170 Td (Purple) Tj ET\n");
  run("mutool create -o " + quoted(out) + " " + quoted(content) + " >/dev/null 2>&1");
  return out;
}

// Pointer steps over one open document's first page.
struct PagePointer {
  App& app;
  Frames& frames;
  const view::PlacedPage& placed;
  const render::PageText& text;

  ImVec2 at(float x, float y) const {
    const view::Rect r = page_to_screen(placed, {x, y, x, y});
    return ImVec2(r.min_x, r.min_y);
  }
  ImVec2 word(std::size_t i) const {
    const auto& b = text.words[i].bounds;
    return at((b[0] + b[2]) / 2, (b[1] + b[3]) / 2);
  }
  void step(ImVec2 pos, bool down, bool alt = false, bool shift = false) const {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    io.MouseDown[0] = down;
    io.KeyAlt = alt;
    io.KeyShift = shift;
    frames.frame(app);
  }
  void drag(ImVec2 from, ImVec2 to, bool alt = false) const {
    step(from, false, alt);
    step(from, true, alt);
    step(ImVec2((from.x + to.x) / 2, (from.y + to.y) / 2), true, alt);
    step(to, true, alt);
    step(to, false, alt);
  }
  // The first unit of a word (the units are glyphs).
  std::size_t find(std::string_view w) const {
    for (std::size_t i = 0; i + w.size() <= text.words.size(); ++i) {
      std::string run;
      for (std::size_t j = i; j < i + w.size(); ++j) run += text.words[j].text;
      if (run == w) return i;
    }
    return text.words.size();
  }
};

TEST(TextSelection, ColumnShiftAndUnitDrags) {
  if (run("mutool -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool missing";
  TempFolder tmp;
  const fs::path fixture = table_fixture(tmp);
  App app;
  ASSERT_EQ(app.open_path(fixture.string()), OpenOutcome::Opened);
  DocTab& tab = app.tabs[*app.active_tab];
  tab.zoom_kind = TabZoomKind::Custom;
  tab.zoom = 1.0f;
  Frames frames(900, 700);
  frames.settle(app);
  ASSERT_TRUE(tab.page_text.contains(0));
  const render::PageText& text = tab.page_text.at(0);
  const view::PlacedPage* placed = nullptr;
  for (const auto& p : tab.view.page_geometry)
    if (p.page == 0) placed = &p;
  ASSERT_TRUE(placed);
  const PagePointer pointer{app, frames, *placed, text};
  const std::size_t apple = pointer.find("Apple"), purple = pointer.find("Purple"), lime = pointer.find("Lime");
  ASSERT_LT(purple + 5, text.words.size());
  const std::size_t purple_end = purple + 5, lime_end = lime + 3;

  // Alt turns the drag into a column: one row per line, cells split by tabs;
  // the title above the rectangle stays out.
  const auto& a = text.words[apple].bounds;
  const auto& p = text.words[purple_end].bounds;
  pointer.drag(pointer.at(a[0] - 5, a[1] - 5), pointer.at(p[2] + 5, p[3] + 5), true);
  ASSERT_TRUE(tab.text_selection);
  EXPECT_TRUE(tab.text_selection->column);
  EXPECT_EQ(tab.selected_text(), "Apple\tRed\nLime\tGreen\nPlum\tPurple");
  // The column tool does the same without Alt.
  app.view_host.tool.tag = 17;
  const auto& e = text.words[apple + 4].bounds;
  pointer.drag(pointer.at(a[0] - 5, a[1] - 5), pointer.at(e[2] + 5, p[3] + 5));
  EXPECT_EQ(tab.selected_text(), "Apple\nLime\nPlum");
  // A rectangle holding no word's centre leaves nothing at the end.
  pointer.drag(pointer.at(120, a[1]), pointer.at(180, p[3]));
  EXPECT_FALSE(tab.text_selection);
  app.view_host.tool.tag = 0;

  // Shift-click extends a word selection; a plain click clears it.
  frames.frame(app, 1.0f);  // a pause: the next press starts a new series
  pointer.drag(pointer.word(apple), pointer.word(pointer.find("Red") + 2));
  ASSERT_TRUE(tab.text_selection);
  EXPECT_EQ(tab.selected_text(), "Apple\tRed");
  frames.frame(app, 1.0f);  // a pause: the next press starts a new series
  pointer.step(pointer.word(lime_end), false, false, true);
  pointer.step(pointer.word(lime_end), true, false, true);
  pointer.step(pointer.word(lime_end), false, false, true);
  ASSERT_TRUE(tab.text_selection);
  EXPECT_EQ(tab.selected_text(), "Apple\tRed\nLime");
  frames.frame(app, 1.0f);  // a pause: the next press starts a new series
  pointer.step(pointer.word(lime), true);
  pointer.step(pointer.word(lime), false);
  EXPECT_FALSE(tab.text_selection);

  // A backward drag after a double click keeps the first word whole.
  frames.frame(app, 1.0f);  // a pause: the next press starts a new series
  pointer.step(pointer.word(purple + 2), true);
  pointer.step(pointer.word(purple + 2), false);
  pointer.step(pointer.word(purple + 2), true);
  ASSERT_TRUE(tab.text_selection);
  EXPECT_EQ(tab.selected_text(), "Purple");
  pointer.step(pointer.word(purple), true);
  pointer.step(pointer.word(lime + 1), true);
  pointer.step(pointer.word(lime + 1), false);
  ASSERT_TRUE(tab.text_selection);
  EXPECT_EQ(tab.text_selection->first_word, lime);
  EXPECT_EQ(tab.text_selection->last_word, purple_end);
}

TEST(SelectionBar, Placement) {
  const view::Rect v{0, 0, 1000, 800};
  struct Case {
    view::Rect r;
    std::optional<std::pair<float, float>> at;
  } cases[] = {
      {{100, 100, 300, 120}, std::pair{100.0f, 126.0f}},   // below the selection
      {{2, 100, 300, 120}, std::pair{8.0f, 126.0f}},       // not left of the margin
      {{900, 100, 950, 120}, std::pair{480.0f, 126.0f}},   // room for the bar's width
      {{100, 760, 300, 780}, std::pair{100.0f, 716.0f}},   // near the bottom: above
      {{100, 20, 300, 790}, std::pair{100.0f, 6.0f}},      // above, but not above the top
      {{100, 900, 300, 920}, std::nullopt},                 // out of view
  };
  for (const Case& c : cases) {
    const auto at = action_bar_position(c.r, v);
    ASSERT_EQ(at.has_value(), c.at.has_value()) << c.r.min_x << " " << c.r.min_y;
    if (!at) continue;
    EXPECT_FLOAT_EQ(at->x, c.at->first);
    EXPECT_FLOAT_EQ(at->y, c.at->second);
  }
  // A narrow area pins the bar to the left margin.
  EXPECT_FLOAT_EQ(action_bar_position({300, 10, 400, 20}, {0, 0, 500, 800})->x, 8.0f);
}

TEST(SelectionBar, CopyHidesTheBarAndHighlightAddsAMarkup) {
  if (run("mutool -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool missing";
  TempFolder tmp;
  const fs::path fixture = words_fixture(tmp);
  App app;
  std::string clipboard;
  app.clipboard_writer = [&](const std::string& text) { clipboard = text; };
  ASSERT_EQ(app.open_path(fixture.string()), OpenOutcome::Opened);
  DocTab& tab = app.tabs[*app.active_tab];
  Frames frames(900, 700);
  frames.settle(app);
  ASSERT_TRUE(tab.page_text.contains(0));
  const auto line = press_unit(tab.page_text.at(0), 0, 3);  // the first line's units
  ASSERT_TRUE(line);
  tab.text_selection = TextSelection{0, line->first, line->second};
  frames.frame(app);
  run_selection_action(app, *app.active_tab, kActionCopy);
  EXPECT_EQ(clipboard, "Hello brave new world");
  ASSERT_TRUE(tab.selection_gesture.actions_used);
  EXPECT_TRUE(tab.text_selection);

  const std::size_t before = app.session.find(tab.document_id)->undo_revisions.size();
  run_selection_action(app, *app.active_tab, kActionHighlight);
  EXPECT_FALSE(tab.text_selection);
  EXPECT_EQ(app.session.find(tab.document_id)->undo_revisions.size(), before + 1);
  // The pages are drawn anew with the markup.
  frames.settle(app);
  EXPECT_TRUE(tab.render.pages.contains(0));
}

TEST(TextSelection, PressesCountWithTheViewsOwnClock) {
  PressCounter c;
  EXPECT_EQ(c.press(1.0, {10, 10}, 0.3, 6), 1u);
  EXPECT_EQ(c.press(1.2, {12, 11}, 0.3, 6), 2u);
  EXPECT_EQ(c.press(1.4, {12, 11}, 0.3, 6), 3u);
  EXPECT_EQ(c.press(1.8, {12, 11}, 0.3, 6), 1u);  // too late
  EXPECT_EQ(c.press(1.9, {30, 11}, 0.3, 6), 1u);  // too far
}

TEST(PageRaster, HiddenTabsGiveTheirTexturesBack) {
  if (run("mutool -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool missing";
  App app;
  ASSERT_EQ(app.open_path(kSample.string()), OpenOutcome::Opened);
  Frames frames(1000, 1200);
  frames.settle(app);
  ASSERT_FALSE(app.tabs[0].render.pages.empty());
  EXPECT_GT(app.view_host.textures.total_bytes(), 0u);
  // Another tab becomes active: the first one lets go of everything.
  app.tabs.push_back(DocTab{.tab_id = 99, .document_id = 12345});
  app.active_tab = 1;
  service_render(app);
  EXPECT_TRUE(app.tabs[0].render.pages.empty());
  EXPECT_TRUE(app.tabs[0].render.current.empty());
  EXPECT_EQ(app.view_host.textures.total_bytes(), 0u);
}

}  // namespace
}  // namespace quill::ui::canvas

namespace quill::ui {
namespace {

using namespace quill::ui::testing;

TEST(ReadingColours, ChoicesReRenderOnlyOnChange) {
  App app;
  ASSERT_EQ(app.open_path(kSample.string()), OpenOutcome::Opened);
  app.tabs.push_back(DocTab{.tab_id = 99, .document_id = app.tabs[0].document_id});  // a second tab of it
  app.tabs[1].page_count = app.tabs[0].page_count;
  EXPECT_EQ(current_reading_key(app), "off");
  app.tabs[0].page_text[0] = {};
  // Custom from off turns on black on white; both tabs of the document redraw.
  EXPECT_EQ(choose_reading_mode(app, "custom"), 2u);
  EXPECT_EQ(current_reading_key(app), "black-on-white");
  EXPECT_TRUE(app.tabs[0].page_text.empty());
  // Custom again keeps the colours: nothing is rendered anew.
  EXPECT_EQ(choose_reading_mode(app, "custom"), 0u);
  EXPECT_EQ(choose_reading_mode(app, "yellow-on-black"), 2u);
  EXPECT_EQ(current_reading_key(app), "yellow-on-black");
  const engine::OpenDocument* document = app.session.find(app.tabs[0].document_id);
  ASSERT_TRUE(document);
  EXPECT_EQ(engine::document_colour(*document), (render::Rgb{0, 0, 0}));
  EXPECT_EQ(choose_reading_mode(app, "yellow-on-black"), 0u);  // the mode in effect
  // A key the parser refuses leaves the setting as it was.
  EXPECT_EQ(choose_reading_mode(app, "purple-on-pink"), 0u);
  EXPECT_EQ(current_reading_key(app), "yellow-on-black");
  // Colours of no named mode read as custom.
  app.reading_colors->line_art = !app.reading_colors->line_art;
  EXPECT_EQ(current_reading_key(app), "custom");
  EXPECT_EQ(choose_reading_mode(app, "off"), 2u);
  EXPECT_FALSE(app.reading_colors);
  EXPECT_FALSE(engine::document_colour(*app.session.find(app.tabs[0].document_id)));
}

}  // namespace
}  // namespace quill::ui

namespace quill::ui::canvas {
namespace {

TEST(RenderFilter, HeavyPagesShownAreNotDrawnAgain) {
  std::map<std::uint64_t, CachedTexture> pages;
  std::map<TileKey, CachedTexture> tiles;
  std::set<std::uint64_t> heavy;
  render::RenderRequest whole;
  whole.page = 3;
  whole.tag = 65536;
  render::RenderRequest tile = whole;
  tile.region = render::Tile{};
  // No heavy pages, or another page: kept.
  EXPECT_TRUE(keep_render_request(pages, tiles, heavy, 65536, whole));
  heavy.insert(4);
  EXPECT_TRUE(keep_render_request(pages, tiles, heavy, 65536, whole));
  // A heavy page without any image is always asked for.
  heavy.insert(3);
  EXPECT_TRUE(keep_render_request(pages, tiles, heavy, 65536, whole));
  EXPECT_TRUE(keep_render_request(pages, tiles, heavy, 65536, tile));
  // Any tile of it drops further tiles, whatever their key.
  tiles[{3, 1234, 5, 6}] = {};
  EXPECT_FALSE(keep_render_request(pages, tiles, heavy, 65536, tile));
  EXPECT_TRUE(keep_render_request(pages, tiles, heavy, 65536, whole));
  tiles.clear();
  // Its image: the same key is not drawn again, another key is, tiles are not.
  pages[3] = {};
  EXPECT_FALSE(keep_render_request(pages, tiles, heavy, 65536, whole));
  EXPECT_TRUE(keep_render_request(pages, tiles, heavy, 131072, whole));
  EXPECT_FALSE(keep_render_request(pages, tiles, heavy, 65536, tile));
}

}  // namespace
}  // namespace quill::ui::canvas

namespace quill::ui::canvas {
namespace {

TEST(CommentComposer, EditsOfEachKind) {
  std::vector<annot::Quad> quads{{10, 50, 90, 50, 10, 40, 90, 40}, {10, 30, 70, 30, 10, 20, 72, 20}};
  const annot::Point anchor = selection_anchor(quads);
  EXPECT_EQ(anchor.x, 72);
  EXPECT_EQ(anchor.y, 30);
  EXPECT_EQ(composer_texts(ComposerKind::Replacement).hint, "Replacement text");
  EXPECT_EQ(composer_texts(ComposerKind::EditComment).title, "Edit comment");

  ComposerPlacement note{ComposerKind::StickyNote, {}, "Looks \xff good", 2, anchor};
  auto edit = composer_edit(note, quads, "Ann");
  ASSERT_TRUE(edit);
  const auto* add = edit->get<engine::op::AddComment>();
  ASSERT_TRUE(add);
  EXPECT_EQ(add->spec.page, 2u);
  EXPECT_EQ(add->spec.contents, "Looks \xef\xbf\xbd good");  // invalid bytes replaced
  EXPECT_EQ(add->spec.author, "Ann");
  ASSERT_TRUE(std::holds_alternative<annot::kinds::Note>(add->spec.kind));
  EXPECT_EQ(std::get<annot::kinds::Note>(add->spec.kind).position, anchor);

  ComposerPlacement caret{ComposerKind::InsertedText, {8, 0}, "x", 0, {100, 200}};
  edit = composer_edit(caret, quads, "");
  ASSERT_TRUE(edit);
  const auto& box = std::get<annot::kinds::Caret>(edit->get<engine::op::AddComment>()->spec.kind).box;
  EXPECT_EQ(box, (annot::Box{96, 192, 104, 200}));

  // A replacement takes the quadrilaterals; without them nothing is queued.
  ComposerPlacement replace{ComposerKind::Replacement, {}, "new", 1, anchor};
  edit = composer_edit(replace, quads, "Ann");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->get<engine::op::ReplaceText>()->quads.size(), 2u);
  EXPECT_TRUE(quads.empty());
  EXPECT_FALSE(composer_edit(replace, quads, "Ann"));

  // Editing a comment may post an empty text.
  ComposerPlacement change{ComposerKind::EditComment, {3, 0}, "", 4, {}};
  edit = composer_edit(change, quads, "");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->get<engine::op::EditComment>()->index, 3u);
  EXPECT_EQ(edit->get<engine::op::EditComment>()->text, "");
}

TEST(CommentComposer, OpensFromTheBarAndPostsANote) {
  if (run("mutool -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool missing";
  TempFolder tmp;
  const fs::path fixture = words_fixture(tmp);
  App app;
  ASSERT_EQ(app.open_path(fixture.string()), OpenOutcome::Opened);
  DocTab& tab = app.tabs[*app.active_tab];
  Frames frames(900, 700);
  frames.settle(app);
  ASSERT_TRUE(tab.page_text.contains(0));
  const auto line = press_unit(tab.page_text.at(0), 0, 3);
  ASSERT_TRUE(line);
  tab.text_selection = TextSelection{0, line->first, line->second};
  frames.frame(app);
  run_selection_action(app, *app.active_tab, kActionAddComment);
  ASSERT_TRUE(tab.composer);
  EXPECT_FALSE(tab.text_selection);
  EXPECT_EQ(tab.composer->kind, ComposerKind::StickyNote);
  frames.frame(app);
  frames.frame(app);
  const std::string name = fmt::format("comment-composer##{}", tab.tab_id);
  ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->WasActive);
  // Escape closes it without an edit.
  const std::size_t before = app.session.find(tab.document_id)->undo_revisions.size();
  ImGuiIO& io = ImGui::GetIO();
  shell::install_key_map(io);
  io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
  frames.frame(app);
  io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = false;
  EXPECT_FALSE(tab.composer);
  EXPECT_EQ(app.session.find(tab.document_id)->undo_revisions.size(), before);

  // A posted note becomes one edit of the document.
  std::vector<annot::Quad> none;
  ComposerPlacement note{ComposerKind::StickyNote, {}, "Check this", 0, {100, 200}};
  tab.pending_edit = composer_edit(note, none, "Ann");
  ASSERT_TRUE(app.apply_pending_edit());
  const engine::OpenDocument* document = app.session.find(tab.document_id);
  EXPECT_EQ(document->undo_revisions.size(), before + 1);
  bool found = false;
  for (const auto& a : document->inspection.annotations) found |= a.subtype == "Text" && a.contents == "Check this";
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace quill::ui::canvas
