#pragma once
// The undo and redo names of the edits. The engine never translates: it
// gives the filled English text, the placeholder's value and the catalogue
// template the interface looks up.

#include <span>

#include "engine/edit_label.hpp"
#include "engine/edit_op.hpp"

namespace quill::engine {

// Every template, in table order (the catalogue's entries).
std::span<const char* const> edit_label_templates();

// The label of an operation; pure.
EditLabel edit_label(const EditOp& op);

// The template with its one brace group replaced by the value, unchanged.
std::string fill_label(const char* template_text, const std::string& value);

}  // namespace quill::engine
