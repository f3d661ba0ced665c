#include "edit/matrix_multiply.hpp"

namespace quill::edit {

content::Matrix matrix_multiply(const content::Matrix& a, const content::Matrix& b) {
  return {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
          a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
          a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
}

}  // namespace quill::edit
