#include "render/number_text.hpp"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace quill::render {

std::string float_text(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // {fmt} gives the shortest round-trip digits; only the exponent form needs
  // rewriting.
  std::string shortest = fmt::format("{}", value);
  const auto e = shortest.find_first_of("eE");
  if (e == std::string::npos) return shortest;

  std::string mantissa = shortest.substr(0, e);
  const int exponent = std::atoi(shortest.c_str() + e + 1);
  std::string sign;
  if (!mantissa.empty() && mantissa[0] == '-') {
    sign = "-";
    mantissa.erase(0, 1);
  }
  // Digits without the point, and where the point stood.
  std::string digits;
  int point = static_cast<int>(mantissa.size());
  for (std::size_t i = 0; i < mantissa.size(); ++i) {
    if (mantissa[i] == '.') point = static_cast<int>(i);
    else digits.push_back(mantissa[i]);
  }
  point += exponent;
  std::string out = sign;
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= static_cast<int>(digits.size())) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace quill::render
