#pragma once
// Today's date and the current time as text for what the interface writes
// into documents (comment dates, date stamps, Fill & Sign dates). Month and
// day names and the am/pm marks are English. Any thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/clock.hpp"

namespace quill::engine {

inline constexpr std::size_t kMaxDatePatternLength = 64;
inline constexpr std::string_view kDefaultDateFormat = "m/d/yyyy";

struct LocalDateTime {
  LocalDate date;
  std::uint32_t hour = 0, minute = 0, second = 0;
  std::uint32_t weekday = 4;  // 0 Sunday; 1970-01-01 was a Thursday
};

// Now at the local offset, with the same rules as current_local_date.
LocalDateTime current_local_date_time(const ClockHooks& hooks);

// Checks a date format: the codes d, dd, ddd, dddd, m, mm, mmm, mmmm, yy and
// yyyy, other characters as they are, "\" before a character shows it as
// is. The error texts name what is wrong.
std::expected<void, std::string> check_date_format(std::string_view format);

// Today's date in `format`, or in `default_format` (the interface language's)
// when there is none; the format's error when it can't be applied.
std::expected<std::string, std::string> date_text(const ClockHooks& hooks, const std::optional<std::string>& format,
                                                  std::string_view default_format = kDefaultDateFormat);
// The same for a given date and time.
std::expected<std::string, std::string> format_date(const LocalDateTime& when, std::string_view format);

// The current date and time written with `pattern`: the date codes above and
// H, HH, h, hh (hours, 24 and 12), M, MM (minutes), s, ss (seconds), t, tt
// ("A"/"P", "AM"/"PM"); every other character as it is, "\" escaping.
std::string format_now(const ClockHooks& hooks, std::string_view pattern);
std::string format_date_time(const LocalDateTime& when, std::string_view pattern);

}  // namespace quill::engine
