#include "engine/clock.hpp"

#include <gtest/gtest.h>

#include "engine/edit_context.hpp"

namespace quill::engine {
namespace {

ClockHooks fixed(std::optional<std::int64_t> now, std::optional<std::int64_t> offset = std::nullopt) {
  ClockHooks hooks;
  if (now) hooks.now = [v = *now] { return v; };
  if (offset) hooks.offset = [v = *offset] { return v; };
  return hooks;
}

ClockHooks before_1970() {
  ClockHooks hooks;
  hooks.system_clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(-86400)); };
  return hooks;
}

TEST(Clock, HooksWinOverTheSystemClock) {
  ClockHooks zero = fixed(0);
  EXPECT_EQ(current_local_date(zero), (LocalDate{1970, 1, 1}));
  EXPECT_EQ(modification_date(now(zero)), "D:19700101000000Z");
  EXPECT_EQ(current_local_date(fixed(23 * 3600 + 1800, 3600)), (LocalDate{1970, 1, 2}));
  ClockHooks late = fixed(1700000000);
  late.system_clock = before_1970().system_clock;
  EXPECT_TRUE(now(late).valid);
  EXPECT_EQ(now_seconds(late), 1700000000);
}

TEST(Clock, NoDateBefore1970) {
  ClockHooks early = before_1970();
  EXPECT_FALSE(now(early).valid);
  EXPECT_EQ(current_local_date(early), LocalDate{});
  EXPECT_FALSE(modification_date(now(early)));
  EXPECT_EQ(now_seconds(early), 0);
}

TEST(Clock, SigningDateCarriesTheOffset) {
  EXPECT_EQ(signing_date(fixed(0)), "D:19700101000000Z");
  EXPECT_EQ(signing_date(fixed(0, 5 * 3600 + 30 * 60)), "D:19700101053000+05'30'");
  EXPECT_EQ(signing_date(fixed(86400, -(3 * 3600 + 45))), "D:19700101205915-03'00'");
}

TEST(Clock, SeedsDifferPerEditAndDocument) {
  ClockHooks hooks = fixed(1000);
  const Now n = now(hooks);
  EXPECT_NE(edit_seed(hooks, 1, 0, n), edit_seed(hooks, 1, 1, n));
  EXPECT_NE(edit_seed(hooks, 1, 0, n), edit_seed(hooks, 2, 0, n));
  // Without a valid now the seed is the document id and counter alone.
  const Now invalid{};
  EXPECT_EQ(edit_seed(hooks, 1, 5, invalid), (std::uint64_t{1} << 48) ^ 5 ^ 0x9E3779B97F4A7C15ull);
}

TEST(CommentStamp, VersionFourNamesTakeTwoStepsEach) {
  EditContext context;
  context.seed = 42;
  context.modification_date = "D:20240101000000Z";
  CommentStamp first = comment_stamp(context);
  EXPECT_EQ(context.seed_counter, 2u);
  CommentStamp second = comment_stamp(context);
  EXPECT_NE(first.name, second.name);
  EXPECT_EQ(first.modification_date, "D:20240101000000Z");
  ASSERT_EQ(first.name.size(), 36u);
  EXPECT_EQ(first.name[14], '4');
  EXPECT_NE(std::string("89ab").find(first.name[19]), std::string::npos);
  EditContext same;
  same.seed = 42;
  EXPECT_EQ(comment_stamp(same).name, first.name);
  // splitmix64 from state 42: the first two outputs.
  EXPECT_EQ(first.name.substr(0, 8), "bdd73226");
}

}  // namespace
}  // namespace quill::engine
