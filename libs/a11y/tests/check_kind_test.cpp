#include "a11y/check_kind.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quill::a11y {
namespace {

TEST(CheckKind, NamesInTheCheckersOrder) {
  EXPECT_EQ(check_name(CheckKind::AccessibilityPermissionFlag), "Accessibility permission flag");
  EXPECT_EQ(check_name(CheckKind::TaggedPdf), "Tagged PDF");
  EXPECT_EQ(check_name(CheckKind::PrimaryLanguage), "Primary language");
  EXPECT_EQ(check_name(CheckKind::Title), "Title");
  EXPECT_EQ(check_name(CheckKind::Bookmarks), "Bookmarks");
  EXPECT_EQ(check_name(CheckKind::TabOrder), "Tab order");
  EXPECT_EQ(check_name(CheckKind::LblAndLBody), "Lbl and LBody");
  EXPECT_EQ(check_name(CheckKind::AppropriateNesting), "Appropriate nesting");
  std::set<std::string> distinct;
  for (std::uint8_t i = 0; i < check_kind_count; ++i) {
    auto kind = check_kind(i);
    ASSERT_TRUE(kind.has_value());
    EXPECT_FALSE(check_name(*kind).empty());
    distinct.emplace(check_name(*kind));
  }
  EXPECT_EQ(distinct.size(), check_kind_count);
  EXPECT_FALSE(check_kind(32).has_value());
}

}  // namespace
}  // namespace quill::a11y
