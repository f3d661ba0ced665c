#include "engine/dispatch.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/open_document.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using namespace test;

template <std::size_t... I>
std::vector<EditOp> default_ops(std::index_sequence<I...>) {
  return {EditOp(std::variant_alternative_t<I, EditOp::Value>{})...};
}

// Operations whose library is part of this build.
const std::set<std::size_t> wired = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 43, 44, 45, 56, 59, 76, 77, 86, 89, 90, 91};

TEST(Dispatch, FamiliesWithoutTheirLibraryNeverSucceed) {
  auto loaded = load_with_password(buffer_of(three_page_pdf()), std::nullopt);
  ASSERT_TRUE(loaded);
  auto ops = default_ops(std::make_index_sequence<std::variant_size_v<EditOp::Value>>{});
  for (const EditOp& op : ops) {
    if (wired.contains(op.index())) continue;
    SCOPED_TRACE(op.index());
    cos::Document working = loaded->clone();
    EditContext context;
    auto done = edit_op_dispatch(working, op, context);
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().message().ends_with(" is not available")) << done.error().message();
    EXPECT_TRUE(working.overlay.empty());
  }
}

TEST(Dispatch, BatchStopsAtTheFirstFailure) {
  auto loaded = load_with_password(buffer_of(three_page_pdf()), std::nullopt);
  ASSERT_TRUE(loaded);
  cos::Document working = loaded->clone();
  EditContext context;
  std::vector<EditOp> items;
  items.push_back(op::RotatePages{{0}, 90});
  items.push_back(op::RotatePages{{5}, 90});
  items.push_back(op::RotatePages{{1}, 90});
  std::vector<EditOp> nested;
  nested.push_back(op::Batch{"inner", std::move(items)});
  auto done = edit_op_dispatch(working, op::Batch{"outer", std::move(nested)}, context);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "page 6 does not exist");
  EXPECT_TRUE(edit_op_dispatch(working, op::Batch{"empty", {}}, context));
}

}  // namespace
}  // namespace quill::engine
