#include "render/raster_plan.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render/limits.hpp"

using namespace quill;

namespace {

render::RenderRequest whole(std::uint64_t page, float scale) {
  render::RenderRequest r;
  r.page = page;
  r.scale = scale;
  return r;
}

render::RenderRequest tile(float scale, std::uint32_t w, std::uint32_t h) {
  render::RenderRequest r;
  r.scale = scale;
  r.region = render::Tile{10, 20, w, h};
  return r;
}

TEST(DisplayedPageSize, Cases) {
  struct Case {
    const char* what;
    render::PageBoxes boxes;
    float width, height;
  };
  using Box = std::array<double, 4>;
  const Case cases[] = {
      {"letter", {Box{0, 0, 612, 792}, std::nullopt, 1, 0}, 612, 792},
      {"rotated 90", {Box{0, 0, 612, 792}, std::nullopt, 1, 1}, 792, 612},
      {"rotated 270", {Box{0, 0, 612, 792}, std::nullopt, 1, 3}, 792, 612},
      {"rotated 180", {Box{0, 0, 612, 792}, std::nullopt, 1, 2}, 612, 792},
      {"crop inside", {Box{0, 0, 612, 792}, Box{100, 100, 300, 400}, 1, 0}, 200, 300},
      {"crop overlapping", {Box{0, 0, 612, 792}, Box{500, -10, 700, 100}, 1, 0}, 112, 100},
      {"crop outside", {Box{0, 0, 612, 792}, Box{1000, 1000, 1200, 1200}, 1, 0}, 595.2756f, 841.8898f},
      {"crop outside, rotated", {Box{0, 0, 612, 792}, Box{1000, 1000, 1200, 1200}, 1, 1}, 841.8898f, 595.2756f},
      {"reversed corners", {Box{612, 792, 0, 0}, std::nullopt, 1, 0}, 612, 792},
      {"user unit", {Box{0, 0, 100, 50}, std::nullopt, 2.5f, 0}, 250, 125},
      {"sliver raised to one unit", {Box{0, 0, 100, 0.001}, std::nullopt, 2, 0}, 200, 1},
      {"A4 when thinner than 2^-12", {Box{0, 0, 100, 0.0002}, std::nullopt, 1, 0}, 595.2756f, 841.8898f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto size = render::displayed_page_size(c.boxes);
    EXPECT_FLOAT_EQ(size.width, c.width);
    EXPECT_FLOAT_EQ(size.height, c.height);
  }
}

TEST(DisplayedPageSize, UserUnitReciprocal) {
  for (float uu : {1.0f, 3.0f, 0.1f, 7.7f, 1e-3f, 75000.0f}) {
    const float r = render::user_unit_reciprocal(uu);
    EXPECT_GE(r * uu, 1.0f) << uu;
    EXPECT_LT(std::nextafter(r, 0.0f) * uu, 1.0f) << uu;
  }
}

TEST(RasterPlan, WholePageLimits) {
  struct Case {
    const char* what;
    float w, h, scale;
    bool strict;
    std::uint32_t px_w, px_h;
  };
  const Case cases[] = {
      {"scale 1", 612, 792, 1, false, 612, 792},
      {"scale 2", 612, 792, 2, false, 1224, 1584},
      {"fraction rounds up", 100.3f, 50, 1, false, 101, 50},
      {"slack keeps a whole side", 100.005f, 50, 1, false, 100, 50},
      {"area limit", 14400, 14400, 2, false, 8000, 8000},
      {"side limit", 100000, 10, 1, false, 8192, 1},
      {"scale 0 takes the largest", 14400, 14400, 0, false, 8000, 8000},
      {"negative takes the largest", 612, 792, -3, false, 6331, 8192},
      {"NaN takes the largest", 612, 792, NAN, false, 6331, 8192},
      {"infinity takes the largest", 612, 792, INFINITY, false, 6331, 8192},
      {"tiny page", 0.5f, 0.5f, 1, false, 1, 1},
      {"strict within limits", 612, 792, 3, true, 1836, 2376},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto plan = render::plan_raster(whole(0, c.scale), {c.w, c.h}, c.strict);
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(plan->width, c.px_w);
    EXPECT_EQ(plan->height, c.px_h);
    EXPECT_LE(std::uint64_t{plan->width} * plan->height, render::max_raster_pixels);
  }
}

TEST(RasterPlan, LoweredScaleThatRoundsPastThePixelLimitIsLoweredFurther) {
  // At the area limit (about 7.9603) this page rounds up to 7961 x 8040 pixels,
  // past 64,000,000; the page is drawn a hair smaller instead.
  auto plan = render::plan_raster(whole(0, 10), {1000, 1010}, false);
  ASSERT_TRUE(plan) << plan.error();
  EXPECT_LE(std::uint64_t{plan->width} * plan->height, render::max_raster_pixels);
  EXPECT_GE(plan->width, 7950u);
  EXPECT_LT(plan->scale, 7.9603f);
}

TEST(RasterPlan, Errors) {
  struct Case {
    const char* what;
    render::RenderRequest request;
    float w, h;
    bool strict;
    const char* error;
  };
  const Case cases[] = {
      {"scale 0 strict", whole(0, 0), 14400, 14400, true,
       "requested page 1 raster scale 0 exceeds renderer limits (maximum scale 0.5555555)"},
      {"above the limit strict", whole(4, 3), 14400, 14400, true,
       "requested page 5 raster scale 3 exceeds renderer limits (maximum scale 0.5555555)"},
      {"NaN strict", whole(0, NAN), 14400, 14400, true,
       "requested page 1 raster scale NaN exceeds renderer limits (maximum scale 0.5555555)"},
      {"empty box", whole(2, 1), 0.25f, 300, false, "page 3 has an empty or invalid page box (0.25\u00d7300 pt)"},
      {"NaN box", whole(0, 1), NAN, 300, false, "page 1 has an empty or invalid page box (NaN\u00d7300 pt)"},
      {"infinite box", whole(0, 1), 100, INFINITY, false, "page 1 has an empty or invalid page box (100\u00d7inf pt)"},
      {"rounding past the limit when not lowered", whole(0, 7.96029f), 1000, 1010, false,
       "page 1 raster size 7961x8040 exceeds renderer pixel limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto plan = render::plan_raster(c.request, {c.w, c.h}, c.strict);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error(), c.error);
  }
}

TEST(RasterPlan, Tiles) {
  struct Case {
    const char* what;
    render::RenderRequest request;
    float scale;
    std::uint32_t w, h;
  };
  const Case cases[] = {
      {"plain", tile(2, 256, 128), 2, 256, 128},
      {"zero width counts as one", tile(1, 0, 10), 1, 1, 10},
      {"wide tile clamped", tile(1, 5000, 4097), 1, 4096, 4096},
      {"scale clamped up", tile(0.001f, 10, 10), 0.01f, 10, 10},
      {"scale clamped down", tile(1000, 10, 10), 400, 10, 10},
      {"NaN scale", tile(NAN, 10, 10), 0.01f, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto plan = render::plan_raster(c.request, {612, 792}, true);
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_FLOAT_EQ(plan->scale, c.scale);
    EXPECT_EQ(plan->width, c.w);
    EXPECT_EQ(plan->height, c.h);
    EXPECT_EQ(plan->x, 10u);
    EXPECT_EQ(plan->y, 20u);
  }
}

}  // namespace
