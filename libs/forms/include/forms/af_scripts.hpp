#pragma once
// Writing the scripts that the recognisers read back: format, keystroke,
// range validation and calculation scripts, and their string literals.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/field_format.hpp"

namespace quill::forms {

// A double-quoted script string literal that parse_script_string reads back.
std::string quote_script_string(std::string_view text);
inline std::string js_string_literal(std::string_view text) { return quote_script_string(text); }
std::optional<std::string> range_validation_script(const std::optional<RangeValidation>& range);
std::optional<std::string> calculation_script(const Calculation& calculation);
// The notation with every field name replaced by the script that reads it.
std::string sfn_to_script(std::string_view notation);
// The field names a calculation reads, each once, in order of first use.
std::vector<std::string> calculation_inputs(const Calculation& calculation);
// (Format script, Keystroke script); none for no format.
std::optional<std::pair<std::string, std::string>> format_scripts(const FieldFormat& format);

}  // namespace quill::forms
