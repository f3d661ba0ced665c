#pragma once
// Reading a date and time out of typed or stored text, guided by a date or
// time pattern ("mm/dd/yyyy", "h:MM tt"), and writing one back in the
// pattern's form.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace quill::forms {

struct DateTime {
  std::int32_t year = 2000;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

std::optional<DateTime> read_date_time(std::string_view value, std::string_view pattern);
std::string write_date_time(const DateTime& date_time, std::string_view pattern);

// 0 is Sunday.
unsigned weekday(std::int32_t year, std::uint32_t month, std::uint32_t day);
// Length of the month in the Gregorian calendar; 0 outside 1..12.
std::uint32_t days_in_month(std::int32_t year, std::uint32_t month);

// Token helpers of the reader. month_token ends the current token: digits
// are queued, a word of three bytes or more may name a month (the month
// number is stored into `month`); the token is cleared.
void month_token(std::string& token, std::deque<std::string>& numbers, std::optional<std::uint32_t>& month);

}  // namespace quill::forms
