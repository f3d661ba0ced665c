#include "content/matrix.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quill::content {

std::optional<Matrix> matrix_from_operands(std::span<const cos::Object> operands) {
  if (operands.size() != 6) return std::nullopt;
  Matrix matrix{};
  for (std::size_t i = 0; i < 6; ++i) {
    const auto value = operands[i].as_number();
    if (!value) return std::nullopt;
    matrix[i] = *value;
  }
  return matrix;
}

std::optional<Matrix> operands_matrix(std::span<const cos::Object> operands) {
  if (operands.size() < 6) return std::nullopt;
  return matrix_from_operands(operands.subspan(operands.size() - 6));
}

Rect transform_bbox(const Matrix& m, const Rect& rect) {
  constexpr double largest = std::numeric_limits<double>::max();
  Rect box{largest, largest, -largest, -largest};
  const double xs[] = {rect[0], rect[2]};
  const double ys[] = {rect[1], rect[3]};
  for (const double y : ys) {
    for (const double x : xs) {
      const double mapped_x = m[0] * x + m[2] * y + m[4];
      const double mapped_y = m[1] * x + m[3] * y + m[5];
      if (!std::isnan(mapped_x)) {
        box[0] = std::min(box[0], mapped_x);
        box[2] = std::max(box[2], mapped_x);
      }
      if (!std::isnan(mapped_y)) {
        box[1] = std::min(box[1], mapped_y);
        box[3] = std::max(box[3], mapped_y);
      }
    }
  }
  return box;
}

}  // namespace quill::content
