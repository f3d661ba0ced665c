#include "render/page_geometry.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace quill;

namespace {

TEST(InspectedPageGeometry, SizesFromBoxesUnitAndRotation) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::array<float, 4> media, crop;
    float unit;
    std::uint16_t rotation;
    float width, height;
  };
  const Case cases[] = {
      {"plain letter", {0, 0, 612, 792}, {0, 0, 612, 792}, 1, 0, 612, 792},
      {"crop box outside the media box", {0, 0, 612, 792}, {700, 800, 900, 1000}, 1, 0, 595.2756f, 841.8898f},
      {"A4 times the user unit", {0, 0, 612, 792}, {700, 800, 900, 1000}, 2, 0, 2 * 595.2756f, 2 * 841.8898f},
      {"user unit 2", {0, 0, 300, 400}, {0, 0, 300, 400}, 2, 0, 600, 800},
      {"quarter turn", {0, 0, 612, 792}, {0, 0, 612, 792}, 1, 90, 792, 612},
      {"half a point raised to one", {0, 0, 0.5f, 0.5f}, {0, 0, 0.5f, 0.5f}, 1, 0, 1, 1},
      {"an infinite side", {0, 0, inf, 792}, {0, 0, inf, 792}, 1, 0, 612, 792},
      {"a NaN crop value is ignored", {0, 0, 612, 792}, {nan, 0, 612, 792}, 1, 0, 612, 792},
      {"crop inside media", {0, 0, 612, 792}, {10, 20, 110, 220}, 1, 270, 200, 100},
  };
  for (const Case& c : cases) {
    const auto page = render::inspected_page_geometry(c.media, c.crop, c.unit, c.rotation, 4);
    EXPECT_EQ(page.view_width, c.width) << c.what;
    EXPECT_EQ(page.view_height, c.height) << c.what;
    EXPECT_EQ(page.label, "5");
    EXPECT_EQ(page.rotation, c.rotation);
  }
  const auto cropped = render::inspected_page_geometry({0, 0, 612, 792}, {10, 20, 110, 220}, 1, 0, 0);
  EXPECT_EQ(cropped.box, (std::array<float, 4>{10, 20, 110, 220}));
}

render::PageGeometry letter(std::uint16_t rotation) {
  render::PageGeometry page;
  page.box = {0, 0, 612, 792};
  page.rotation = rotation;
  const bool turned = rotation == 90 || rotation == 270;
  page.view_width = turned ? 792 : 612;
  page.view_height = turned ? 612 : 792;
  return page;
}

using Quad = std::array<std::array<double, 2>, 4>;

TEST(PageCoordinates, QuadPointsOnUnrotatedAndTurnedPages) {
  EXPECT_EQ(letter(0).quad_points({100, 100, 200, 120}), (Quad{{{100, 692}, {200, 692}, {100, 672}, {200, 672}}}));
  // The display's top-left corner is the box's bottom-left on a page turned
  // a quarter clockwise, and its top-right on one turned three quarters.
  EXPECT_EQ(letter(90).quad_points({0, 0, 0, 0})[0], (std::array<double, 2>{0, 0}));
  EXPECT_EQ(letter(270).quad_points({0, 0, 0, 0})[0], (std::array<double, 2>{612, 792}));
  EXPECT_EQ(letter(180).quad_points({0, 0, 0, 0})[0], (std::array<double, 2>{612, 0}));
  // Every quad round-trips through the view fractions.
  for (std::uint16_t rotation : {0, 90, 180, 270}) {
    const auto page = letter(rotation);
    const auto quad = page.quad_points({50, 80, 150, 100});
    const auto back = page.pdf_to_view_fraction(quad[0][0], quad[0][1], 0);
    ASSERT_TRUE(back.first && back.second);
    EXPECT_NEAR(*back.first * page.view_width, 50, 1e-9) << rotation;
    EXPECT_NEAR(*back.second * page.view_height, 80, 1e-9) << rotation;
  }
}

TEST(PageCoordinates, PresenceFollowsTheAxes) {
  const auto turned = letter(90);
  const auto only_y = turned.view_to_pdf(std::nullopt, 100.0);
  EXPECT_TRUE(only_y.first);
  EXPECT_FALSE(only_y.second);
  const auto nan = letter(0).view_to_pdf(std::numeric_limits<double>::quiet_NaN(), 10.0);
  EXPECT_FALSE(nan.first);
  EXPECT_EQ(nan.second, 782.0);

  const auto left = letter(0).pdf_to_view_fraction(-50.0, 396.0, 0);
  EXPECT_EQ(left.first, 0.0);
  EXPECT_EQ(left.second, 0.5);
  const auto no_y = letter(0).pdf_to_view_fraction(306.0, std::numeric_limits<double>::quiet_NaN(), 0);
  EXPECT_EQ(no_y.first, 0.5);
  EXPECT_FALSE(no_y.second);
  // Turned by the extra rotation, the presence flags change places.
  const auto swapped = letter(0).pdf_to_view_fraction(306.0, std::nullopt, 90);
  EXPECT_FALSE(swapped.first);
  EXPECT_EQ(swapped.second, 0.5);
}

TEST(PageCoordinates, ZeroViewSizeDividesByAThousandth) {
  render::PageGeometry page = letter(0);
  page.view_width = 0;
  page.view_height = 0;
  const auto p = page.view_to_pdf(1.0, 1.0);
  ASSERT_TRUE(p.first && p.second);
  EXPECT_TRUE(std::isfinite(*p.first));
  EXPECT_DOUBLE_EQ(*p.first, 612000.0);
}

}  // namespace
