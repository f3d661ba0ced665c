#include "forms/date_time.hpp"

#include <chrono>

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace {

using namespace quill;
using forms::DateTime;
using forms::read_date_time;
using forms::write_date_time;

DateTime date(int y, unsigned m, unsigned d, unsigned h = 0, unsigned mi = 0, unsigned s = 0) {
  return {y, m, d, h, mi, s};
}

TEST(DateTime, ReadingCases) {
  struct Case {
    const char* value;
    const char* pattern;
    std::optional<DateTime> expected;
  };
  const Case cases[] = {
      {"1/5/2024", "mm/dd/yyyy", date(2024, 1, 5)},
      {"January 5, 2024", "mm/dd/yyyy", date(2024, 1, 5)},
      {"2024-01-05", "mm/dd/yyyy", std::nullopt},
      {"02/30/2024", "mm/dd/yyyy", std::nullopt},
      {"02/29/2024", "mm/dd/yyyy", date(2024, 2, 29)},
      {"02/29/2023", "mm/dd/yyyy", std::nullopt},
      {"3/4/49", "m/d/yy", date(2049, 3, 4)},
      {"3/4/50", "m/d/yy", date(1950, 3, 4)},
      {"3/4", "m/d/yy", std::nullopt},
      {"20240105", "yyyymmdd", date(2024, 1, 5)},
      {"2024015", "yyyymmdd", std::nullopt},
      {"01152024", "mm/dd/yyyy", std::nullopt},
      {"5:30 pm", "h:MM tt", date(2000, 1, 1, 17, 30)},
      {"12:15 am", "h:MM tt", date(2000, 1, 1, 0, 15)},
      {"12:15 pm", "h:MM tt", date(2000, 1, 1, 12, 15)},
      {"7p", "h:MM tt", date(2000, 1, 1, 19, 0)},
      {"14", "HH:MM", date(2000, 1, 1, 14, 0)},
      {"14:61", "HH:MM", std::nullopt},
      {"Friday, January 5, 2024", "dddd, mmmm d, yyyy", date(2024, 1, 5)},
      {"Sep-24", "mmm-yy", date(2024, 9, 1)},
      {"ju-24", "mmm-yy", std::nullopt},
      {"1/5/2024 10", "mm/dd/yyyy", std::nullopt},
      {"1/5/2147483648", "mm/dd/yyyy", std::nullopt},
      {"   ", "mm/dd/yyyy", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_date_time(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
}

TEST(DateTime, MonthTokens) {
  struct Case {
    const char* word;
    std::optional<std::uint32_t> month;
  };
  for (const auto& c : {Case{"Ju", {}}, Case{"jun", 6}, Case{"ma", {}}, Case{"mar", 3}, Case{"may", 5},
                        Case{"JUNE", 6}, Case{"Junx", {}}}) {
    std::string token = c.word;
    std::deque<std::string> numbers;
    std::optional<std::uint32_t> month;
    forms::month_token(token, numbers, month);
    EXPECT_EQ(month, c.month) << c.word;
    EXPECT_TRUE(token.empty());
  }
}

TEST(DateTime, Writing) {
  const auto d = date(2024, 1, 5, 17, 30, 9);
  EXPECT_EQ(write_date_time(d, "dddd, mmmm d, yyyy"), "Friday, January 5, 2024");
  EXPECT_EQ(write_date_time(d, "d-mmm-yy"), "5-Jan-24");
  EXPECT_EQ(write_date_time(d, "ddd"), "Fri");
  EXPECT_EQ(write_date_time(d, "mm/dd/yyyy"), "01/05/2024");
  EXPECT_EQ(write_date_time(d, "h:MM tt"), "5:30 pm");
  EXPECT_EQ(write_date_time(d, "hh:MM:ss t"), "05:30:09 p");
  EXPECT_EQ(write_date_time(date(2024, 5, 5), "mmm"), "May");
  EXPECT_EQ(write_date_time(date(2024, 13, 5), "mmm"), "13");
  EXPECT_EQ(write_date_time(date(2024, 1, 1, 0), "h tt"), "12 am");
  EXPECT_EQ(write_date_time(date(5, 1, 1), "yyyy yy"), "0005 05");
}

// Every day of 1950-2049 written and read back, for the patterns of real
// forms, with validity checked against the standard library's calendar.
TEST(DateTime, RoundTripsEveryDay) {
  using namespace std::chrono;
  for (sys_days day = sys_days(year(1950) / 1 / 1); day <= sys_days(year(2049) / 12 / 31); day += days(1)) {
    const year_month_day ymd(day);
    const DateTime dt = date(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                             static_cast<unsigned>(ymd.day()), 13, 47);
    EXPECT_EQ(forms::weekday(dt.year, dt.month, dt.day), weekday(day).c_encoding());
    for (const char* pattern : {"dd-mmm-yy", "mm/dd/yyyy"}) {
      auto back = read_date_time(write_date_time(dt, pattern), pattern);
      ASSERT_TRUE(back) << pattern << " " << write_date_time(dt, pattern);
      EXPECT_EQ(*back, date(dt.year, dt.month, dt.day)) << pattern;
    }
    const auto back = read_date_time(write_date_time(dt, "m/d/yyyy HH:MM"), "m/d/yyyy HH:MM");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, dt);
  }
  for (unsigned s = 0; s < 86400; ++s) {
    const DateTime dt = date(2000, 1, 1, s / 3600, s / 60 % 60, s % 60);
    EXPECT_EQ(read_date_time(write_date_time(dt, "HH:MM:ss"), "HH:MM:ss"), dt);
  }
}

TEST(DateTime, ValidityAgreesWithTheCalendar) {
  for (int y : {1900, 2000, 2023, 2024})
    for (unsigned m = 0; m <= 13; ++m)
      for (unsigned d = 0; d <= 32; ++d) {
        const auto text = fmt::format("{:02}/{:02}/{}", m, d, y);
        const bool valid = std::chrono::year_month_day(std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)).ok();
        EXPECT_EQ(read_date_time(text, "mm/dd/yyyy").has_value(), valid) << text;
      }
}

}  // namespace
