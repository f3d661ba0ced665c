#pragma once
// The checks of a value entered into a text field against its recognised
// format and range validation. Pure: they read no document.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "forms/field_format.hpp"

namespace quill::forms {

// The one way the library writes a number back as a value or into a
// message: whole numbers below 10^15 in magnitude as integer digits, others
// as the shortest decimal that reads back the same, never with an exponent.
std::string canonical_number_text(double number);

struct AcceptedText {
  std::string text;
};
struct RefusalMessage {
  std::string message;
};
// The accepted text to store, or the message of the refusal.
std::variant<AcceptedText, RefusalMessage> check_format(const FieldFormat& format, std::string_view field_name,
                                                        std::string_view value);
// None when the value passes, else the message.
std::optional<std::string> check_range(const std::optional<RangeValidation>& range, std::string_view value);

}  // namespace quill::forms
