#include "forms/missing_field_appearances.hpp"

namespace quill::forms {

std::optional<cos::Document> add_missing_field_appearances(const cos::Document&) { return std::nullopt; }

}  // namespace quill::forms
