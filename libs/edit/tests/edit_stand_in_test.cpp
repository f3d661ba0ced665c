#include <edit/error.hpp>
#include <edit/join_with_offsets.hpp>
#include <edit/matrix_multiply.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quill;

TEST(EditJoin, PiecesEachGetASeparator) {
  const std::vector<cos::Bytes> pieces = {"ab", "c"};
  const auto joined = edit::join_with_offsets(pieces);
  EXPECT_EQ(joined.data, "ab c ");
  EXPECT_EQ(joined.segment_ends, (std::vector<std::size_t>{3, 5}));
  const std::vector<cos::Bytes> empty_piece = {""};
  EXPECT_EQ(edit::join_with_offsets(empty_piece).data, " ");
  EXPECT_EQ(edit::join_with_offsets(empty_piece).segment_ends, (std::vector<std::size_t>{1}));
}

TEST(EditMatrix, LeftAppliesFirst) {
  const content::Matrix scale = {2, 0, 0, 2, 0, 0};
  const content::Matrix move = {1, 0, 0, 1, 10, 20};
  EXPECT_EQ(edit::matrix_multiply(scale, move), (content::Matrix{2, 0, 0, 2, 10, 20}));
  EXPECT_EQ(edit::matrix_multiply(move, scale), (content::Matrix{2, 0, 0, 2, 20, 40}));
}

TEST(EditError, Texts) {
  EXPECT_EQ(edit::Error::page_missing(3).message(), "page 3 does not exist");
  EXPECT_EQ(edit::Error::text("as it is").message(), "as it is");
  EXPECT_EQ(edit::Error::cos(cos::Error::syntax("x", 0)).message(), cos::Error::syntax("x", 0).message());
}
