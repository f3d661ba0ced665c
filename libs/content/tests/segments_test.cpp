#include <content/parse.hpp>
#include <content/segments.hpp>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace quill;

namespace {

using Flags = std::vector<content::SegmentFlags>;

content::SegmentedContent joined(std::vector<std::string_view> streams) { return content::SegmentedContent::join(streams); }

TEST(Segments, JoinPutsOneSpaceAfterEachStream) {
  const auto content = joined({"q", "", "Q"});
  EXPECT_EQ(content.data, "q  Q ");
  EXPECT_EQ(content.segment_ends, (std::vector<std::size_t>{2, 3, 5}));
}

TEST(Segments, CommentWithoutLineEndSwallowsTheNextStream) {
  const auto content = joined({"q % open", "Q"});
  const auto parsed = content::parse(content.data, content.segment_ends);
  ASSERT_EQ(parsed.operations.size(), 1u);
  EXPECT_EQ(parsed.operations[0].op, "q");
  EXPECT_EQ(parsed.segment_flags, (Flags{{false, true}, {true, true}}));
}

TEST(Segments, CommentFlagsAtEachJoin) {
  struct Case {
    std::vector<std::string_view> streams;
    Flags flags;
  };
  const Case cases[] = {
      {{"q", "Q"}, {{false, false}, {false, false}}},
      {{"q %a\n", "Q"}, {{false, false}, {false, false}}},
      {{"q %a", "Q", "%b"}, {{false, true}, {true, true}, {true, true}}},
      // The comment ends at the CR of the second stream.
      {{"%a", "x\r Q", "Q"}, {{false, true}, {true, false}, {false, false}}},
      {{"q", "%b", "\nQ"}, {{false, false}, {false, true}, {true, false}}},
      // A comment inside an array is not looked at.
      {{"[1 %x", "\n2] d"}, {{false, false}, {false, false}}},
  };
  for (const Case& c : cases) {
    const auto content = content::SegmentedContent::join(c.streams);
    const auto parsed = content::parse(content.data, content.segment_ends);
    EXPECT_EQ(parsed.segment_flags, c.flags) << content.data;
  }
}

TEST(Segments, ZeroEndOffsetUsesByteZero) {
  const std::size_t ends[] = {0, 3};
  const auto parsed = content::parse("%ab", ends);
  EXPECT_EQ(parsed.segment_flags, (Flags{{false, true}, {true, true}}));
}

TEST(Segments, IndexAt) {
  const std::vector<std::size_t> ends = {10, 20, 30};
  EXPECT_EQ(content::segment_index_at(ends, 0), 0u);
  EXPECT_EQ(content::segment_index_at(ends, 9), 0u);
  EXPECT_EQ(content::segment_index_at(ends, 10), 1u);
  EXPECT_EQ(content::segment_index_at(ends, 29), 2u);
  EXPECT_EQ(content::segment_index_at(ends, 35), 2u);
  EXPECT_EQ(content::segment_index_at({}, 7), 0u);
}

TEST(Segments, OperationsMapBackToTheirStream) {
  const auto content = joined({"q 1 0 0 1 0 0 cm", "BT ET", "Q"});
  const auto parsed = content::parse(content.data, content.segment_ends);
  std::vector<std::size_t> segments;
  for (const auto& operation : parsed.operations)
    segments.push_back(content::segment_index_at(content.segment_ends, operation.start));
  EXPECT_EQ(segments, (std::vector<std::size_t>{0, 0, 1, 1, 2}));
}

TEST(Segments, CommentFlagsArePaddedToTheSegmentCount) {
  const auto content = joined({"q", "Q", "Q"});
  content::ParsedContent parsed;
  parsed.segment_flags = {{true, true}};
  EXPECT_EQ(content::segment_comment_flags(content, parsed), (Flags{{true, true}, {false, false}, {false, false}}));
  parsed.segment_flags = {{false, true}, {true, false}, {false, false}, {true, true}};
  EXPECT_EQ(content::segment_comment_flags(content, parsed), parsed.segment_flags);
}

}  // namespace
