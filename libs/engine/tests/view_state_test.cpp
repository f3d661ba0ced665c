#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/layer_visibility.hpp"
#include "engine/render_view.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using test::assemble_pdf;
using test::open_into;

// One page and three layers; layers 4 and 5 form a radio group.
std::string layered_pdf() {
  const std::string content = "/OC /L1 BDC 0 0 1 rg 50 50 100 100 re f EMC /OC /L2 BDC 1 0 0 rg 300 300 100 100 re f EMC";
  return assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R 6 0 R] /D << /Order [4 0 R 5 0 R 6 0 R] "
      "/RBGroups [[4 0 R 5 0 R]] /OFF [5 0 R] >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R "
      "/Resources << /Properties << /L1 4 0 R /L2 5 0 R >> >> >>",
      "<< /Type /OCG /Name (One) >>",
      "<< /Type /OCG /Name (Two) >>",
      "<< /Type /OCG /Name (Three) >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  });
}

std::vector<bool> flags(const OpenDocument& record) {
  std::vector<bool> out;
  for (const auto& layer : record.inspection.layers) out.push_back(layer.visible);
  return out;
}

std::vector<bool> state_flags(const OpenDocument& record) {
  std::vector<bool> out;
  for (const auto& layer : *record.render_options.layers) out.push_back(layer.visible);
  return out;
}

TEST(LayerVisibility, SetOneLayer) {
  Session session;
  auto id = open_into(session, layered_pdf());
  ASSERT_TRUE(id);
  OpenDocument& record = *session.find(*id);
  ASSERT_EQ(flags(record), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(state_flags(record), flags(record));
  const auto counter = record.edit_counter;

  const render::RenderService* before = record.render_service.get();
  EXPECT_TRUE(session.set_layer_visible(*id, 0, false));
  EXPECT_NE(record.render_service.get(), before);
  EXPECT_FALSE(session.set_layer_visible(*id, 0, false));
  EXPECT_FALSE(session.set_layer_visible(*id, 3, true));
  EXPECT_FALSE(session.set_layer_visible(*id + 1, 0, true));
  EXPECT_EQ(flags(record), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(state_flags(record), flags(record));
  EXPECT_EQ(record.render_options.layers->at(0).number, 4u);
  EXPECT_EQ(record.edit_counter, counter);
}

// The RGB of one pixel of page 1 drawn at half size by the record's service.
std::uint32_t service_pixel(OpenDocument& record, std::uint32_t x, std::uint32_t y) {
  render::RenderRequest request;
  request.page = 0;
  request.scale = 0.5f;
  record.render_service->request({request});
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (auto r = record.render_service->poll()) {
      if (r->error || r->pixels.empty()) return 0xFFFFFFFFu;
      return r->pixels.at(std::size_t{y} * r->width + x) & 0xFFFFFFu;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0xFFFFFFFFu;
}

TEST(LayerVisibility, TheServiceDrawsTheChosenLayers) {
  Session session;
  auto id = open_into(session, layered_pdf());
  ASSERT_TRUE(id);
  OpenDocument& record = *session.find(*id);
  // Pixels inside the first layer's blue square and the second layer's red one.
  const auto blue_square = [&] { return service_pixel(record, 50, 346); };
  const auto red_square = [&] { return service_pixel(record, 175, 221); };
  constexpr std::uint32_t white = 0xFFFFFF, blue = 0xFF0000, red = 0x0000FF;
  EXPECT_EQ(blue_square(), blue);
  EXPECT_EQ(red_square(), white);  // off in the file's default configuration

  ASSERT_TRUE(session.set_layer_visible(*id, 0, false));
  ASSERT_TRUE(session.set_layer_visible(*id, 1, true));
  EXPECT_EQ(blue_square(), white);
  EXPECT_EQ(red_square(), red);
}

TEST(LayerVisibility, SetLayerStateActions) {
  using C = LayerStateChange;
  struct Case {
    std::vector<C> changes;
    bool preserve;
    bool changed;
    std::vector<bool> after;
  };
  const Case cases[] = {
      // Two toggles cancel out: no rebuild.
      {{{C::Toggle, 4, 0}, {C::Toggle, 4, 0}}, true, false, {true, false, true}},
      // Turning on a radio member hides the others only with preserve set.
      {{{C::On, 5, 0}}, true, true, {false, true, true}},
      {{{C::On, 5, 0}}, false, true, {true, true, true}},
      {{{C::Toggle, 5, 0}}, true, true, {false, true, true}},
      // Toggling a visible member off leaves the group alone.
      {{{C::Toggle, 4, 0}}, true, true, {false, false, true}},
      // Another generation is not the layer.
      {{{C::Off, 6, 1}}, true, false, {true, false, true}},
      {{{C::Off, 6, 0}, {C::On, 99, 0}}, true, true, {true, false, false}},
  };
  for (const Case& c : cases) {
    Session session;
    auto id = open_into(session, layered_pdf());
    ASSERT_TRUE(id);
    OpenDocument& record = *session.find(*id);
    const render::RenderService* before = record.render_service.get();
    EXPECT_EQ(session.apply_layer_state_action(*id, c.changes, c.preserve), c.changed);
    EXPECT_EQ(flags(record), c.after);
    EXPECT_EQ(state_flags(record), c.after);
    EXPECT_EQ(record.render_service.get() != before, c.changed);
  }
}

TEST(RenderView, ReadingColoursAndHideCommentsRebuildOnChangeOnly) {
  Session session;
  auto id = open_into(session, test::three_page_pdf());
  ASSERT_TRUE(id);
  OpenDocument& record = *session.find(*id);
  const auto counter = record.edit_counter;
  EXPECT_FALSE(ensure_render_service(session, *id, std::nullopt));
  render::ReadingParams dark{{255, 255, 255}, {0, 0, 0}, false, true};
  EXPECT_TRUE(ensure_render_service(session, *id, dark));
  EXPECT_EQ(record.edit_counter, counter + 1);
  EXPECT_FALSE(ensure_render_service(session, *id, dark));
  EXPECT_EQ(record.edit_counter, counter + 1);
  EXPECT_TRUE(record.render_service);
  EXPECT_TRUE(ensure_render_service(session, *id, std::nullopt));
  EXPECT_EQ(record.edit_counter, counter + 2);
  EXPECT_FALSE(ensure_render_service(session, 77, dark));

  EXPECT_FALSE(session.set_hide_comments(*id, false));
  EXPECT_TRUE(session.set_hide_comments(*id, true));
  EXPECT_FALSE(session.set_hide_comments(*id, true));
  EXPECT_EQ(record.edit_counter, counter + 3);
  EXPECT_FALSE(session.set_hide_comments(77, true));
}

TEST(RenderView, WorkerCountRule) {
  struct Case {
    unsigned processors;
    std::size_t workers;
  };
  for (const Case& c : {Case{0, 3}, Case{1, 1}, Case{2, 1}, Case{4, 3}, Case{8, 7}, Case{64, 7}})
    EXPECT_EQ(render_worker_count(c.processors), c.workers) << c.processors;
}

TEST(FontRefresh, OnlyAStaleListIsInspectedAgain) {
  Session session;
  auto id = open_into(session, test::three_page_pdf());
  ASSERT_TRUE(id);
  OpenDocument& record = *session.find(*id);
  ASSERT_FALSE(record.inspection.fonts.empty());
  record.inspection.fonts.clear();
  session.refresh_fonts(*id);  // not stale: nothing happens
  EXPECT_TRUE(record.inspection.fonts.empty());
  record.fonts_stale = true;
  session.refresh_fonts(*id);
  EXPECT_FALSE(record.inspection.fonts.empty());
  EXPECT_FALSE(record.fonts_stale);

  // A failing inspection keeps the old list and clears the flag.
  record.fonts_stale = true;
  const auto bytes = record.file_bytes;
  record.file_bytes = test::buffer_of("not a pdf");
  session.refresh_fonts(*id);
  EXPECT_FALSE(record.inspection.fonts.empty());
  EXPECT_FALSE(record.fonts_stale);
  record.file_bytes = bytes;
}

}  // namespace
}  // namespace quill::engine
