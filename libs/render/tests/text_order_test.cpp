#include "render/text_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace quill;

namespace {

TEST(TextOrder, FloatsOrderByTheTotalOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Ascending: -NaN, -inf, -1, -0.0, +0.0, 1, inf, +NaN.
  const std::vector<float> expected = {-nan, -inf, -1.0f, -0.0f, 0.0f, 1.0f, inf, nan};
  std::vector<float> shuffled = {1.0f, nan, 0.0f, -inf, -0.0f, inf, -nan, -1.0f};
  std::sort(shuffled.begin(), shuffled.end(), [](float a, float b) { return render::total_less(a, b); });
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::signbit(shuffled[i]), std::signbit(expected[i])) << i;
    EXPECT_EQ(std::isnan(shuffled[i]), std::isnan(expected[i])) << i;
    if (!std::isnan(expected[i])) EXPECT_EQ(shuffled[i], expected[i]) << i;
  }
  EXPECT_TRUE(render::total_less(-0.0f, 0.0f));
  EXPECT_TRUE(render::total_less(1e300, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(render::total_min(3.0f, nan), 3.0f);
  EXPECT_TRUE(std::isnan(render::total_max(3.0f, nan)));
  // Ties keep the first argument.
  EXPECT_TRUE(std::signbit(render::total_min(-0.0f, -0.0f)));
}

TEST(TextOrder, EqualKeysFallBackToTheIndex) {
  struct Item {
    float x0;
    std::size_t index;
  };
  std::vector<Item> items = {{5, 3}, {-0.0f, 2}, {5, 0}, {0.0f, 1}};
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    const auto ka = render::total_order_key(a.x0), kb = render::total_order_key(b.x0);
    return ka != kb ? ka < kb : a.index < b.index;
  });
  EXPECT_EQ(items[0].index, 2u);  // -0.0 before +0.0
  EXPECT_EQ(items[1].index, 1u);
  EXPECT_EQ(items[2].index, 0u);  // equal x0: the smaller index first
  EXPECT_EQ(items[3].index, 3u);
}

}  // namespace
