#include "render/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quill;

namespace {

TEST(FloatText, ShortestPlainDecimal) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {1.0f, "1"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {2.5f, "2.5"},
      {0.1f, "0.1"},
      {595.2756f, "595.2756"},
      {14400.0f, "14400"},
      {1e-5f, "0.00001"},
      {1.5e-7f, "0.00000015"},
      {1e10f, "10000000000"},
      {3.4028235e38f, "340282350000000000000000000000000000000"},
      {-2.5e-3f, "-0.0025"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::nanf(""), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(render::float_text(c.value), c.text) << c.text;
}

}  // namespace
