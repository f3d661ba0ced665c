#include "engine/signature_by_line.hpp"

#include "engine/session.hpp"
#include "support/system_time.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>

#include <cos/pdf_date.hpp>
#include <cos/utf8.hpp>
#include <fmt/format.h>

namespace quill::engine {

namespace {

struct LocalFields {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// Digits only; anything else counts as 0.
unsigned digits(std::string_view text) {
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

LocalFields local_fields(const ClockHooks& clock) {
  std::optional<std::int64_t> time;
  std::int64_t offset = 0;
  if (clock.offset) {
    offset = clock.offset();
    time = clock.now ? std::optional(clock.now()) : system_seconds(clock);
  } else if (clock.now) {
    time = clock.now();
  } else {
    time = system_seconds(clock);
    if (time) offset = system_offset(*time);
  }
  if (!time) return {};
  std::int64_t local = 0;
  if (__builtin_add_overflow(*time, offset, &local)) return {};
  std::string date = cos::pdf_date_from_unix(local);
  std::string_view rest = date;
  if (!rest.starts_with("D:") || rest.size() < 14) return {};
  rest.remove_prefix(2);
  return {digits(rest.substr(0, 4)), digits(rest.substr(4, 2)), digits(rest.substr(6, 2)), digits(rest.substr(8, 2)),
          digits(rest.substr(10, 2))};
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text without Unicode white space at either end.
std::string_view trimmed(std::string_view text) {
  std::size_t start = text.size(), end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    if (!is_white_space(cos::utf8::next(text, pos))) {
      start = std::min(start, at);
      end = pos;
    }
  }
  return start < end ? text.substr(start, end - start) : std::string_view();
}

}  // namespace

std::string signature_by_line(const ClockHooks& clock, std::string_view author) {
  static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const LocalFields f = local_fields(clock);
  const unsigned hour = f.hour % 12 == 0 ? 12 : f.hour % 12;
  const char* half = f.hour < 12 ? "am" : "pm";
  const char* month = months[f.month == 0 ? 0 : f.month > 12 ? 11 : f.month - 1];

  author = trimmed(author);
  std::string text = author.empty() ? std::string() : fmt::format("By {} ", author);
  text += fmt::format("at {}:{:02} {}, {} {:02}, {}", hour, f.minute, half, month, f.day, f.year);
  return text;
}

std::string Session::signature_by_line(std::string_view author) const { return engine::signature_by_line(clock, author); }

}  // namespace quill::engine
