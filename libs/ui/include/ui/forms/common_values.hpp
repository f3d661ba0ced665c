#pragma once
// Whether the fields selected together share a value, for the properties
// panel of several fields.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <cos/document.hpp>
#include <forms/check_appearance.hpp>
#include <forms/form_model.hpp>

namespace quill::ui::forms {

// A field colour: code 2 absent, 0 no colour, any other value a colour.
struct FieldColor {
  std::uint8_t code = 2;
  std::array<float, 3> components{};
};

template <typename T>
struct Common {
  T value;
  bool mixed = false;
};

// Absent for no selection or an absent first colour; otherwise the first
// colour, mixed when a later one doesn't match it.
std::optional<Common<FieldColor>> common_color(const std::vector<FieldColor>& colors);

// A field's check style: the style of a check box or radio button, none for
// every other field (and for a name the form doesn't hold). "None" is its own
// value: it never stands for the Check style, which shares the number 0.
using FieldCheckStyle = std::optional<quill::forms::CheckStyle>;

// The one place a field check style becomes a byte of the field dialogs:
// the style's own number, 255 for none.
inline constexpr std::uint8_t kNoCheckStyle = 255;
std::uint8_t check_style_code(FieldCheckStyle style);

// The first named field's check style, mixed at the first later field whose
// style differs (a field without one matches only a first field without one).
std::optional<Common<FieldCheckStyle>> common_check_style(const cos::Document& document,
                                                          const quill::forms::FormModel& model,
                                                          const std::vector<std::string>& selected);

// The multi-line flag (bit 13) of the first named field, mixed when a later one differs.
std::optional<Common<bool>> common_multiline_flag(const quill::forms::FormModel& model,
                                                  const std::vector<std::string>& selected);

}  // namespace quill::ui::forms
