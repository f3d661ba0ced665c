#include <content/matrix.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace quill;

namespace {

TEST(Matrix, FromOperands) {
  const std::vector<cos::Object> six = {cos::Object(1), cos::Object(0.5), cos::Object(0), cos::Object(-2),
                                        cos::Object(10), cos::Object(20.25)};
  EXPECT_EQ(content::matrix_from_operands(six), (content::Matrix{1, 0.5, 0, -2, 10, 20.25}));

  auto five = six;
  five.pop_back();
  EXPECT_FALSE(content::matrix_from_operands(five));
  auto seven = six;
  seven.push_back(cos::Object(1));
  EXPECT_FALSE(content::matrix_from_operands(seven));
  auto named = six;
  named[3] = cos::Object::new_name("x");
  EXPECT_FALSE(content::matrix_from_operands(named));
  auto nulled = six;
  nulled[0] = cos::Object(cos::Null{});
  EXPECT_FALSE(content::matrix_from_operands(nulled));
}

TEST(Matrix, TransformBbox) {
  const content::Matrix identity = {1, 0, 0, 1, 0, 0};
  EXPECT_EQ(content::transform_bbox(identity, {10, 20, 0, 5}), (content::Rect{0, 5, 10, 20}));

  const content::Matrix quarter_turn = {0, 1, -1, 0, 0, 0};  // (x, y) -> (-y, x)
  EXPECT_EQ(content::transform_bbox(quarter_turn, {0, 0, 10, 4}), (content::Rect{-4, 0, 0, 10}));

  const content::Matrix scale_move = {2, 0, 0, 3, 5, 7};
  EXPECT_EQ(content::transform_bbox(scale_move, {1, 1, 2, 2}), (content::Rect{7, 10, 9, 13}));

  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double largest = std::numeric_limits<double>::max();
  EXPECT_EQ(content::transform_bbox({nan, 0, 0, nan, 0, 0}, {0, 0, 1, 1}),
            (content::Rect{largest, largest, -largest, -largest}));
  // NaN on one axis only leaves the other axis alone.
  EXPECT_EQ(content::transform_bbox({1, 0, 0, 1, 0, nan}, {0, 0, 1, 1}), (content::Rect{0, largest, 1, -largest}));
}

}  // namespace

TEST(Matrix, OperandsMatrixTakesTheLastSix) {
  const std::vector<cos::Object> seven = {cos::Object::new_name("x"), cos::Object(1), cos::Object(0), cos::Object(0),
                                          cos::Object(1), cos::Object(5), cos::Object(6.5)};
  EXPECT_EQ(content::operands_matrix(seven), (content::Matrix{1, 0, 0, 1, 5, 6.5}));
  const std::vector<cos::Object> five(seven.begin() + 2, seven.end());
  EXPECT_FALSE(content::operands_matrix(five));
  auto bad = seven;
  bad[6] = cos::Object::new_name("y");
  EXPECT_FALSE(content::operands_matrix(bad));
}
