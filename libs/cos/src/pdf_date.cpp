#include "cos/pdf_date.hpp"

#include <fmt/format.h>

namespace quill::cos {

namespace {

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t days_per_era = 146097;  // 400 Gregorian years
// Days from 0000-03-01 to 1970-01-01: eras start on March 1st so that the leap
// day ends each year.
constexpr std::int64_t epoch_shift = 719468;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a % b < 0) != (b < 0)) ? q - 1 : q;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

// Day number since 1970-01-01 to a calendar date. The magnitudes stay far
// inside 64 bits: |days| <= 2^63 / 86400 ~ 1.1e14, so the era is ~7.3e8.
CivilDate civil_from_days(std::int64_t days) {
  std::int64_t z = days + epoch_shift;
  std::int64_t era = floor_div(z, days_per_era);
  std::int64_t doe = z - era * days_per_era;                                  // [0, 146096]
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  std::int64_t mp = (5 * doy + 2) / 153;                                     // March = 0
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

}  // namespace

std::string pdf_date_from_unix(std::int64_t seconds) {
  std::int64_t days = floor_div(seconds, seconds_per_day);
  // From the remainder, not seconds - days * 86400, which overflows near the
  // lowest input.
  std::int64_t t = seconds % seconds_per_day;
  if (t < 0) t += seconds_per_day;
  CivilDate d = civil_from_days(days);
  return fmt::format("D:{:04}{:02}{:02}{:02}{:02}{:02}Z", d.year, d.month, d.day, t / 3600, (t / 60) % 60, t % 60);
}

}  // namespace quill::cos
