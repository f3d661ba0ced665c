#pragma once
// Reading a matrix entry (a form's /Matrix) from a document.

#include <optional>

#include <content/matrix.hpp>
#include <cos/document.hpp>

namespace quill::print {

// A reference is loaded first; an array of exactly six Integer or Real
// elements gives the matrix, anything else nothing.
std::optional<content::Matrix> read_matrix(const cos::Document& document, const cos::Object& value);

}  // namespace quill::print
