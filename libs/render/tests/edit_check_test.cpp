#include "render/edit_check.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

TEST(EditCheck, PageCountAndUnreadableFiles) {
  const auto ten = test::bytes_of(test::simple_document(10).build());
  EXPECT_TRUE(render::check_page_count_change(ten, std::nullopt, 10));
  auto eleven = render::check_page_count_change(ten, std::nullopt, 11);
  ASSERT_FALSE(eleven);
  EXPECT_EQ(eleven.error(), render::InspectError::unreadable("the edit changed the page count from 11 to 10"));
  auto junk = render::check_page_count_change(test::bytes_of("not a pdf at all"), std::nullopt, 1);
  ASSERT_FALSE(junk);
  EXPECT_EQ(junk.error(), render::InspectError::unreadable("no readable page tree or cross-reference data was found"));
}

TEST(EditCheck, CountClaimedBeyondThePagesTheTreeHolds) {
  // /Count claims two billion pages; the tree holds two.
  auto b = test::simple_document(2);
  b.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2000000000 >>");
  auto result = render::check_page_count_change(test::bytes_of(b.build()), std::nullopt, 2);
  EXPECT_TRUE(result) << (result ? "" : result.error().message);
}

}  // namespace
