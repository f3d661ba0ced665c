#include "print/read_matrix.hpp"

namespace quill::print {

std::optional<content::Matrix> read_matrix(const cos::Document& document, const cos::Object& value) {
  const cos::ObjectPtr loaded = document.resolve(value);
  const cos::Array* array = loaded->as_array();
  if (array == nullptr) return std::nullopt;
  return content::matrix_from_operands(*array);
}

}  // namespace quill::print
