#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "cos/array_numbers.hpp"

using namespace quill::cos;

TEST(ArrayNumbers, KeepsIntegersAndRealsInOrderAndSkipsTheRest) {
  const Array items{Object(1), Object::new_name("Name"), Object(2.5), Object(String{"text"}),
                    Object(ObjectId{4, 0}), Object(true), Object(), Object(Array{Object(7)}),
                    Object(std::int64_t{-3})};
  EXPECT_EQ(array_numbers(items), (std::vector<double>{1.0, 2.5, -3.0}));
}

TEST(ArrayNumbers, EmptyOrNumberlessGivesNothing) {
  EXPECT_TRUE(array_numbers(Array{}).empty());
  EXPECT_TRUE(array_numbers(Array{Object::new_name("A"), Object(ObjectId{1, 0})}).empty());
}
