#include "render/pdf_handle.hpp"
#include "service/job_hooks.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include <fmt/format.h>

#include "raster_compare.hpp"
#include "render/limits.hpp"
#include "test_pdf.hpp"

using namespace quill;

namespace {

render::RenderRequest whole(std::uint64_t page, float scale = 1.0f) {
  render::RenderRequest r;
  r.page = page;
  r.scale = scale;
  return r;
}

// A 200 x 100 page with a black square (10..40, 10..40 in user space, so its
// top-left pixel is (10, 60)).
std::string square_page() {
  return test::build_pdf({{200, 100, "0 g 10 10 30 30 re f"}});
}

TEST(PdfHandle, RastersAPageInItsOwnColoursOnWhite) {
  render::PdfHandle handle(test::shared(square_page()), {});
  ASSERT_TRUE(handle.is_parsed());
  EXPECT_EQ(handle.page_count(), 1u);
  auto r = handle.render_page(whole(0));
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.width, 200u);
  EXPECT_EQ(r.height, 100u);
  EXPECT_EQ(r.pixels.size(), 200u * 100u);
  EXPECT_EQ(test::pixel_at(r, 25, 75), (test::Rgba{0, 0, 0, 255}));       // inside the square
  EXPECT_EQ(test::pixel_at(r, 150, 20), (test::Rgba{255, 255, 255, 255}));  // blank
  EXPECT_FALSE(r.page_text);
  EXPECT_TRUE(r.warnings.empty());

  auto twice = handle.render_page(whole(0, 2));
  EXPECT_EQ(twice.width, 400u);
  EXPECT_EQ(twice.height, 200u);
  EXPECT_EQ(test::pixel_at(twice, 50, 150), (test::Rgba{0, 0, 0, 255}));
}

TEST(PdfHandle, CountsJobsPerKind) {
  render::PdfHandle handle(test::shared(square_page()), {});
  EXPECT_EQ(handle.counters().parse_count, 1u);
  render::RenderRequest tile = whole(0);
  tile.region = render::Tile{0, 0, 64, 32};
  auto t = handle.render_page(tile);
  ASSERT_FALSE(t.error);
  EXPECT_EQ(t.width, 64u);
  EXPECT_EQ(t.height, 32u);
  const auto& c = handle.counters();
  EXPECT_EQ(c.jobs, 1u);
  EXPECT_EQ(c.tile_jobs, 1u);
  EXPECT_EQ(c.raster_jobs, 1u);
  EXPECT_EQ(c.raster_pages, 1u);
  EXPECT_EQ(c.text_jobs, 0u);

  auto text = handle.render_page(render::text_request(0));
  ASSERT_FALSE(text.error) << *text.error;
  EXPECT_TRUE(text.pixels.empty());
  EXPECT_EQ(text.width, 0u);
  EXPECT_EQ(text.height, 0u);
  EXPECT_TRUE(text.page_text);
  EXPECT_EQ(c.text_jobs, 1u);
  EXPECT_EQ(c.jobs, 2u);
  EXPECT_TRUE(handle.extract_text(0));
  EXPECT_EQ(c.text_jobs, 2u);
}

TEST(PdfHandle, TilesAreRegionsOfTheScaledPage) {
  render::PdfHandle handle(test::shared(square_page()), {});
  render::RenderRequest tile = whole(0, 2);
  tile.region = render::Tile{20, 120, 10, 10};  // inside the square at scale 2
  auto inside = handle.render_page(tile);
  ASSERT_FALSE(inside.error);
  EXPECT_EQ(test::pixel_at(inside, 5, 5), (test::Rgba{0, 0, 0, 255}));
  tile.region = render::Tile{5000, 5000, 0, 5000};  // off the page, odd sizes
  auto off = handle.render_page(tile);
  ASSERT_FALSE(off.error);
  EXPECT_EQ(off.width, 1u);
  EXPECT_EQ(off.height, 4096u);
  EXPECT_EQ(test::pixel_at(off, 0, 0), (test::Rgba{255, 255, 255, 255}));
}

TEST(PdfHandle, PagePastTheEndDoesNotExist) {
  std::vector<test::TestPage> pages(10);
  render::PdfHandle handle(test::shared(test::build_pdf(pages)), {});
  ASSERT_EQ(handle.page_count(), 10u);
  auto raster = handle.render_page(whole(10));
  ASSERT_TRUE(raster.error);
  EXPECT_EQ(*raster.error, "page 11 does not exist");
  EXPECT_TRUE(raster.pixels.empty());
  auto text = handle.render_page(render::text_request(10));
  ASSERT_TRUE(text.error);
  EXPECT_EQ(*text.error, "page 11 does not exist");
  EXPECT_FALSE(text.page_text);
  EXPECT_EQ(handle.extract_text(10).error(), "the page could not be read");
}

TEST(PdfHandle, PageSizesFollowBoxesRotationAndLimits) {
  std::vector<test::TestPage> pages = {
      {612, 792, "", "/CropBox [1000 1000 1200 1200]"},  // crop box outside the media box
      {612, 792, "", "/Rotate 90"},
      {612, 792, "", "/Rotate -90"},
      {612, 792, "", "/CropBox [100 100 300 400] /UserUnit 2"},
      {14400, 14400, ""},
  };
  render::PdfHandle handle(test::shared(test::build_pdf(pages)), {});
  struct Case {
    std::uint64_t page;
    float scale;
    std::uint32_t w, h;
  };
  const Case cases[] = {
      {0, 1, 596, 842}, {1, 1, 792, 612}, {2, 1, 792, 612}, {3, 1, 400, 600}, {4, 2, 8000, 8000}, {4, 0, 8000, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("page {} scale {}", c.page, c.scale));
    auto r = handle.render_page(whole(c.page, c.scale));
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(r.width, c.w);
    EXPECT_EQ(r.height, c.h);
  }
}

TEST(PdfHandle, StrictScaleRefusesInsteadOfLowering) {
  render::HandleOptions options;
  options.strict_scale = true;
  render::PdfHandle handle(test::shared(test::build_pdf({{14400, 14400, ""}})), options);
  auto r = handle.render_page(whole(0, 0));
  ASSERT_TRUE(r.error);
  EXPECT_EQ(*r.error, "requested page 1 raster scale 0 exceeds renderer limits (maximum scale 0.5555555)");
  EXPECT_EQ(handle.counters().parse_count, 1u);  // not a crash: no re-parse
}

TEST(PdfHandle, ReadingColoursRecolourTheRaster) {
  // Black text and a black rule on white.
  const std::string pdf =
      test::build_pdf({{200, 100, "0 g 0 0 200 100 re f 1 g 0 50 200 50 re f 0 g 10 10 30 30 re f " +
                                      test::page_text(100, 20, "HHHH", 40)}});
  render::HandleOptions options;
  options.reading_colors.params = *render::parse_reading_mode("white-on-black");
  render::PdfHandle handle(test::shared(pdf), options);
  auto r = handle.render_page(whole(0));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(test::pixel_at(r, 150, 10), (test::Rgba{0, 0, 0, 255}));        // white fill -> background
  EXPECT_EQ(test::pixel_at(r, 25, 75), (test::Rgba{255, 255, 255, 255}));   // black square -> text colour

  // Bit 60 of the tag: the page's own colours.
  render::RenderRequest plain = whole(0);
  plain.tag = std::uint64_t{1} << render::reading_colours_off_bit;
  auto p = handle.render_page(plain);
  ASSERT_FALSE(p.error);
  EXPECT_EQ(test::pixel_at(p, 150, 10), (test::Rgba{255, 255, 255, 255}));
  EXPECT_EQ(test::pixel_at(p, 25, 75), (test::Rgba{0, 0, 0, 255}));

  // A blank area of the page shows the background colour.
  render::PdfHandle blank(test::shared(test::build_pdf({{100, 100, ""}})), options);
  auto b = blank.render_page(whole(0));
  EXPECT_EQ(test::pixel_at(b, 50, 50), (test::Rgba{0, 0, 0, 255}));
}

TEST(PdfHandle, ReadingColoursOnlyBlackAndLineArt) {
  // A red square and a black square on white.
  const std::string pdf = test::build_pdf({{100, 50, "1 0 0 rg 0 0 50 50 re f 0 g 50 0 50 50 re f"}});
  struct Case {
    const char* what;
    bool only_black, line_art;
    test::Rgba red_square, black_square;
  };
  const Case cases[] = {
      {"line art off: paths keep their colours", false, false, {255, 0, 0, 255}, {0, 0, 0, 255}},
      {"only black: red kept, black recoloured", true, true, {255, 0, 0, 255}, {0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    render::HandleOptions options;
    options.reading_colors.params = *render::parse_reading_mode("green-on-black", {}, {}, c.only_black, c.line_art);
    render::PdfHandle handle(test::shared(pdf), options);
    auto r = handle.render_page(whole(0));
    ASSERT_FALSE(r.error);
    EXPECT_EQ(test::pixel_at(r, 25, 25), c.red_square);
    EXPECT_EQ(test::pixel_at(r, 75, 25), c.black_square);
  }
}

TEST(PdfHandle, TransparentBackground) {
  render::HandleOptions options;
  options.transparent_background = true;
  render::PdfHandle handle(test::shared(square_page()), options);
  auto r = handle.render_page(whole(0));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(test::pixel_at(r, 150, 20), (test::Rgba{0, 0, 0, 0}));
  EXPECT_EQ(test::pixel_at(r, 25, 75), (test::Rgba{0, 0, 0, 255}));
}

TEST(PdfHandle, UnreadableBytesFailEveryJob) {
  render::PdfHandle handle(test::shared("this is not a PDF file at all"), {});
  EXPECT_FALSE(handle.is_parsed());
  for (const auto& request : {whole(0), render::text_request(0), whole(5)}) {
    auto r = handle.render_page(request);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(*r.error, "the document could not be parsed");
    EXPECT_TRUE(r.warnings.empty());
  }
  EXPECT_EQ(handle.extract_text(0).error(), "the document could not be parsed");
  EXPECT_EQ(handle.counters().jobs, 0u);
  EXPECT_EQ(handle.counters().raster_jobs, 0u);
  EXPECT_EQ(handle.counters().parse_count, 1u);
}

TEST(PdfHandle, ContentGivenUpIsReportedOncePerJob) {
  std::string content = "0 g 0 0 10 10 re f ";
  for (int i = 0; i < 150; ++i) content += ") ] >> } ";
  render::PdfHandle handle(test::shared(test::build_pdf({{100, 100, content}})), {});
  for (int i = 0; i < 2; ++i) {
    auto r = handle.render_page(whole(0));
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(r.warnings, (std::vector<render::InterpreterWarning>{render::InterpreterWarning::ContentIncomplete}));
  }
}

// Raster jobs of page 2 crash inside the page job.
void crash_page_two(const render::RenderRequest& request, const render::Flag*, const render::Flag*) {
  if (request.page == 1 && !request.text) throw std::runtime_error("boom");
}

TEST(PdfHandle, ACrashedJobLeavesAFreshParseForTheNext) {
  render::set_page_job_hook(&crash_page_two);
  render::PdfHandle handle(test::shared(test::build_pdf({{100, 100, "0 g 0 0 10 10 re f"}, {100, 100, ""}})), {});
  auto r = handle.render_page(whole(1));
  render::set_page_job_hook(nullptr);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(*r.error, "renderer crashed on page 2: boom");
  EXPECT_EQ(handle.counters().parse_count, 2u);
  auto next = handle.render_page(whole(0));
  EXPECT_FALSE(next.error);
}

TEST(PdfHandle, ElapsedMillis) {
  EXPECT_EQ(render::elapsed_millis(std::chrono::nanoseconds(-5)), 0u);
  EXPECT_EQ(render::elapsed_millis(std::chrono::milliseconds(2500)), 2500u);
  EXPECT_EQ(render::elapsed_millis(std::chrono::nanoseconds(1'999'999)), 1u);
  // Whole seconds x 1000 wrap in 32 bits.
  EXPECT_EQ(render::elapsed_millis(std::chrono::seconds(4'294'968)), static_cast<std::uint32_t>(4'294'968'000ull));
}

}  // namespace
