#include <content/parse.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_bytes.hpp"

using namespace quill;
using content_test::written;

namespace {

std::vector<std::string> operators(const content::ParsedContent& parsed) {
  std::vector<std::string> ops;
  for (const auto& operation : parsed.operations) ops.push_back(operation.op);
  return ops;
}

TEST(Parse, EmptyDataGivesNothing) {
  const auto parsed = content::parse(std::string_view{});
  EXPECT_TRUE(parsed.operations.empty());
  EXPECT_EQ(parsed.skipped, 0u);
  EXPECT_EQ(parsed.fallback_images, 0u);
  EXPECT_TRUE(parsed.segment_flags.empty());
}

TEST(Parse, OperandsOperatorsAndOffsets) {
  const std::string data = "1 0 0 1 72.5 -3 cm\nBT";
  const auto parsed = content::parse(data);
  ASSERT_EQ(parsed.operations.size(), 2u);
  const auto& cm = parsed.operations[0];
  EXPECT_EQ(cm.op, "cm");
  ASSERT_EQ(cm.operands.size(), 6u);
  EXPECT_TRUE(cm.operands[4].eq(cos::Object(72.5)));
  EXPECT_TRUE(cm.operands[5].eq(cos::Object(-3)));
  EXPECT_EQ(cm.start, 0u);
  EXPECT_EQ(cm.end, data.find("cm") + 2);
  const auto& bt = parsed.operations[1];
  EXPECT_EQ(bt.op, "BT");
  EXPECT_TRUE(bt.operands.empty());
  EXPECT_EQ(bt.start, data.find("BT"));
  EXPECT_EQ(bt.end, data.size());
  EXPECT_FALSE(bt.inline_image.has_value());
  EXPECT_EQ(parsed.skipped, 0u);
}

TEST(Parse, KeywordOperandsAndOperandStart) {
  const std::string data = "  q /Im1 true false null Do";
  const auto parsed = content::parse(data);
  ASSERT_EQ(parsed.operations.size(), 2u);
  const auto& doop = parsed.operations[1];
  EXPECT_EQ(doop.op, "Do");
  ASSERT_EQ(doop.operands.size(), 4u);
  EXPECT_TRUE(doop.operands[0].is_name("Im1"));
  EXPECT_EQ(doop.operands[1].as_bool(), true);
  EXPECT_EQ(doop.operands[2].as_bool(), false);
  EXPECT_TRUE(doop.operands[3].is_null());
  EXPECT_EQ(doop.start, data.find("/Im1"));
  EXPECT_EQ(parsed.operations[0].start, 2u);
  EXPECT_EQ(parsed.operations[0].end, 3u);
}

TEST(Parse, StructuredOperands) {
  const auto parsed = content::parse("[(Hel) -120 <6C6C6F>] TJ /P <</MCID 3>> BDC 4 0 R x");
  ASSERT_EQ(parsed.operations.size(), 3u);
  EXPECT_EQ(written(parsed.operations[0]), "[(Hel) -120 <6C6C6F>] TJ\n");
  EXPECT_EQ(written(parsed.operations[1]), "/P <</MCID 3>> BDC\n");
  ASSERT_EQ(parsed.operations[2].operands.size(), 1u);
  EXPECT_TRUE(parsed.operations[2].operands[0].is_reference());
  EXPECT_EQ(parsed.skipped, 0u);
}

struct SkipCase {
  const char* name;
  std::string data;
  std::vector<std::string> ops;
  std::uint64_t skipped;
};

class ParseSkipping : public testing::TestWithParam<SkipCase> {};

TEST_P(ParseSkipping, CountsWhatIsUnreadable) {
  const auto& c = GetParam();
  const auto parsed = content::parse(c.data);
  EXPECT_EQ(operators(parsed), c.ops);
  EXPECT_EQ(parsed.skipped, c.skipped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSkipping,
    testing::Values(
        SkipCase{"dangling_number", "q 5", {"q"}, 1},
        SkipCase{"dangling_operands", "1 2 3", {}, 3},
        SkipCase{"stray_closers", "q ) } ] > Q", {"q", "Q"}, 4},
        SkipCase{"stray_brace_between_operands", "1 } 2 m", {"m"}, 1},
        // Everything from "(" to the end, and the operand pending before it.
        SkipCase{"unterminated_string", "q 1 (abc Q Q", {"q"}, 8 + 1},
        SkipCase{"unterminated_string_at_end", "BT (", {"BT"}, 1},
        // A failed read other than "(" skips one byte and reads on.
        SkipCase{"broken_hex_string", "<4G> Tj", {"G", "Tj"}, 3},
        SkipCase{"bad_number", "--- Q", {"Q"}, 3},
        // The array fails at Q; its numbers then become Q's operands.
        SkipCase{"unclosed_array", "[1 2 Q", {"Q"}, 1},
        SkipCase{"id_and_ei_outside_image", "ID EI", {"ID", "EI"}, 0},
        SkipCase{"operand_before_keyword_token", "0.5 g 1 0 0 RG", {"g", "RG"}, 0},
        SkipCase{"comment_only", "% nothing here\r\n%% more", {}, 0}),
    [](const testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

TEST(Parse, NumberFormsAsOperands) {
  const auto parsed = content::parse("1.2.3 --5 +.5 99999999999999999999 x");
  ASSERT_EQ(parsed.operations.size(), 1u);
  const auto& ops = parsed.operations[0].operands;
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_TRUE(ops[0].eq(cos::Object(1.2)));
  EXPECT_TRUE(ops[1].eq(cos::Object(-5)));
  EXPECT_TRUE(ops[2].eq(cos::Object(0.5)));
  EXPECT_TRUE(ops[3].eq(cos::Object(1e20)));
}

TEST(Parse, PendingOperandsBeforeInlineImageAreDroppedUncounted) {
  const std::string data = "7 8 BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 EI Q";
  const auto parsed = content::parse(data);
  ASSERT_EQ(parsed.operations.size(), 2u);
  const auto& image = parsed.operations[0];
  EXPECT_EQ(image.op, "BI");
  EXPECT_TRUE(image.operands.empty());
  ASSERT_TRUE(image.inline_image.has_value());
  EXPECT_EQ(image.start, 0u);  // the first pending operand
  EXPECT_EQ(image.end, data.find("EI") + 2);
  EXPECT_EQ(parsed.skipped, 0u);
  EXPECT_EQ(parsed.fallback_images, 1u);
}

TEST(Parse, FailedInlineImageIsCountedFromBiToItsEnd) {
  const std::string data = "q BI /W 2 EI Q";
  const auto parsed = content::parse(data);
  EXPECT_EQ(operators(parsed), (std::vector<std::string>{"q", "Q"}));
  EXPECT_EQ(parsed.skipped, data.find("EI") + 2 - data.find("BI"));
  EXPECT_EQ(parsed.fallback_images, 1u);
}

TEST(Parse, InlineImageDictionaryEndingAtDataEnd) {
  // Complete pairs and then the end: an image with empty data.
  auto parsed = content::parse("BI /W 1 /H 1 ");
  ASSERT_EQ(parsed.operations.size(), 1u);
  ASSERT_TRUE(parsed.operations[0].inline_image.has_value());
  EXPECT_EQ(parsed.operations[0].inline_image->dictionary.size(), 2u);
  EXPECT_TRUE(parsed.operations[0].inline_image->data.empty());
  EXPECT_EQ(parsed.operations[0].end, 13u);
  EXPECT_EQ(parsed.skipped, 0u);
  EXPECT_EQ(parsed.fallback_images, 0u);

  // A key without its value: failed, counted from BI to the end.
  parsed = content::parse("q BI /W 1 /H");
  EXPECT_EQ(operators(parsed), std::vector<std::string>{"q"});
  EXPECT_EQ(parsed.skipped, 10u);
}

// Hostile input must stay linear: every one of these would re-read the rest
// of the data after each failed read if failed reads always stepped one byte.
TEST(Parse, RepeatedFailedReadsStayBounded) {
  const std::size_t n = 256 << 10;
  for (const std::string& data : {std::string(n, '['), std::string(n, '<'), std::string(n / 2, '[') + ")",
                                  [&] {
                                    std::string s;
                                    while (s.size() < n) s += "+-";
                                    return s;
                                  }()}) {
    const auto parsed = content::parse(data);
    EXPECT_TRUE(parsed.operations.empty());
    EXPECT_EQ(parsed.skipped, data.size());
  }
}

TEST(Parse, RepeatedFailedInlineImageDictionariesStayBounded) {
  std::string data;
  while (data.size() < (1 << 20)) data += "BI /K " + std::string(200, '[') + " EI ";
  const auto parsed = content::parse(data);
  EXPECT_TRUE(parsed.operations.empty());
  EXPECT_GT(parsed.skipped, data.size() * 9 / 10);  // all but the spaces between images
}

TEST(Parse, ComputedEndsInOneLongWhitespaceRunStayBounded) {
  // Each image's geometry points far ahead into the same run of spaces.
  std::string images;
  while (images.size() < (1 << 20)) images += "BI /W 1500000 /H 1 /BPC 8 /CS /G ID x EI\n";
  const std::string data = images + std::string(2 << 20, ' ') + "Q";
  const auto parsed = content::parse(data);
  ASSERT_FALSE(parsed.operations.empty());
  EXPECT_EQ(parsed.operations.back().op, "Q");
  EXPECT_EQ(parsed.operations.size() - 1, parsed.fallback_images);
  EXPECT_EQ(parsed.skipped, 0u);
}

}  // namespace
