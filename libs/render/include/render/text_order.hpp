// How the text layout compares floats when it sorts or looks for a smallest
// or largest value: by the IEEE 754 total order, so NaNs and signed zeros
// have a fixed place and no ordering can be inconsistent.
#pragma once

#include <bit>
#include <cstdint>

namespace quill::render {

// A signed integer that orders like the float under the total order:
// -NaN < -inf < ... < -0.0 < +0.0 < ... < +inf < +NaN.
inline std::int32_t total_order_key(float value) {
  const auto k = std::bit_cast<std::int32_t>(value);
  return k ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(k >> 31) >> 1);
}

inline std::int64_t total_order_key(double value) {
  const auto k = std::bit_cast<std::int64_t>(value);
  return k ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(k >> 63) >> 1);
}

template <class F>
bool total_less(F a, F b) {
  return total_order_key(a) < total_order_key(b);
}

// Smallest and largest under the total order (ties keep the first).
template <class F>
F total_min(F a, F b) {
  return total_less(b, a) ? b : a;
}

template <class F>
F total_max(F a, F b) {
  return total_less(a, b) ? b : a;
}

}  // namespace quill::render
