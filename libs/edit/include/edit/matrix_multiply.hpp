#pragma once
// Composing placement matrices. Pure function; any thread.

#include <content/matrix.hpp>

namespace quill::edit {

// a x b: the matrix that applies a first and then b.
content::Matrix matrix_multiply(const content::Matrix& a, const content::Matrix& b);

}  // namespace quill::edit
