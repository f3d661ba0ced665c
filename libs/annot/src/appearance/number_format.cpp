#include "annot/number_format.hpp"

#include <charconv>
#include <cmath>

namespace quill::annot {

std::string fmt_number(double value) {
  if (std::fabs(value) < 0.0005) return "0";
  char buffer[512];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  if (result.ec != std::errc{}) return "0";
  std::string text(buffer, result.ptr);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") return "0";
  return text;
}

}  // namespace quill::annot
