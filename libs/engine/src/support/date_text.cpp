#include "engine/date_text.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>

namespace quill::engine {

namespace {

constexpr std::array<std::string_view, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                                   "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};

std::size_t run_length(std::string_view s, std::size_t i) {
  std::size_t n = 0;
  while (i + n < s.size() && s[i + n] == s[i]) ++n;
  return n;
}

bool time_letter(char c) { return c == 'H' || c == 'h' || c == 'M' || c == 's' || c == 't'; }

std::string two(std::uint32_t v) { return fmt::format("{:02}", v); }

// One date code of `n` letters `c` (already checked); empty when it is none.
std::optional<std::string> date_code(const LocalDateTime& w, char c, std::size_t n) {
  const std::uint32_t month = w.date.month >= 1 && w.date.month <= 12 ? w.date.month : 1;
  switch (c) {
    case 'y':
      if (n == 4) return fmt::format("{:04}", w.date.year);
      if (n == 2) return two(static_cast<std::uint32_t>(((w.date.year % 100) + 100) % 100));
      return std::nullopt;
    case 'm':
      if (n == 1) return fmt::format("{}", month);
      if (n == 2) return two(month);
      if (n == 3) return std::string(kMonths[month - 1].substr(0, 3));
      if (n == 4) return std::string(kMonths[month - 1]);
      return std::nullopt;
    case 'd':
      if (n == 1) return fmt::format("{}", w.date.day);
      if (n == 2) return two(w.date.day);
      if (n == 3) return std::string(kDays[w.weekday % 7].substr(0, 3));
      if (n == 4) return std::string(kDays[w.weekday % 7]);
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<std::string> time_code(const LocalDateTime& w, char c, std::size_t n) {
  const std::uint32_t h12 = w.hour % 12 == 0 ? 12 : w.hour % 12;
  switch (c) {
    case 'H': return n == 1 ? fmt::format("{}", w.hour) : n == 2 ? std::optional(two(w.hour)) : std::nullopt;
    case 'h': return n == 1 ? fmt::format("{}", h12) : n == 2 ? std::optional(two(h12)) : std::nullopt;
    case 'M': return n == 1 ? fmt::format("{}", w.minute) : n == 2 ? std::optional(two(w.minute)) : std::nullopt;
    case 's': return n == 1 ? fmt::format("{}", w.second) : n == 2 ? std::optional(two(w.second)) : std::nullopt;
    case 't':
      if (n == 1) return std::string(w.hour < 12 ? "A" : "P");
      if (n == 2) return std::string(w.hour < 12 ? "AM" : "PM");
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::string_view code_choices(char c) {
  return c == 'y' ? "yy or yyyy" : c == 'm' ? "m, mm, mmm or mmmm" : "d, dd, ddd or dddd";
}

}  // namespace

LocalDateTime current_local_date_time(const ClockHooks& hooks) {
  LocalDateTime out;
  const std::optional<std::int64_t> local = local_seconds(hooks);
  // Dates a four-digit year can't write stay at the epoch.
  constexpr std::int64_t kLastSecond = 253402300799;  // 9999-12-31 23:59:59
  if (!local || *local < 0 || *local > kLastSecond) return out;
  namespace ch = std::chrono;
  const ch::sys_seconds t{ch::seconds(*local)};
  const ch::sys_days day = ch::floor<ch::days>(t);
  const ch::year_month_day ymd{day};
  const ch::hh_mm_ss hms{t - day};
  out.date = {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
  out.hour = static_cast<std::uint32_t>(hms.hours().count());
  out.minute = static_cast<std::uint32_t>(hms.minutes().count());
  out.second = static_cast<std::uint32_t>(hms.seconds().count());
  out.weekday = ch::weekday{day}.c_encoding();
  return out;
}

std::expected<void, std::string> check_date_format(std::string_view f) {
  if (f.empty()) return std::unexpected(std::string("the date format is empty"));
  if (f.size() > kMaxDatePatternLength)
    return std::unexpected(fmt::format("the date format is longer than {} characters", kMaxDatePatternLength));
  bool any_code = false;
  for (std::size_t i = 0; i < f.size();) {
    const char c = f[i];
    if (c == '\\') {
      i += 2;
      continue;
    }
    const std::size_t n = run_length(f, i);
    if (time_letter(c))
      return std::unexpected(fmt::format("`{}` is a time letter (H h M s t); put \\ before it to show it as is", c));
    if (c == 'y' || c == 'm' || c == 'd') {
      if (!date_code(LocalDateTime{}, c, n))
        return std::unexpected(fmt::format("`{}` is not a date code; use {}", f.substr(i, n), code_choices(c)));
      any_code = true;
    }
    i += n;
  }
  if (!any_code) return std::unexpected(std::string("the date format shows no year (y), month (m) or day (d)"));
  return {};
}

std::expected<std::string, std::string> format_date(const LocalDateTime& when, std::string_view f) {
  if (auto ok = check_date_format(f); !ok) return std::unexpected(ok.error());
  std::string out;
  for (std::size_t i = 0; i < f.size();) {
    if (f[i] == '\\') {
      if (i + 1 < f.size()) out += f[i + 1];
      i += 2;
      continue;
    }
    const std::size_t n = run_length(f, i);
    if (auto code = date_code(when, f[i], n)) out += *code;
    else out.append(f.substr(i, n));
    i += n;
  }
  return out;
}

std::expected<std::string, std::string> date_text(const ClockHooks& hooks, const std::optional<std::string>& format,
                                                  std::string_view default_format) {
  return format_date(current_local_date_time(hooks), format ? std::string_view(*format) : default_format);
}

std::string format_date_time(const LocalDateTime& when, std::string_view p) {
  std::string out;
  for (std::size_t i = 0; i < p.size();) {
    if (p[i] == '\\') {
      if (i + 1 < p.size()) out += p[i + 1];
      i += 2;
      continue;
    }
    const char c = p[i];
    if (c != 'y' && c != 'm' && c != 'd' && !time_letter(c)) {
      out += c;
      ++i;
      continue;
    }
    // Longest code first: "yyy" is "yy" then a literal "y".
    std::size_t n = std::min<std::size_t>(run_length(p, i), 4);
    for (; n > 0; --n) {
      auto code = time_letter(c) ? time_code(when, c, n) : date_code(when, c, n);
      if (code) {
        out += *code;
        break;
      }
    }
    if (n == 0) {
      out += c;
      n = 1;
    }
    i += n;
  }
  return out;
}

std::string format_now(const ClockHooks& hooks, std::string_view pattern) {
  return format_date_time(current_local_date_time(hooks), pattern);
}

}  // namespace quill::engine
