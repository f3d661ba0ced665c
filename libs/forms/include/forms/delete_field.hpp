#pragma once
// Deleting a form field: it stops being visible or active, while its field
// and widget objects stay in the file, merely unreachable.

#include <expected>
#include <string_view>

#include <cos/document.hpp>

#include "forms/error.hpp"

namespace quill::forms {

// Removes the field with that full name: its widgets from every page's
// Annots, the field from its parent's Kids or the AcroForm's Fields, and
// its and its widgets' references from the calculation order. NoSuchField
// when no field has that name. Changes the document in place.
std::expected<void, FormError> delete_field(cos::Document& document, std::string_view full_name);

}  // namespace quill::forms
