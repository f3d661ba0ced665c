#include "sign/utc_date_time.hpp"

#include <fmt/format.h>

#include <charconv>

#include "sign/der_writer.hpp"

namespace quill::sign {

namespace {

constexpr std::uint32_t max_year = 262142;
constexpr std::int64_t seconds_per_day = 86400;

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::uint32_t days_in_month(std::int64_t y, std::uint32_t m) {
  static constexpr std::uint32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, std::uint32_t& m, std::uint32_t& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<std::uint32_t>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<std::uint32_t>(mp < 10 ? mp + 3 : mp - 9);
  if (m <= 2) ++y;
}

const std::int64_t min_day = days_from_civil(0, 1, 1);
const std::int64_t max_day = days_from_civil(max_year, 12, 31);

bool is_calendar_date(const UtcDateTime& t) {
  return t.year <= max_year && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= days_in_month(t.year, t.month);
}

// A number of exactly the field's width; a leading "+" is accepted as the
// standard unsigned reader does.
template <class T>
std::optional<T> read_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

UtcDateTime UtcDateTime::from_unix_seconds(std::int64_t seconds) {
  std::int64_t day = seconds / seconds_per_day;
  std::int64_t rem = seconds % seconds_per_day;
  if (rem < 0) {
    rem += seconds_per_day;
    --day;
  }
  UtcDateTime t;
  t.hour = static_cast<std::uint32_t>(rem / 3600);
  t.minute = static_cast<std::uint32_t>(rem / 60 % 60);
  t.second = static_cast<std::uint32_t>(rem % 60);
  if (day < min_day || day > max_day) day = 0;
  std::int64_t y = 0;
  civil_from_days(day, y, t.month, t.day);
  t.year = static_cast<std::uint32_t>(y);
  return t;
}

UtcDateTime UtcDateTime::add_seconds(const UtcDateTime& t, std::int64_t seconds) {
  const std::int64_t day = is_calendar_date(t) ? days_from_civil(t.year, t.month, t.day) : 0;
  // The fields are unsigned 32-bit, so this product and sum cannot overflow.
  const std::int64_t base = day * seconds_per_day + std::int64_t{t.hour} * 3600 + std::int64_t{t.minute} * 60 +
                            std::int64_t{t.second};
  std::int64_t sum = 0;
  if (__builtin_add_overflow(base, seconds, &sum)) {
    UtcDateTime out = from_unix_seconds(0);
    const std::int64_t tod = ((base % seconds_per_day) + seconds_per_day) % seconds_per_day;
    out.hour = static_cast<std::uint32_t>(tod / 3600);
    out.minute = static_cast<std::uint32_t>(tod / 60 % 60);
    out.second = static_cast<std::uint32_t>(tod % 60);
    return out;
  }
  return from_unix_seconds(sum);
}

std::string UtcDateTime::display(const UtcDateTime& t) {
  return fmt::format("{:04}.{:02}.{:02} {:02}:{:02}:{:02} UTC", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::optional<UtcDateTime> parse_pdf_date(std::string_view text) {
  if (text.starts_with("D:")) text.remove_prefix(2);
  UtcDateTime t{0, 1, 1, 0, 0, 0};
  if (text.size() >= 4) {
    auto y = read_number<std::uint32_t>(text.substr(0, 4));
    if (!y) return std::nullopt;
    t.year = *y;
  }
  std::uint32_t* fields[] = {&t.month, &t.day, &t.hour, &t.minute, &t.second};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::size_t at = 4 + 2 * i;
    if (text.size() < at + 2) break;
    auto v = read_number<std::uint32_t>(text.substr(at, 2));
    if (!v) return std::nullopt;
    *fields[i] = *v;
  }
  if (t.year == 0) return std::nullopt;
  if (text.size() > 14 && (text[14] == '+' || text[14] == '-')) {
    auto signed_field = [&](std::size_t at) -> std::int64_t {
      if (text.size() < at + 2) return 0;
      std::string_view f = text.substr(at, 2);
      if (!f.empty() && f.front() == '+') f.remove_prefix(1);
      std::int64_t v = 0;
      auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
      return ec == std::errc() && end == f.data() + f.size() ? v : 0;
    };
    const std::int64_t offset = signed_field(15) * 3600 + signed_field(18) * 60;
    t = UtcDateTime::add_seconds(t, text[14] == '+' ? -offset : offset);
  }
  return t;
}

std::vector<std::uint8_t> encode_der_time(const UtcDateTime& t) {
  std::string text;
  std::uint8_t tag = 0;
  if (t.year >= 1950 && t.year <= 2049) {
    tag = 0x17;
    text = fmt::format("{:02}{:02}{:02}{:02}{:02}{:02}Z", t.year % 100, t.month, t.day, t.hour, t.minute, t.second);
  } else {
    tag = 0x18;
    text = fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}Z", t.year, t.month, t.day, t.hour, t.minute, t.second);
  }
  return der_tlv(tag, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace quill::sign
