#include <print/read_matrix.hpp>

#include <gtest/gtest.h>

using namespace quill;

TEST(PrintReadMatrix, SixNumbersThroughAReference) {
  auto doc = cos::Document::new_empty();
  cos::Array six = {cos::Object(1), cos::Object(0), cos::Object(0), cos::Object(2.5), cos::Object(3), cos::Object(4)};
  const auto n = doc.add_object(cos::Object(six));
  EXPECT_EQ(print::read_matrix(doc, cos::Object::reference(n)), (content::Matrix{1, 0, 0, 2.5, 3, 4}));
  EXPECT_EQ(print::read_matrix(doc, cos::Object(six)), (content::Matrix{1, 0, 0, 2.5, 3, 4}));
  auto five = six;
  five.pop_back();
  EXPECT_FALSE(print::read_matrix(doc, cos::Object(five)));
  auto named = six;
  named[0] = cos::Object::new_name("a");
  EXPECT_FALSE(print::read_matrix(doc, cos::Object(named)));
  EXPECT_FALSE(print::read_matrix(doc, cos::Object::reference(999)));
}
