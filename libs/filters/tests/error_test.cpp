#include "filters/error.hpp"

#include <gtest/gtest.h>

namespace quill::filters {
namespace {

TEST(ErrorMessage, Texts) {
    EXPECT_EQ(Error{LimitExceeded{1073741824}}.message(), "decoded output exceeds the limit of 1073741824 bytes");
    EXPECT_EQ(Error{LimitExceeded{0}}.message(), "decoded output exceeds the limit of 0 bytes");
    EXPECT_EQ(Error{Unsupported{"DCTDecode"}}.message(), "unsupported filter: DCTDecode");
    EXPECT_EQ(Error{Unsupported{""}}.message(), "unsupported filter: ");
    EXPECT_EQ((Error{Corrupt{{1, 2}, "truncated repeat run", "RunLengthDecode"}}.message()),
              "RunLengthDecode: corrupt data: truncated repeat run");
}

}  // namespace
}  // namespace quill::filters
