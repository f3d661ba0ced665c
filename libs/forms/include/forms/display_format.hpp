#pragma once
// The display text of a stored field value under the field's recognised
// format, made natively without running any script, and the lenient reading
// of field text as a number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "forms/field_format.hpp"

namespace quill::forms {

// The value as the format shows it; the value itself when it doesn't fit.
std::string format_value(const FieldFormat& format, std::string_view value);
// The one lenient reading of field text as a number; always finite.
std::optional<double> read_number(std::string_view text);
// The magnitude of the number (never a sign) rounded to `decimals` places
// and grouped by the separator style (0 "1,234.56", 1 "1234.56",
// 2 "1.234,56", 3 "1234,56", 4 "1'234.56"; others as 0).
std::string write_number(double number, std::uint8_t decimals, std::uint8_t separator_style);
// The value poured into the mask ("9" digit, "A" letter, "O"/"X" either);
// none when it doesn't fit.
std::optional<std::string> apply_mask(std::string_view mask, std::string_view value);

// The masks of the Special formats, by kind (above 3 as 3).
std::string_view special_mask(std::uint8_t kind);

}  // namespace quill::forms
