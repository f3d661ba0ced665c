#pragma once
// Trimming of option, pattern and text values given by name or typed in.

#include <optional>
#include <string>
#include <string_view>

namespace quill::ui::marks {
// Every "<" and ">" at either end removed ("<<1 of n>>" gives "1 of n").
std::string trim_pattern_brackets(std::string_view text);
}  // namespace quill::ui::marks

namespace quill::ui::options {
// Every "%" at the end removed ("150%%" gives "150").
std::string trim_percent_signs(std::string_view text);
// "measure-" removed from the start as often as it repeats.
std::string strip_measure_prefix(std::string_view name);
}  // namespace quill::ui::options

namespace quill::ui::canvas {
// The text only when something but Unicode white space is left of it.
std::optional<std::string> keep_nonblank_text(std::optional<std::string> text);
}  // namespace quill::ui::canvas
