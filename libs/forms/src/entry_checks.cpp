#include "forms/entry_checks.hpp"

#include <cmath>

#include <fmt/format.h>

#include <cos/utf8.hpp>

#include "forms/af_calls.hpp"
#include "forms/display_format.hpp"
#include "forms/date_time.hpp"
#include "forms/unicode.hpp"

namespace quill::forms {

namespace {

std::string format_message(std::string_view name) {
  return fmt::format("The value entered does not match the format of the field [ {} ]", name);
}

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

// The masked text against the mask, character by character.
bool matches_mask(std::string_view mask, std::string_view text) {
  std::size_t m = 0, t = 0;
  while (m < mask.size() && t < text.size()) {
    const char32_t mc = cos::utf8::next(mask, m);
    const char32_t c = cos::utf8::next(text, t);
    bool ok = false;
    switch (mc) {
      case U'9': ok = is_ascii_digit(c); break;
      case U'A': ok = is_ascii_letter(c) || (c >= 0xAA && unicode::is_alphabetic(c)); break;
      case U'O':
        ok = is_ascii_letter(c) || is_ascii_digit(c) || (c >= 0xAA && unicode::is_alphabetic(c)) ||
             (c >= 0xB2 && unicode::is_numeric(c));
        break;
      case U'X': ok = true; break;
      default: ok = c == mc; break;
    }
    if (!ok) return false;
  }
  return m == mask.size() && t == text.size();
}

}  // namespace

std::string canonical_number_text(double number) {
  if (std::isfinite(number) && std::fabs(number) < 1e15 && std::trunc(number) == number) {
    const auto i = static_cast<std::int64_t>(number);
    return fmt::format("{}", i);  // -0.0 becomes 0
  }
  return shortest_decimal(number);
}

std::variant<AcceptedText, RefusalMessage> check_format(const FieldFormat& format, std::string_view name,
                                                        std::string_view value) {
  const std::string_view trimmed = unicode::trim(value);
  if (format.is_none()) return AcceptedText{std::string(value)};
  if (trimmed.empty()) return AcceptedText{};
  if (std::holds_alternative<FieldFormat::Number>(format.value) ||
      std::holds_alternative<FieldFormat::Percent>(format.value)) {
    const auto n = read_number(value);
    if (!n) return RefusalMessage{format_message(name)};
    return AcceptedText{canonical_number_text(*n)};
  }
  const std::string* pattern = nullptr;
  if (const auto* d = std::get_if<FieldFormat::Date>(&format.value)) pattern = &d->pattern;
  if (const auto* t = std::get_if<FieldFormat::Time>(&format.value)) pattern = &t->pattern;
  if (pattern) {
    if (!read_date_time(value, *pattern))
      return RefusalMessage{fmt::format(
          "Invalid date/time: please ensure that the date/time exists. Field [ {} ] should match format {}", name,
          *pattern)};
    return AcceptedText{std::string(trimmed)};
  }
  if (const auto* s = std::get_if<FieldFormat::Special>(&format.value)) {
    const auto mask = special_mask(s->kind);
    const auto masked = apply_mask(mask, value);
    if (!masked || !matches_mask(mask, *masked)) return RefusalMessage{format_message(name)};
    return AcceptedText{std::string(trimmed)};
  }
  const auto& m = std::get<FieldFormat::Mask>(format.value);
  if (!apply_mask(m.mask, value)) return RefusalMessage{format_message(name)};
  return AcceptedText{std::string(trimmed)};
}

std::optional<std::string> check_range(const std::optional<RangeValidation>& range, std::string_view value) {
  if (!range || unicode::trim(value).empty()) return std::nullopt;
  const auto n = read_number(value);
  if (!n) return std::nullopt;
  const bool low = range->lower && *n < *range->lower;
  const bool high = range->upper && *n > *range->upper;
  if (!low && !high) return std::nullopt;
  if (range->lower && range->upper)
    return fmt::format("Invalid value: must be greater than or equal to {} and less than or equal to {}.",
                       canonical_number_text(*range->lower), canonical_number_text(*range->upper));
  if (range->lower)
    return fmt::format("Invalid value: must be greater than or equal to {}.", canonical_number_text(*range->lower));
  return fmt::format("Invalid value: must be less than or equal to {}.", canonical_number_text(*range->upper));
}

}  // namespace quill::forms
