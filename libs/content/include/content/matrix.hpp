#pragma once
// Matrices read from operands ("cm", "Tm") and boxes mapped through them.
// Pure functions; any thread.

#include <array>
#include <optional>
#include <span>

#include <cos/object.hpp>

namespace quill::content {

// [a b c d e f]: (x, y) maps to (a x + c y + e, b x + d y + f).
using Matrix = std::array<double, 6>;
// x0, y0, x1, y1; transform_bbox returns min x, min y, max x, max y.
using Rect = std::array<double, 4>;

// Exactly six operands, each an Integer or a Real; otherwise nothing.
std::optional<Matrix> matrix_from_operands(std::span<const cos::Object> operands);

// The last six operands as a matrix when each is an Integer or a Real
// (operators such as "cm" may carry stray operands in front); fewer than
// six, or any of the six not a number, gives nothing.
std::optional<Matrix> operands_matrix(std::span<const cos::Object> operands);

// The axis-aligned box of the rectangle's four corners mapped by the matrix.
// NaN coordinates are ignored; when every corner maps to NaN on an axis, that
// axis stays at (largest finite, -largest finite).
Rect transform_bbox(const Matrix& matrix, const Rect& rect);

}  // namespace quill::content
