// Double to float for coordinates that may lie beyond float range (absurd
// transforms on hostile pages): such values become infinities instead of
// being converted with undefined behaviour.
#pragma once

#include <limits>

namespace quill::render {

inline float narrow_to_float(double v) {
  constexpr double largest = std::numeric_limits<float>::max();
  if (v > largest) return std::numeric_limits<float>::infinity();
  if (v < -largest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);  // NaN stays NaN
}

}  // namespace quill::render
