#pragma once
// Whether the fields selected together share a value, for the properties
// panel of several fields.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The multi-line flag (bit 13) of the first named field, mixed when a later one differs.
std::optional<Common<bool>> common_multiline_flag(const quill::forms::FormModel& model,
                                                  const std::vector<std::string>& selected);

}  // namespace quill::ui::forms
