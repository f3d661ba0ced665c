// Pages drawn and read with the user's choice of visible layers.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "raster_compare.hpp"
#include "render/pdf_handle.hpp"
#include "render/render_service.hpp"
#include "test_pdf.hpp"

using namespace quill;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t left_layer = 4;   // a red square and the word "Left"
constexpr std::uint32_t right_layer = 5;  // a blue square and the word "Right"

// A 200 x 100 page with two layers; `defaults` is the default configuration's
// dictionary (/D).
std::string two_layer_pdf(const std::string& defaults = "<< /Order [4 0 R 5 0 R] >>") {
  const std::string content =
      "/OC /L1 BDC 1 0 0 rg 10 10 60 60 re f BT /F1 12 Tf 10 80 Td (Left) Tj ET EMC\n"
      "/OC /L2 BDC 0 0 1 rg 120 10 60 60 re f BT /F1 12 Tf 120 80 Td (Right) Tj ET EMC";
  return test::assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R] /D " + defaults + " >> >>",
      "<< /Type /Pages /Kids [7 0 R] /Count 1 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /OCG /Name (Left) >>",
      "<< /Type /OCG /Name (Right) >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 6 0 R "
      "/Resources << /Font << /F1 3 0 R >> /Properties << /L1 4 0 R /L2 5 0 R >> >> >>",
  });
}

render::HandleOptions with_layers(std::vector<render::LayerVisibility> layers) {
  render::HandleOptions options;
  options.layers = std::make_shared<const std::vector<render::LayerVisibility>>(std::move(layers));
  return options;
}

render::RenderRequest whole_page() {
  render::RenderRequest r;
  r.page = 0;
  r.scale = 1.0f;
  return r;
}

// Pixels (x, y from the top) inside each square.
constexpr std::uint32_t red_x = 40, blue_x = 150, square_y = 60;
const test::Rgba white{255, 255, 255, 255};
const test::Rgba red{255, 0, 0, 255};
const test::Rgba blue{0, 0, 255, 255};

std::string text_of(const render::PageText& text) { return text.text_between(0, text.words.size()); }

TEST(LayerChoice, HiddenLayerLeavesRasterAndTextLikeTheSameChoiceWrittenIntoTheFile) {
  render::PdfHandle shown(test::shared(two_layer_pdf()), {});
  auto all = shown.render_page(whole_page());
  ASSERT_FALSE(all.error) << *all.error;
  EXPECT_EQ(test::pixel_at(all, red_x, square_y), red);
  EXPECT_EQ(test::pixel_at(all, blue_x, square_y), blue);

  render::PdfHandle chosen(test::shared(two_layer_pdf()), with_layers({{left_layer, 0, true}, {right_layer, 0, false}}));
  auto raster = chosen.render_page(whole_page());
  ASSERT_FALSE(raster.error) << *raster.error;
  EXPECT_EQ(test::pixel_at(raster, red_x, square_y), red);
  EXPECT_EQ(test::pixel_at(raster, blue_x, square_y), white);

  auto text = chosen.extract_text(0);
  ASSERT_TRUE(text) << text.error();
  EXPECT_NE(text_of(*text).find("Left"), std::string::npos);
  EXPECT_EQ(text_of(*text).find("Right"), std::string::npos);
  auto document_text = chosen.extract_document_text({}, 2);
  ASSERT_EQ(document_text.size(), 1u);
  ASSERT_TRUE(document_text[0]);
  EXPECT_EQ(text_of(*document_text[0]).find("Right"), std::string::npos);

  if (!test::have_program("mutool")) GTEST_SKIP() << "mutool is not installed";
  test::TempDir dir;
  const auto copy = dir.path() / "off.pdf";
  test::write_file(copy, two_layer_pdf("<< /Order [4 0 R 5 0 R] /OFF [5 0 R] >>"));
  auto theirs = test::mutool_raster(copy, 1, 72, dir.path());
  ASSERT_TRUE(theirs);
  const test::RasterDifference d = test::compare_raster(raster, *theirs, 2);
  EXPECT_TRUE(d.same_size_within_one);
  EXPECT_EQ(d.differing_fraction, 0.0);
}

TEST(LayerChoice, ChoiceOverridesTheDefaultConfigurationBothWays) {
  // The file hides the left layer and shows the right one; the user turns
  // that round.
  const std::string file = two_layer_pdf("<< /BaseState /ON /OFF [4 0 R] >>");
  render::PdfHandle own(test::shared(file), {});
  auto before = own.render_page(whole_page());
  ASSERT_FALSE(before.error);
  EXPECT_EQ(test::pixel_at(before, red_x, square_y), white);
  EXPECT_EQ(test::pixel_at(before, blue_x, square_y), blue);

  render::PdfHandle swapped(test::shared(file), with_layers({{left_layer, 0, true}, {right_layer, 0, false}}));
  auto after = swapped.render_page(whole_page());
  ASSERT_FALSE(after.error);
  EXPECT_EQ(test::pixel_at(after, red_x, square_y), red);
  EXPECT_EQ(test::pixel_at(after, blue_x, square_y), white);
}

TEST(LayerChoice, EntriesForOtherObjectsOrGenerationsChangeNothing) {
  render::PdfHandle handle(test::shared(two_layer_pdf()),
                           with_layers({{right_layer, 1, false}, {99, 0, false}, {left_layer + 1000, 0, false}}));
  auto r = handle.render_page(whole_page());
  ASSERT_FALSE(r.error);
  EXPECT_EQ(test::pixel_at(r, red_x, square_y), red);
  EXPECT_EQ(test::pixel_at(r, blue_x, square_y), blue);
}

TEST(LayerChoice, ADocumentWithoutUsableLayersStillDraws) {
  // No optional content at all, and an /OCGs entry that is no array.
  const std::string plain = test::build_pdf({{200, 100, "0 g 10 10 30 30 re f"}});
  const std::string broken = test::assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs 5 /D 7 >> >>",
      "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
      "<< /Length 19 >>\nstream\n0 g 10 10 30 30 re f\nendstream",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 3 0 R >>",
  });
  for (const std::string& file : {plain, broken}) {
    render::PdfHandle handle(test::shared(file), with_layers({{4, 0, false}, {3, 0, false}}));
    ASSERT_TRUE(handle.is_parsed());
    auto r = handle.render_page(whole_page());
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(test::pixel_at(r, 25, 75), (test::Rgba{0, 0, 0, 255}));
  }
}

// Every worker of a service draws with the choice, and a service built with
// another choice draws afresh.
TEST(LayerChoice, EveryWorkerOfAServiceDrawsWithItsChoice) {
  const auto bytes = test::shared(two_layer_pdf());
  auto serve = [&](bool right_visible) {
    render::RenderService service(bytes, 3, with_layers({{right_layer, 0, right_visible}}), false);
    std::vector<render::RenderRequest> jobs;
    // Different scales are different jobs, so the workers share them out.
    for (int i = 0; i < 12; ++i) {
      render::RenderRequest r = whole_page();
      r.scale = 1.0f + 0.25f * static_cast<float>(i);
      jobs.push_back(r);
    }
    render::RenderRequest text = render::text_request(0);
    jobs.push_back(text);
    service.request(jobs);
    std::vector<render::RenderResult> results;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (results.size() < jobs.size() && std::chrono::steady_clock::now() < end) {
      if (auto r = service.poll()) results.push_back(std::move(*r));
      else std::this_thread::sleep_for(1ms);
    }
    return results;
  };
  for (bool right_visible : {false, true}) {
    SCOPED_TRACE(right_visible);
    const auto results = serve(right_visible);
    ASSERT_EQ(results.size(), 13u);
    for (const render::RenderResult& r : results) {
      ASSERT_FALSE(r.error) << *r.error;
      if (r.page_text) {
        EXPECT_EQ(text_of(*r.page_text).find("Right") != std::string::npos, right_visible);
        continue;
      }
      const float s = r.request.scale;
      const auto at = [&](std::uint32_t x, std::uint32_t y) {
        return test::pixel_at(r, static_cast<std::uint32_t>(x * s), static_cast<std::uint32_t>(y * s));
      };
      EXPECT_EQ(at(red_x, square_y), red);
      EXPECT_EQ(at(blue_x, square_y), right_visible ? blue : white);
    }
  }
}

}  // namespace
