#include "render/named_child.hpp"

#include <gtest/gtest.h>

using namespace quill;

namespace {

// A child "fails" when its value is negative; the result records the depth.
std::expected<int, std::string> inspect(int child, int depth) {
  if (child < 0) return std::unexpected("bad child " + std::to_string(child));
  return child * 100 + depth;
}

}  // namespace

TEST(NamedChild, SuccessGivesTheNameAndTheResultOneLevelDeeper) {
  render::NamedChildCollection<std::string> collection;
  auto item = render::visit_named_child<int>(collection, "Kids", 7, 2, inspect);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->name, "Kids");
  EXPECT_EQ(item->result, 703);
  EXPECT_FALSE(collection.failure);
}

TEST(NamedChild, FailureReplacesTheStoredOneAndGivesNothing) {
  render::NamedChildCollection<std::string> collection;
  collection.failure = "earlier";
  EXPECT_FALSE(render::visit_named_child<int>(collection, "A", -1, 0, inspect));
  EXPECT_EQ(collection.failure, "bad child -1");
  EXPECT_FALSE(render::visit_named_child<int>(collection, "B", -2, 0, inspect));
  EXPECT_EQ(collection.failure, "bad child -2");
}
