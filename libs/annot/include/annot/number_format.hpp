#pragma once
// Numbers as written into appearance content and dash arrays: at most three
// decimals, trailing zeros and point dropped, magnitudes below 0.0005 as 0,
// never "-0". Locale-independent.

#include <string>

namespace quill::annot {

std::string fmt_number(double value);

}  // namespace quill::annot
