#pragma once
// Finding a call of an Acrobat form-library function in a script and reading
// its arguments, purely by the text: nothing is evaluated.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quill::forms {

struct AfArgument {
  struct Number {
    double value = 0;
  };
  struct Text {
    std::string text;
  };
  struct Bool {
    bool value = false;
  };
  struct List {
    std::vector<AfArgument> items;
  };
  std::variant<Number, Text, Bool, List> value;
};
using AfArguments = std::vector<AfArgument>;

// The arguments of the first call of the function in the script; none when
// the name is absent, follows an identifier character, or its arguments do
// not read. Only the first occurrence followed by "(" is looked at.
std::optional<AfArguments> find_call(std::string_view script, std::string_view function);
// An argument list from `pos` up to and including `closing`; on success pos
// stands after it.
std::optional<AfArguments> parse_arguments(std::string_view text, std::size_t& pos, unsigned depth, char closing);
// A string literal whose opening quote stands at `pos`; on success pos stands
// after the closing quote.
std::optional<std::string> parse_script_string(std::string_view text, std::size_t& pos);

// Conversions shared by the recognisers.
std::optional<double> as_number(const AfArgument& argument);
std::optional<std::string> as_text(const AfArgument& argument);
// Argument `index` (from 0) truncated and clamped to 0..255; 0 when missing.
std::uint8_t index_argument(const AfArguments& arguments, std::size_t index);
bool truth_of(const AfArgument& argument);

// Decimal text of a number without exponent: the shortest that reads back
// to the same value ("2", "2.5", "0.1").
std::string shortest_decimal(double value);
// Reads a decimal floating-point number (sign, digits with an optional
// point, optional exponent) that fills the whole text; the words inf,
// infinity and nan in any letter case also read.
std::optional<double> parse_decimal(std::string_view text, bool allow_words);

}  // namespace quill::forms
