#pragma once
// The check that written operations read back as the same operations: equal
// operators, operands equal as the serialiser writes them (Real 1.0 comes
// back as Integer 1), equal inline images, and a second writing that gives
// the same bytes.

#include <gtest/gtest.h>

#include <string>

#include <content/parse.hpp>
#include <content/serialize.hpp>

#include "test_bytes.hpp"

namespace content_test {

inline void expect_round_trip(const quill::content::ParsedContent& first) {
  using namespace quill;
  const std::string bytes = content::serialize(first.operations);
  const auto second = content::parse(bytes);
  EXPECT_EQ(second.skipped, 0u);
  ASSERT_EQ(second.operations.size(), first.operations.size());
  for (std::size_t i = 0; i < first.operations.size(); ++i) {
    const auto& a = first.operations[i];
    const auto& b = second.operations[i];
    ASSERT_EQ(a.op, b.op) << "operation " << i;
    ASSERT_EQ(a.operands.size(), b.operands.size()) << "operation " << i;
    for (std::size_t j = 0; j < a.operands.size(); ++j)
      EXPECT_EQ(written(a.operands[j]), written(b.operands[j])) << "operation " << i;
    ASSERT_EQ(a.inline_image.has_value(), b.inline_image.has_value()) << "operation " << i;
    if (a.inline_image) {
      EXPECT_TRUE(a.inline_image->dictionary.eq(b.inline_image->dictionary)) << "operation " << i;
      EXPECT_EQ(a.inline_image->data, b.inline_image->data) << "operation " << i;
    }
  }
  EXPECT_EQ(content::serialize(second.operations), bytes);
}

}  // namespace content_test
