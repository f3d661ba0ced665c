#pragma once
// Small operations on form models and the values around them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form_model.hpp"

namespace quill::forms {

// Full names of the second model's fields whose calculation (recognised or
// script) differs from the same field's (by object id) in the first.
std::vector<std::string> changed_calculations(const std::vector<FormField>& first,
                                              const std::vector<FormField>& second);
// base + n when no field is named so, nor lies below a field so named.
std::optional<std::string> free_name_candidate(const std::vector<FormField>& fields, std::string_view base,
                                               std::uint64_t n);
// Each distinct text once, at its first place.
std::vector<std::string> unique_texts(const std::vector<std::string>& texts);
// The first value of every field named `name` or lying below it, in model
// order; fields without a value give nothing.
std::vector<std::string> group_values(const std::vector<FormField>& fields, std::string_view name);

// A path being collected while detecting field boxes in page content.
struct Subpath {
  static constexpr std::size_t max_vertices = 17;
  std::vector<std::array<double, 2>> vertices;
  std::vector<std::array<double, 4>> horizontal_segments;  // x0, y, x1, y
  bool irregular = false;  // a curve, a line after closing, or too many vertices
  bool closed = false;
  std::string trailing;    // carried along unchanged
};
// Moves the subpath into `collected` unless it is trivial; leaves it empty.
void finish_subpath(Subpath& subpath, std::vector<Subpath>& collected);

}  // namespace quill::forms
