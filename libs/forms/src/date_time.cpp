#include "forms/date_time.hpp"

#include <charconv>
#include <vector>

#include <fmt/format.h>

#include <cos/utf8.hpp>

#include "forms/unicode.hpp"

namespace quill::forms {

namespace {

constexpr const char* month_names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
constexpr const char* weekday_names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool is_word_char(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  if (c >= 0xAA && unicode::is_alphabetic(c)) return true;
  return c >= 0xB2 && unicode::is_numeric(c);
}

enum class Part : std::uint8_t { Day, Month, Year, Hour, Minute, Second, Literal };

std::optional<Part> part_of(char c) {
  switch (c) {
    case 'd': return Part::Day;
    case 'm': return Part::Month;
    case 'y': return Part::Year;
    case 'H':
    case 'h': return Part::Hour;
    case 'M': return Part::Minute;
    case 's': return Part::Second;
    default: return std::nullopt;
  }
}

struct Element {
  Part part = Part::Literal;
  unsigned width = 0;
  bool followed_by_field = false;
  std::uint32_t literal = 0;
};

std::vector<Element> pattern_elements(std::string_view original) {
  // Weekday names are not read: each dddd, then each ddd, counts as a space.
  auto spaced = [](std::string_view in, std::string_view word) {
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
      if (in.substr(i).starts_with(word)) {
        out += ' ';
        i += word.size();
      } else {
        out += in[i++];
      }
    }
    return out;
  };
  const std::string pattern = spaced(spaced(original, "dddd"), "ddd");

  std::vector<Element> elements;
  char previous = ' ';
  char run_letter = 0;
  unsigned run_length = 0;
  auto end_run = [&] {
    if (run_letter && !elements.empty() && elements.back().part != Part::Literal) {
      unsigned width = 0;
      if (run_length == 2) width = 2;
      if (run_length == 4 && run_letter == 'y') width = 4;
      elements.back().width = width;
    }
    run_letter = 0;
    run_length = 0;
  };
  for (char c : pattern) {
    if (run_letter && c != run_letter) end_run();
    if (c >= '0' && c <= '9') {
      const std::uint32_t digit = static_cast<std::uint32_t>(c - '0');
      if (previous >= '0' && previous <= '9' && !elements.empty() && elements.back().part == Part::Literal) {
        auto& v = elements.back().literal;
        const std::uint64_t next = std::uint64_t{v} * 10 + digit;
        v = next > 4294967295u ? 4294967295u : static_cast<std::uint32_t>(next);
      } else {
        elements.push_back({Part::Literal, 0, false, digit});
      }
    } else if (const auto part = part_of(c)) {
      if (c == run_letter) {
        ++run_length;
      } else {
        run_letter = c;
        run_length = 1;
        if (elements.empty() || elements.back().part != *part) {
          if (part_of(previous) && !elements.empty() && elements.back().part != Part::Literal)
            elements.back().followed_by_field = true;
          elements.push_back({*part, 0, false, 0});
        }
      }
    }
    previous = c;
  }
  end_run();
  return elements;
}

std::optional<std::uint32_t> read_u32(std::string_view digits) {
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return v;
}

struct TokenQueue {
  std::deque<std::string> numbers;
  bool split = false;

  // The next number for an element of reading width w.
  std::optional<std::uint32_t> take(unsigned w, bool followed, int noted_counter, unsigned next_width) {
    std::string token = std::move(numbers.front());
    numbers.pop_front();
    const std::size_t length = token.size();
    const bool was_split = split;
    split = false;
    if (w != 0 && w < length && followed &&
        (was_split || (length - w >= next_width && static_cast<long>(numbers.size()) < noted_counter - 1))) {
      numbers.push_front(token.substr(w));
      split = true;
      return read_u32(std::string_view(token).substr(0, w));
    }
    if (was_split && w != 0 && w != length) return std::nullopt;
    return read_u32(token);
  }
};

}  // namespace

std::uint32_t days_in_month(std::int32_t year, std::uint32_t month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: {
      const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      return leap ? 29 : 28;
    }
    default: return month >= 1 && month <= 12 ? 31 : 0;
  }
}

unsigned weekday(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  static constexpr int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  std::int64_t y = year;
  if (month == 1 || month == 2) y -= 1;
  const int c = (month >= 1 && month <= 12) ? offsets[month - 1] : 0;
  std::int64_t w = (y + y / 4 - y / 100 + y / 400 + c + static_cast<std::int64_t>(day)) % 7;
  if (w < 0) w += 7;
  return static_cast<unsigned>(w);
}

void month_token(std::string& token, std::deque<std::string>& numbers, std::optional<std::uint32_t>& month) {
  if (token.empty()) return;
  if (token[0] >= '0' && token[0] <= '9') {
    numbers.push_back(std::move(token));
  } else if (token.size() >= 3) {
    const std::string lowered = unicode::to_lower(token);
    for (std::uint32_t m = 0; m < 12; ++m) {
      if (unicode::to_lower(month_names[m]).starts_with(lowered)) {
        month = m + 1;
        break;
      }
    }
  }
  token.clear();
}

std::optional<DateTime> read_date_time(std::string_view raw_value, std::string_view pattern) {
  const std::string_view value = unicode::trim(raw_value);
  if (value.empty()) return std::nullopt;

  const std::string lower = unicode::to_lower(value);
  auto marker = [&](char letter, std::string_view pair) {
    if (lower.find(pair) != std::string::npos) return true;
    if (lower.empty() || lower.back() != letter) return false;
    const std::string_view before = unicode::trim(std::string_view(lower).substr(0, lower.size() - 1));
    // Only the end is trimmed; leading white space was removed already.
    return !before.empty() && before.back() >= '0' && before.back() <= '9';
  };
  const bool pm = marker('p', "pm");
  const bool am = marker('a', "am");

  std::deque<std::string> numbers;
  std::optional<std::uint32_t> named_month;
  std::string token;
  bool token_digits = false;
  std::size_t pos = 0;
  while (pos < value.size()) {
    const std::size_t start = pos;
    const char32_t c = cos::utf8::next(value, pos);
    const bool digit = is_digit(c);
    if (!digit && !is_word_char(c)) {
      month_token(token, numbers, named_month);
      continue;
    }
    if (!token.empty() && digit != token_digits) month_token(token, numbers, named_month);
    token_digits = digit;
    token.append(value.substr(start, pos - start));
  }
  month_token(token, numbers, named_month);

  const auto elements = pattern_elements(pattern);
  int date_counter = 0;
  int time_counter = 0;
  for (const auto& e : elements) {
    if (e.part == Part::Day || e.part == Part::Year || (e.part == Part::Month && !named_month)) ++date_counter;
    if (e.part == Part::Hour || e.part == Part::Minute || e.part == Part::Second) ++time_counter;
  }

  DateTime result;
  result.month = named_month.value_or(1);
  bool year_read = false;
  TokenQueue queue{std::move(numbers), false};
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto& e = elements[i];
    const unsigned next_width = i + 1 < elements.size() ? elements[i + 1].width : 0;
    if (e.part == Part::Literal) {
      if (!queue.numbers.empty()) {
        const auto first = read_u32(queue.numbers.front());
        if (first && *first == e.literal) {
          queue.numbers.pop_front();
          queue.split = false;
        }
      }
      continue;
    }
    if (e.part == Part::Month && named_month) continue;
    const bool is_date = e.part == Part::Day || e.part == Part::Month || e.part == Part::Year;
    int& counter = is_date ? date_counter : time_counter;
    const int noted = counter;
    if (counter > 0) --counter;
    const bool time_part = !is_date;
    if (queue.numbers.empty()) {
      if (time_part) continue;
      return std::nullopt;
    }
    const auto n = queue.take(e.width, e.followed_by_field, noted, next_width);
    if (!n) return std::nullopt;
    switch (e.part) {
      case Part::Hour: result.hour = *n; break;
      case Part::Minute: result.minute = *n; break;
      case Part::Second: result.second = *n; break;
      case Part::Day: result.day = *n; break;
      case Part::Month: result.month = *n; break;
      case Part::Year: {
        if (*n >= 2147483648u) return std::nullopt;
        std::int32_t y = static_cast<std::int32_t>(*n);
        if (y <= 49)
          y += 2000;
        else if (y <= 99)
          y += 1900;
        result.year = y;
        year_read = true;
        break;
      }
      case Part::Literal: break;
    }
  }
  if (!queue.numbers.empty()) return std::nullopt;
  if (!year_read) result.year = 2000;

  if (pm && result.hour < 12) result.hour += 12;
  if (am && result.hour == 12) result.hour = 0;
  if (pattern.find_first_of("dmy") != std::string_view::npos) {
    if (result.month < 1 || result.month > 12) return std::nullopt;
    if (result.day < 1 || result.day > days_in_month(result.year, result.month)) return std::nullopt;
  }
  if (result.hour > 23 || result.minute > 59 || result.second > 59) return std::nullopt;
  return result;
}

std::string write_date_time(const DateTime& dt, std::string_view pattern) {
  std::string out;
  auto number = [&](std::uint64_t v, bool two) { out += two ? fmt::format("{:02}", v) : fmt::format("{}", v); };
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    i += run;
    switch (c) {
      case 'd':
        if (run <= 2) {
          number(dt.day, run == 2);
        } else {
          const std::string_view name = weekday_names[weekday(dt.year, dt.month, dt.day)];
          out += run == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'm':
        if (run <= 2 || dt.month < 1 || dt.month > 12) {
          number(dt.month, run == 2);
        } else {
          const std::string_view name = month_names[dt.month - 1];
          out += run == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'y':
        if (run < 4) {
          std::int64_t y = dt.year % 100;
          if (y < 0) y += 100;
          number(static_cast<std::uint64_t>(y), true);
        } else if (dt.year < 0) {
          out += fmt::format("-{:04}", -static_cast<std::int64_t>(dt.year));
        } else {
          out += fmt::format("{:04}", dt.year);
        }
        break;
      case 'H': number(dt.hour, run == 2); break;
      case 'h': {
        std::uint32_t h = dt.hour % 12;
        if (h == 0) h = 12;
        if (dt.hour > 23) h = dt.hour;  // out of range: written as it is
        number(h, run == 2);
        break;
      }
      case 'M': number(dt.minute, run == 2); break;
      case 's': number(dt.second, run == 2); break;
      case 't':
        if (run == 2)
          out += dt.hour < 12 ? "am" : "pm";
        else
          out += dt.hour < 12 ? "a" : "p";
        break;
      default: out.append(run, c); break;
    }
  }
  return out;
}

}  // namespace quill::forms
