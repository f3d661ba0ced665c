#include <gtest/gtest.h>

#include "engine/date_text.hpp"
#include "engine/document_colour.hpp"

namespace quill::engine {
namespace {

ClockHooks fixed(std::int64_t seconds, std::int64_t offset = 0) {
  ClockHooks hooks;
  hooks.now = [seconds] { return seconds; };
  hooks.offset = [offset] { return offset; };
  return hooks;
}

// 2025-03-07 (a Friday) 14:05:09 UTC.
constexpr std::int64_t kFriday = 1741356309;

TEST(DateText, CodesAndDefaults) {
  const ClockHooks hooks = fixed(kFriday);
  struct Case {
    std::optional<std::string> format;
    std::string expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, "3/7/2025"},
      {"dd.mm.yy", "07.03.25"},
      {"yyyy-mm-dd", "2025-03-07"},
      {"dddd, mmmm d, yyyy", "Friday, March 7, 2025"},
      {"ddd d mmm yyyy", "Fri 7 Mar 2025"},
      {"\\da\\y: d/m/yyyy", "day: 7/3/2025"},
  };
  for (const Case& c : cases) {
    auto text = date_text(hooks, c.format);
    ASSERT_TRUE(text) << c.expected << ": " << text.error();
    EXPECT_EQ(*text, c.expected);
  }
  EXPECT_EQ(date_text(hooks, std::nullopt, "d.m.yyyy").value(), "7.3.2025");
  // The local offset moves the date: 14:05 UTC is the next day at +10 h.
  EXPECT_EQ(date_text(fixed(kFriday, 10 * 3600), "d").value(), "8");
}

TEST(DateText, FormatErrors) {
  const ClockHooks hooks = fixed(kFriday);
  struct Case {
    std::string format, error;
  };
  const std::vector<Case> cases{
      {"", "the date format is empty"},
      {std::string(65, 'd'), "the date format is longer than 64 characters"},
      {"d/m/yyyy h", "`h` is a time letter (H h M s t); put \\ before it to show it as is"},
      {"d/m/yyy", "`yyy` is not a date code; use yy or yyyy"},
      {"mmmmm yyyy", "`mmmmm` is not a date code; use m, mm, mmm or mmmm"},
      {"ddddd", "`ddddd` is not a date code; use d, dd, ddd or dddd"},
      {"--", "the date format shows no year (y), month (m) or day (d)"},
  };
  for (const Case& c : cases) {
    auto text = date_text(hooks, c.format);
    ASSERT_FALSE(text) << c.format;
    EXPECT_EQ(text.error(), c.error);
  }
}

TEST(DateText, FormatNow) {
  EXPECT_EQ(format_now(fixed(kFriday), "yyyy-mm-dd HH:MM:ss"), "2025-03-07 14:05:09");
  EXPECT_EQ(format_now(fixed(kFriday), "h:MM tt, mmmm d"), "2:05 PM, March 7");
  EXPECT_EQ(format_now(fixed(kFriday - 14 * 3600), "hh t"), "12 A");  // midnight
  EXPECT_EQ(format_now(fixed(kFriday), "\\H\\M: H.M"), "HM: 14.5");
  // A clock far outside four-digit years stays at the epoch.
  EXPECT_EQ(format_now(fixed(std::int64_t{1} << 60), "yyyy-mm-dd"), "1970-01-01");
  const LocalDateTime epoch = current_local_date_time(fixed(0));
  EXPECT_EQ(epoch.weekday, 4u);
  // Agrees with the local date the edits use.
  EXPECT_EQ(current_local_date_time(fixed(kFriday, -15 * 3600)).date, current_local_date(fixed(kFriday, -15 * 3600)));
}

TEST(DocumentColour, ReadingBackgroundOrNone) {
  OpenDocument document;
  EXPECT_FALSE(document_colour(document));
  document.render_options.reading_colors.params = render::ReadingParams{{255, 255, 0}, {0, 0, 0}};
  EXPECT_EQ(document_colour(document), (render::Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace quill::engine
