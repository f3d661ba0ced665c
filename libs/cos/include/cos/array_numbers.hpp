// The numbers of an array: what /BBox, /Rect, /QuadPoints and colour readers
// want of an array whose items should all be numbers.
#pragma once

#include <vector>

#include "cos/object.hpp"

namespace quill::cos {

// The Integer (as a double) and Real items, in order; every other item,
// references included, is skipped (references are not followed).
std::vector<double> array_numbers(const Array& items);

}  // namespace quill::cos
