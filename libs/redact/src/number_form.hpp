#pragma once
// How rewritten content writes numbers: an Integer when the value is
// integral and below 1e15 in magnitude, else a Real rounded half away from
// zero to four places.

#include <cmath>
#include <cstdint>

#include <cos/object.hpp>

namespace quill::redact {

inline cos::Object number_form(double value) {
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e15)
    return cos::Object(static_cast<std::int64_t>(value));
  return cos::Object(std::round(value * 10000) / 10000);
}

// Integer and Real elements, in order; everything else skipped.
inline std::vector<double> array_numbers(const cos::Array& array) {
  std::vector<double> numbers;
  for (const cos::Object& element : array)
    if (const auto value = element.as_number()) numbers.push_back(*value);
  return numbers;
}

}  // namespace quill::redact
