#pragma once
// What a field's format, validate and calculate scripts were recognised as.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quill::forms {

struct FieldFormat {
  struct None {};
  struct Number {
    std::uint8_t decimals = 0;
    std::uint8_t separator_style = 0;  // 0 1,234.56  1 1234.56  2 1.234,56  3 1234,56  4 1'234.56
    std::uint8_t negative_style = 0;   // 2 and 3: parentheses; others: minus sign
    std::string currency;
    bool currency_before = true;
  };
  struct Percent {
    std::uint8_t decimals = 0;
    std::uint8_t separator_style = 0;
  };
  struct Date {
    std::string pattern;
  };
  struct Time {
    std::string pattern;
  };
  struct Special {
    std::uint8_t kind = 0;  // 0 zip, 1 zip+4, 2 phone, 3 social security number
  };
  struct Mask {
    std::string mask;
  };
  std::variant<None, Number, Percent, Date, Time, Special, Mask> value;

  bool is_none() const { return std::holds_alternative<None>(value); }
};

struct RangeValidation {
  std::optional<double> lower;  // inclusive
  std::optional<double> upper;  // inclusive
};

enum class SimpleOperation : std::uint8_t { Sum, Product, Average, Minimum, Maximum };

struct Calculation {
  struct None {};
  struct Simple {
    SimpleOperation operation = SimpleOperation::Sum;
    std::vector<std::string> fields;
  };
  struct Sfn {
    std::string text;  // trimmed
  };
  std::variant<None, Simple, Sfn> value;

  bool is_none() const { return std::holds_alternative<None>(value); }
};

// The date patterns of AFDate_Format (0..13) and AFTime_Format (0..3).
extern const char* const date_format_patterns[14];
extern const char* const time_format_patterns[4];

// A Format (or Keystroke) script as a built-in format; never None.
std::optional<FieldFormat> af_format_builtins(std::string_view script);
std::optional<RangeValidation> recognise_range_validation(std::string_view script);
// Never None.
std::optional<Calculation> recognise_calculation(std::string_view script);

// "SUM", "PRD", "AVG", "MIN", "MAX".
std::string_view operation_name(SimpleOperation operation);

}  // namespace quill::forms
