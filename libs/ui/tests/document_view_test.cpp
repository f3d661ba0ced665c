#include <testkit/pdf_file.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

#include <imgui.h>
#include <imgui_internal.h>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/view/canvas_frame.hpp"
#include "ui/view/document_view.hpp"
#include "ui/view/frame_values.hpp"
#include "ui/view/navigation.hpp"
#include "ui/view/page_coords.hpp"
#include "ui/view/zoom.hpp"

namespace quill::ui::view {
namespace {

using namespace quill::ui::testing;

// Document-view frames without a window: the view fills a borderless
// window of the display's size.
class Frames {
 public:
  Frames(float width, float height, float ppp = 1.0f) {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.DisplayFramebufferScale = ImVec2(ppp, ppp);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~Frames() { ImGui::DestroyContext(context_); }
  void resize(float width, float height) { ImGui::GetIO().DisplaySize = ImVec2(width, height); }
  void pointer(float x, float y, bool down = false) {
    ImGui::GetIO().MousePos = ImVec2(x, y);
    ImGui::GetIO().MouseDown[0] = down;
  }
  void frame(App& app, std::size_t tab = 0) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    document_view(app, tab);
    ImGui::End();
    ImGui::Render();
  }

 private:
  ImGuiContext* context_ = nullptr;
};

render::PageGeometry page(float w, float h, std::uint16_t rotation = 0) {
  render::PageGeometry g;
  g.box = {0, 0, rotation % 180 ? h : w, rotation % 180 ? w : h};
  g.view_width = w;
  g.view_height = h;
  g.rotation = rotation;
  return g;
}

DocTab& add_document(App& app, std::vector<render::PageGeometry> pages) {
  engine::OpenDocument document;
  document.id = app.session.documents.size() + 1;
  document.name = "test.pdf";
  document.inspection.pages = std::move(pages);
  app.tabs.push_back(DocTab{.tab_id = document.id, .document_id = document.id});
  app.tabs.back().page_count = static_cast<std::uint32_t>(document.inspection.pages.size());
  app.session.documents.push_back(std::move(document));
  app.active_tab = app.tabs.size() - 1;
  return app.tabs.back();
}

const PlacedPage* placed(const DocTab& tab, std::uint64_t page) {
  for (const auto& p : tab.view.page_geometry)
    if (p.page == page) return &p;
  return nullptr;
}

// The PDF point under a screen point of a placed page.
std::array<double, 2> pdf_point(const DocTab& tab, const render::PageGeometry& entry, std::uint64_t page, float x,
                                float y) {
  const PlacedPage* p = placed(tab, page);
  const Point d = screen_to_page_point(*p, x, y);
  const auto [px, py] = entry.view_to_pdf(d.x, d.y);
  return {*px, *py};
}

std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST(DocumentView, PageSizesFollowTheMediaBoxesAndRotations) {
  if (!have_qpdf() || run("mutool -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf or mutool missing";
  TempFolder tmp;
  const std::array<std::pair<int, int>, 4> sizes{{{595, 842}, {612, 792}, {842, 595}, {595, 842}}};
  std::string pages;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const fs::path p = tmp.path / ("p" + std::to_string(i) + ".txt");
    write_all(p, "%%MediaBox 0 0 " + std::to_string(sizes[i].first) + " " + std::to_string(sizes[i].second) +
                     "\n0 0 1 rg 20 20 100 100 re f\n");
    pages += " " + quoted(p);
  }
  const fs::path made = tmp.path / "made.pdf", fixture = tmp.path / "fixture.pdf";
  ASSERT_EQ(run("mutool create -o " + quoted(made) + pages + " >/dev/null 2>&1"), 0);
  ASSERT_EQ(run("qpdf " + quoted(made) + " --rotate=+90:4 " + quoted(fixture)), 0);

  // What pdfinfo says of the boxes and rotations.
  const std::string info = command_output("pdfinfo -box -f 1 -l 4 " + quoted(fixture));
  std::array<std::array<float, 2>, 4> media{};
  std::array<int, 4> rotation{};
  std::smatch m;
  for (auto it = info.cbegin(); std::regex_search(it, info.cend(), m, std::regex(R"(Page\s+(\d+) MediaBox:\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))"));
       it = m.suffix().first)
    media[std::stoi(m[1]) - 1] = {std::stof(m[4]) - std::stof(m[2]), std::stof(m[5]) - std::stof(m[3])};
  for (auto it = info.cbegin(); std::regex_search(it, info.cend(), m, std::regex(R"(Page\s+(\d+) rot:\s+(\d+))"));
       it = m.suffix().first)
    rotation[std::stoi(m[1]) - 1] = std::stoi(m[2]);
  ASSERT_EQ(rotation[3], 90);

  App app;
  ASSERT_EQ(app.open_path(fixture.string()), OpenOutcome::Opened);
  DocTab& tab = app.tabs[0];
  tab.zoom_kind = TabZoomKind::Custom;
  tab.zoom = 0.15f;
  Frames frames(1000, 800);
  for (int view_rotation : {0, 90, 180, 270}) {
    tab.view_rotation = view_rotation;
    frames.frame(app);
    ASSERT_EQ(tab.view.page_rects.size(), 4u) << view_rotation;
    for (std::size_t i = 0; i < 4; ++i) {
      const bool swap = ((rotation[i] + view_rotation) % 180) == 90;
      const float w = media[i][swap ? 1 : 0] * 0.15f * 4 / 3, h = media[i][swap ? 0 : 1] * 0.15f * 4 / 3;
      EXPECT_NEAR(tab.view.page_rects[i].rect.width(), w, 0.01) << i << " " << view_rotation;
      EXPECT_NEAR(tab.view.page_rects[i].rect.height(), h, 0.01) << i << " " << view_rotation;
    }
  }
}

TEST(DocumentView, ZoomKeepsThePointUnderThePointer) {
  for (std::uint16_t page_rotation : {0, 90, 180, 270}) {
    for (int view_rotation : {0, 90}) {
      App app;
      const auto middle = page_rotation % 180 ? page(800, 600, page_rotation) : page(600, 800, page_rotation);
      DocTab& tab = add_document(app, {page(600, 800), middle, page(600, 800)});
      tab.zoom_kind = TabZoomKind::Custom;
      tab.zoom = 0.8f;  // wide enough that the point can stay put
      tab.view_rotation = view_rotation;
      Frames frames(1000, 800);
      tab.scroll_request = ScrollRequest{1, 0};
      frames.frame(app);
      frames.frame(app);
      const PlacedPage* p = placed(tab, 1);
      ASSERT_TRUE(p) << page_rotation << " " << view_rotation;
      const float x = p->screen.min_x + p->screen.width() * 0.3f, y = p->screen.min_y + p->screen.height() * 0.6f;
      const auto before = pdf_point(tab, middle, 1, x, y);
      zoom_about(tab, tab.zoom * 2, x, y);
      frames.frame(app);
      frames.frame(app);
      ASSERT_TRUE(placed(tab, 1));
      const auto after = pdf_point(tab, middle, 1, x, y);
      EXPECT_NEAR(after[0], before[0], 0.5) << page_rotation << " " << view_rotation;
      EXPECT_NEAR(after[1], before[1], 0.5) << page_rotation << " " << view_rotation;
      EXPECT_FLOAT_EQ(tab.zoom, 1.6f);
    }
  }
}

TEST(DocumentView, ReadingPositionSurvivesAResize) {
  App app;
  DocTab& tab = add_document(app, std::vector<render::PageGeometry>(5, page(595, 842)));
  Frames frames(1000, 800);
  frames.frame(app);
  tab.scroll_request = ScrollRequest{2, 0.5f};
  frames.frame(app);
  frames.frame(app);
  auto top_point = [&] {
    const float y = tab.view.last_page_area.min_y;
    for (const auto& p : tab.view.page_geometry)
      if (p.screen.min_y <= y && y < p.screen.max_y)
        return std::pair{p.page, double(screen_to_page_point(p, p.screen.min_x, y).y)};
    return std::pair{std::uint64_t{99}, 0.0};
  };
  const auto before = top_point();
  ASSERT_EQ(before.first, 2u);
  const float zoom = tab.zoom;
  frames.resize(700, 800);
  frames.frame(app);
  frames.frame(app);
  EXPECT_LT(tab.zoom, zoom);
  const auto after = top_point();
  EXPECT_EQ(after.first, 2u);
  EXPECT_NEAR(after.second, before.second, 1.0);
}

TEST(DocumentView, PixelSnappingAndTheCurrentPage) {
  App app;
  DocTab& tab = add_document(app, {page(100.3f, 100), page(100.3f, 100), page(100.3f, 100)});
  tab.zoom_kind = TabZoomKind::Custom;
  tab.page_gaps = false;
  tab.current_page = 2;
  Frames frames(999.5f, 800, 1.5f);
  frames.frame(app);
  ASSERT_EQ(tab.view.page_rects.size(), 3u);
  for (const auto& r : tab.view.page_rects) {
    EXPECT_FLOAT_EQ(r.rect.width(), 134.0f);
    EXPECT_FLOAT_EQ(std::round(r.rect.min_x * 1.5f), r.rect.min_x * 1.5f);
    EXPECT_FLOAT_EQ(std::round(r.rect.min_y * 1.5f), r.rect.min_y * 1.5f);
  }
  // A fully visible current page is kept; otherwise the earliest of equals.
  EXPECT_EQ(tab.current_page, 2u);
  tab.current_page = 7;
  frames.frame(app);
  EXPECT_EQ(tab.current_page, 0u);
  // A primary press on a page makes it current in continuous mode.
  const Rect lower = tab.view.page_rects[1].rect;
  frames.pointer((lower.min_x + lower.max_x) / 2, (lower.min_y + lower.max_y) / 2);
  frames.frame(app);
  EXPECT_EQ(tab.current_page, 0u);  // hovering alone changes nothing
  frames.pointer((lower.min_x + lower.max_x) / 2, (lower.min_y + lower.max_y) / 2, true);
  frames.frame(app);
  EXPECT_EQ(tab.current_page, 1u);
}

TEST(DocumentView, NearPagesArePreparedButNotVisible) {
  App app;
  DocTab& tab = add_document(app, std::vector<render::PageGeometry>(4, page(600, 450)));
  tab.zoom_kind = TabZoomKind::Custom;  // 600 x 800 points less 14 gaps: pages 600 points high
  Frames frames(1000, 800);
  frames.frame(app);
  // Pages start at 28, 642, 1256, 1870: 1256 is 456 below the view's bottom edge.
  EXPECT_EQ(tab.view.page_rects.size(), 2u);
  tab.scroll_request = ScrollRequest{0, 0};
  frames.frame(app);
  EXPECT_EQ(tab.view.page_rects.size(), 2u);
}

TEST(DocumentView, HandToolDragFollowsThePointer) {
  App app;
  DocTab& tab = add_document(app, std::vector<render::PageGeometry>(4, page(595, 842)));
  app.view_host.tool.tag = 1;
  Frames frames(1000, 800);
  frames.pointer(500, 400);
  frames.frame(app);
  frames.frame(app);
  ASSERT_EQ(tab.view.last_offset.y, 0);
  frames.pointer(500, 400, true);
  frames.frame(app);
  frames.pointer(500, 300, true);
  frames.frame(app);
  EXPECT_FLOAT_EQ(tab.view.last_offset.y, 100);
  frames.pointer(500, 250, true);
  frames.frame(app);
  EXPECT_FLOAT_EQ(tab.view.last_offset.y, 150);
  frames.pointer(500, 2000, true);  // limited to the content
  frames.frame(app);
  EXPECT_FLOAT_EQ(tab.view.last_offset.y, 0);
}

TEST(DocumentView, SinglePageModeShowsTheCurrentSpread) {
  App app;
  DocTab& tab = add_document(app, std::vector<render::PageGeometry>(5, page(595, 842)));
  tab.continuous = false;
  tab.two_page = true;
  tab.cover_page = true;
  tab.zoom_kind = TabZoomKind::FitPage;
  Frames frames(1000, 800);
  frames.frame(app);
  ASSERT_EQ(tab.view.page_rects.size(), 1u);
  EXPECT_EQ(tab.view.page_rects[0].page, 0u);
  go_page_step(tab, true);
  frames.frame(app);
  ASSERT_EQ(tab.view.page_rects.size(), 2u);
  EXPECT_EQ(tab.view.page_rects[0].page, 1u);
  EXPECT_EQ(tab.view.page_rects[1].page, 2u);
  EXPECT_EQ(tab.view.at_top, 1);
  EXPECT_EQ(tab.view.first_shown_page, 1u);
  EXPECT_EQ(tab.current_page, 1u);  // only continuous scrolling moves it
}

// Four A4 pages labelled i, ii, 1, 2.
std::string labelled_pdf() {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >> 2 << /S /D >>] >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>"};
  for (int i = 0; i < 4; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
  return testkit::assemble_pdf(objects);
}

TEST(DocumentView, PageBoxFindsLabelsOfARealFile) {
  TempFolder tmp;
  const fs::path file = tmp.path / "labels.pdf";
  write_all(file, labelled_pdf());
  App app;
  ASSERT_EQ(app.open_path(file.string()), OpenOutcome::Opened);
  DocTab& tab = app.tabs[0];
  std::vector<std::string> labels;
  for (const auto& p : app.session.find(tab.document_id)->inspection.pages) labels.push_back(p.label);
  ASSERT_EQ(labels, (std::vector<std::string>{"i", "ii", "1", "2"}));
  EXPECT_TRUE(go_to_page_text(tab, "1", labels));
  EXPECT_EQ(tab.current_page, 2u);
  EXPECT_TRUE(go_to_page_text(tab, "II", labels));
  EXPECT_EQ(tab.current_page, 1u);
  const auto history = tab.back_history;
  for (const char* bad : {"0", "-1", "1a", "", "+", "99999999999999999999"}) {
    EXPECT_FALSE(go_to_page_text(tab, bad, labels)) << bad;
    EXPECT_EQ(tab.current_page, 1u);
  }
  EXPECT_EQ(tab.back_history, history);
}

TEST(PagePainting, TurnedQuadsCarryTheTextureCorners) {
  Frames frames(400, 400);
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = 1.0f / 60;
  ImGui::NewFrame();
  ImGui::Begin("paint");
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const int before = list.VtxBuffer.Size;
  const PlacedPage turned{0, {0, 0, 100, 200}, 200, 100, 90};
  const auto texture = reinterpret_cast<ImTextureID>(std::uintptr_t{77});
  paint_page_region(turned, list, texture, {0, 0, 1, 1});
  ASSERT_EQ(list.VtxBuffer.Size - before, 4);
  const ImDrawVert* v = &list.VtxBuffer[before];
  // The texture's top-left corner lands at the top-right of a page turned by 90.
  EXPECT_EQ(v[0].uv.x, 0);
  EXPECT_EQ(v[0].pos.x, 100);
  EXPECT_EQ(v[0].pos.y, 0);
  EXPECT_EQ(v[2].pos.x, 0);
  EXPECT_EQ(v[2].pos.y, 200);
  EXPECT_EQ(v[0].col, IM_COL32_WHITE);
  EXPECT_TRUE(std::any_of(list.CmdBuffer.begin(), list.CmdBuffer.end(),
                          [&](const ImDrawCmd& c) { return c.TextureId == texture && c.ElemCount == 6; }));
  // A texture in a PDF rectangle of an unturned page, content upright.
  render::PageGeometry entry = page(200, 100);
  const PlacedPage flat{0, {0, 0, 200, 100}, 200, 100, 0};
  const int start = list.VtxBuffer.Size;
  paint_texture_in_page_rect(flat, list, texture, entry, {10, 20, 50, 60}, 0, IM_COL32(1, 2, 3, 4));
  const ImDrawVert* w = &list.VtxBuffer[start];
  EXPECT_FLOAT_EQ(w[0].pos.x, 10);  // texture top-left: the rectangle's top-left
  EXPECT_FLOAT_EQ(w[0].pos.y, 40);
  EXPECT_FLOAT_EQ(w[2].pos.x, 50);
  EXPECT_FLOAT_EQ(w[2].pos.y, 80);
  EXPECT_EQ(w[1].col, IM_COL32(1, 2, 3, 4));
  ImGui::End();
  ImGui::Render();
}

TEST(DocumentView, ScrollCorrectionMovesTheContentTowardsItsStart) {
  ScrollCorrection c{{1, 2}, {3, 4}, {0, 10}, {0, 20}, {0, 30}, false};
  EXPECT_FLOAT_EQ(c.immediate().y, 66);
  EXPECT_FLOAT_EQ(c.deferred().y, 0);
  c.defer_first_two = true;
  EXPECT_FLOAT_EQ(c.immediate().y, 60);
  EXPECT_FLOAT_EQ(c.deferred().x, 4);
  EXPECT_FLOAT_EQ(c.deferred().y, 6);

  App app;
  DocTab& tab = add_document(app, std::vector<render::PageGeometry>(4, page(595, 842)));
  Frames frames(1000, 800);
  frames.frame(app);
  tab.view.one_frame_scroll = -120;  // towards the end: the offset grows
  frames.frame(app);
  frames.frame(app);
  EXPECT_FLOAT_EQ(tab.view.last_offset.y, 120);
  EXPECT_EQ(tab.view.one_frame_scroll, 0);
  tab.view.pending_scroll_amount = 20;
  frames.frame(app);
  frames.frame(app);
  EXPECT_FLOAT_EQ(tab.view.last_offset.y, 100);
  tab.view.one_frame_scroll = std::nanf("");  // not finite: ignored
  frames.frame(app);
  frames.frame(app);
  EXPECT_FLOAT_EQ(tab.view.last_offset.y, 100);
}

TEST(DocumentView, EmptyAndMissingDocuments) {
  App app;
  DocTab& empty = add_document(app, {});
  empty.view.middle_pan = true;
  Frames frames(800, 600);
  frames.frame(app);
  EXPECT_FALSE(empty.view.middle_pan);
  EXPECT_FALSE(empty.view.page_view_shown);
  app.session.documents.clear();
  frames.frame(app);  // no record: nothing drawn, no crash
  EXPECT_TRUE(app.tabs[0].view.page_rects.empty());
}

TEST(DocumentView, CloseRequests) {
  App app;
  add_document(app, {page(600, 800)});
  add_document(app, {page(600, 800)});
  app.session.documents[1].modified = true;
  app.tabs[1].view.close_requested = true;
  Frames frames(800, 600);
  frames.frame(app, 1);
  EXPECT_EQ(app.tabs.size(), 2u);
  ASSERT_TRUE(app.pending_close);
  EXPECT_EQ(app.pending_close->document_id, app.tabs[1].document_id);
  EXPECT_FALSE(app.tabs[1].view.close_requested);
  app.tabs[0].view.close_requested = true;
  frames.frame(app, 0);
  EXPECT_EQ(app.tabs.size(), 1u);
}

TEST(DocumentView, InteractiveAndModalFlags) {
  App app;
  EXPECT_TRUE(interactive(app));
  EXPECT_FALSE(modal(app));
  app.password_prompt = PasswordPrompt{};
  EXPECT_FALSE(interactive(app));
  EXPECT_FALSE(modal(app));  // the prompt alone covers nothing for the page drawing
  app.password_prompt.reset();
  app.view_host.updates_open = true;
  EXPECT_FALSE(interactive(app));
  EXPECT_TRUE(modal(app));
}

}  // namespace
}  // namespace quill::ui::view

namespace quill::ui::view {
namespace {

TEST(DocumentView, SecondaryClickOpensThePageContextMenu) {
  App app;
  DocTab& tab = add_document(app, std::vector<render::PageGeometry>(2, page(595, 842)));
  tab.view.link_menu_request = 1;
  Frames frames(1000, 800);
  frames.pointer(500, 400);
  frames.frame(app);
  frames.frame(app);
  ImGuiIO& io = ImGui::GetIO();
  io.MouseDown[1] = true;
  frames.frame(app);
  EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0);
  io.MouseDown[1] = false;
  frames.frame(app);
  EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 1);
  EXPECT_FALSE(tab.view.link_menu_request);
  // A primary click elsewhere closes it.
  frames.pointer(10, 10, true);
  frames.frame(app);
  frames.pointer(10, 10, false);
  frames.frame(app);
  EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0);
}

TEST(DocumentView, WheelTurnsPagesWhenOnePageFits) {
  App app;
  DocTab& tab = add_document(app, std::vector<render::PageGeometry>(5, page(595, 842)));
  tab.continuous = false;
  tab.zoom_kind = TabZoomKind::FitPage;
  Frames frames(1000, 800);
  frames.pointer(500, 400);
  frames.frame(app);
  frames.frame(app);
  ImGuiIO& io = ImGui::GetIO();
  for (int i = 0; i < 3; ++i) {
    io.MouseWheel = -1;
    frames.frame(app);
    io.MouseWheel = 0;
    frames.frame(app);
  }
  EXPECT_EQ(tab.current_page, 3u);
  EXPECT_EQ(tab.view.last_offset.y, 0);  // turned, not scrolled
  io.MouseWheel = 1;
  frames.frame(app);
  io.MouseWheel = 0;
  frames.frame(app);
  EXPECT_EQ(tab.current_page, 2u);
}

}  // namespace
}  // namespace quill::ui::view
