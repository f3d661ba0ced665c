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

}  // namespace quill::redact
