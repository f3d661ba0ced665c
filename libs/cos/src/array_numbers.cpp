#include "cos/array_numbers.hpp"

namespace quill::cos {

std::vector<double> array_numbers(const Array& items) {
  std::vector<double> numbers;
  for (const Object& item : items)
    if (const auto value = item.as_number()) numbers.push_back(*value);
  return numbers;
}

}  // namespace quill::cos
