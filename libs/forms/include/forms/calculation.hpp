#pragma once
// Native evaluation of recognised calculations: the five AFSimple_Calculate
// operations over named fields, and arithmetic in simplified field notation.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/field_format.hpp"

namespace quill::forms {

struct SfnToken {
  enum class Kind : std::uint8_t { Number, Operator, Name };
  Kind kind = Kind::Number;
  std::string text;  // the number's digits, the operator, or the name with its escapes removed
  std::size_t start = 0;  // byte span in the notation text
  std::size_t end = 0;
};
std::vector<SfnToken> tokenize_sfn(std::string_view text);

// One token of an expression being evaluated.
struct CalcToken {
  enum class Kind : std::uint8_t { Number, Operator };
  Kind kind = Kind::Number;
  char op = 0;
  double value = 0;
};
using EvalToken = CalcToken;

// expression = term {("+" | "-") term}; term = factor {("*" | "/") factor};
// factor = number | "(" expression ")" | "-" factor. A factor deeper than 64
// fails; reading stops before the first token that does not continue the
// expression (the caller compares the position with the token count).
std::optional<double> eval_expression(const std::vector<CalcToken>& tokens, std::size_t& position, unsigned depth);
std::optional<double> eval_factor(const std::vector<CalcToken>& tokens, std::size_t& position, unsigned depth);
inline std::optional<double> evaluate_sfn_tokens(const std::vector<CalcToken>& tokens, std::size_t& position,
                                                 unsigned depth) {
  return eval_expression(tokens, position, depth);
}

// The value texts of a field name (a name reaches the field and those below it).
using ValueLookup = std::function<std::vector<std::string>(std::string_view name)>;

// read_number of the first value the lookup gives; 0 otherwise.
double field_number_by_name(const ValueLookup& lookup, std::string_view name);
// The text to store, or none when the calculation can't be computed.
std::optional<std::string> evaluate_calculation(const Calculation& calculation, const ValueLookup& lookup);

}  // namespace quill::forms
