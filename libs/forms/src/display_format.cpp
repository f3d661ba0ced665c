#include "forms/display_format.hpp"

#include <charconv>
#include <cmath>

#include <cos/utf8.hpp>

#include "forms/af_calls.hpp"
#include "forms/date_time.hpp"
#include "forms/unicode.hpp"

namespace quill::forms {

namespace {

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_letter(char32_t c) { return is_ascii_letter(c) || (c >= 0xAA && unicode::is_alphabetic(c)); }
bool is_letter_or_digit(char32_t c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || (c >= 0xAA && unicode::is_alphabetic(c)) ||
         (c >= 0xB2 && unicode::is_numeric(c));
}

}  // namespace

std::string_view special_mask(std::uint8_t kind) {
  switch (kind) {
    case 0: return "99999";
    case 1: return "99999-9999";
    case 2: return "(999) 999-9999";
    default: return "999-99-9999";
  }
}

std::optional<double> read_number(std::string_view raw) {
  const std::string_view trimmed = unicode::trim(raw);
  if (trimmed.empty()) return std::nullopt;
  std::string text;
  cos::utf8::for_each_char(trimmed, [&](char32_t c) {
    if (unicode::is_white_space(c) || c == U'$' || c == U'%' || c == U'\'' || c == 0xA3 || c == 0xA5 || c == 0x20AC)
      return;
    cos::utf8::append(text, c);
  });
  if (text.empty()) return std::nullopt;
  const bool negative = text.front() == '(' && text.back() == ')';
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] == '(') ++begin;
  std::size_t end = text.size();
  while (end > begin && text[end - 1] == ')') --end;
  text = text.substr(begin, end - begin);

  const std::size_t last_dot = text.rfind('.');
  const std::size_t last_comma = text.rfind(',');
  std::string number;
  if (last_dot == std::string::npos) {
    const bool decimal_comma = last_comma != std::string::npos && text.size() - last_comma - 1 != 3;
    for (char c : text) {
      if (c == ',') {
        if (decimal_comma) number += '.';
      } else {
        number += c;
      }
    }
  } else if (last_comma != std::string::npos && last_comma > last_dot) {
    for (char c : text) {
      if (c == '.') continue;
      number += c == ',' ? '.' : c;
    }
  } else {
    for (char c : text)
      if (c != ',') number += c;
  }
  const auto value = parse_decimal(number, false);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return negative ? -*value : *value;
}

std::string write_number(double number, std::uint8_t decimals, std::uint8_t separator_style) {
  const double p = std::pow(10.0, decimals);
  double magnitude = std::fabs(number);
  const double scaled = magnitude * p;
  if (std::isfinite(scaled) && std::isfinite(p)) magnitude = std::round(scaled) / p;
  if (!std::isfinite(magnitude)) magnitude = std::fabs(number);

  char buffer[1100];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, static_cast<int>(decimals));
  std::string digits = ec == std::errc() ? std::string(buffer, end) : std::string("0");
  const std::size_t point = digits.find('.');
  const std::string integer = digits.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);

  std::string group;
  std::string mark = ".";
  switch (separator_style) {
    case 1: break;
    case 2: group = ".", mark = ","; break;
    case 3: mark = ","; break;
    case 4: group = "'"; break;
    default: group = ","; break;
  }
  std::string out;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (i > 0 && (integer.size() - i) % 3 == 0) out += group;
    out += integer[i];
  }
  if (!fraction.empty()) out += mark + fraction;
  return out;
}

std::optional<std::string> apply_mask(std::string_view mask, std::string_view value) {
  std::string out;
  std::size_t pos = 0;
  auto next_letter_or_digit = [&]() -> std::optional<std::pair<char32_t, std::string_view>> {
    while (pos < value.size()) {
      const std::size_t start = pos;
      const char32_t c = cos::utf8::next(value, pos);
      if (is_letter_or_digit(c)) return std::pair{c, value.substr(start, pos - start)};
    }
    return std::nullopt;
  };
  bool ok = true;
  cos::utf8::for_each_char(mask, [&](char32_t m) {
    if (!ok) return;
    if (m != U'9' && m != U'A' && m != U'O' && m != U'X') {
      cos::utf8::append(out, m);
      return;
    }
    const auto next = next_letter_or_digit();
    if (!next) {
      ok = false;
      return;
    }
    const char32_t c = next->first;
    if ((m == U'9' && !is_ascii_digit(c)) || (m == U'A' && !is_letter(c))) {
      ok = false;
      return;
    }
    out.append(next->second);
  });
  if (!ok) return std::nullopt;
  if (next_letter_or_digit()) return std::nullopt;
  return out;
}

std::string format_value(const FieldFormat& format, std::string_view value) {
  if (value.empty()) return {};
  struct Visitor {
    std::string_view value;
    std::string operator()(const FieldFormat::None&) const { return std::string(value); }
    std::string operator()(const FieldFormat::Number& f) const {
      const auto n = read_number(value);
      if (!n) return std::string(value);
      std::string text = write_number(*n, f.decimals, f.separator_style);
      if (!f.currency.empty()) text = f.currency_before ? f.currency + text : text + f.currency;
      if (*n < 0) text = (f.negative_style == 2 || f.negative_style == 3) ? "(" + text + ")" : "-" + text;
      return text;
    }
    std::string operator()(const FieldFormat::Percent& f) const {
      const auto n = read_number(value);
      if (!n) return std::string(value);
      std::string text = write_number(*n * 100, f.decimals, f.separator_style);
      if (*n < 0) text = "-" + text;
      return text + "%";
    }
    std::string operator()(const FieldFormat::Date& f) const { return date_time(f.pattern); }
    std::string operator()(const FieldFormat::Time& f) const { return date_time(f.pattern); }
    std::string operator()(const FieldFormat::Special& f) const {
      return apply_mask(special_mask(f.kind), value).value_or(std::string(value));
    }
    std::string operator()(const FieldFormat::Mask& f) const {
      return apply_mask(f.mask, value).value_or(std::string(value));
    }
    std::string date_time(const std::string& pattern) const {
      const auto dt = read_date_time(value, pattern);
      if (!dt) return std::string(value);
      return write_date_time(*dt, pattern);
    }
  };
  return std::visit(Visitor{value}, format.value);
}

}  // namespace quill::forms
