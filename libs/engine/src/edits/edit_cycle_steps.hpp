#pragma once
// Pieces of the edit cycle with rules of their own.

#include <string>
#include <utility>
#include <vector>

#include "engine/edit_context.hpp"
#include "engine/edit_label.hpp"
#include "engine/edit_op.hpp"
#include "engine/error.hpp"
#include "engine/open_document.hpp"

namespace quill::engine {

// The warning after a page import renamed form fields: the first five
// pairs, then ", and {k} more".
std::string renamed_fields_warning(const std::vector<std::pair<std::string, std::string>>& pairs);

// The label of the edit; a page import that renamed fields says so.
EditLabel label_of(const EditOp& op, const EditContext& context);

// The comments and fields whose appearance this edit left with a character
// the standard fonts can't draw; a named field once. Never fails: what can't
// be read is skipped.
std::vector<UndrawnCharacter> undrawn_characters(const cos::Document& unedited, const cos::Document& working);

// Reads the applied pages back as a viewer would, without the overlays, and
// refuses the edit when any word still lies at least half under a mark.
std::expected<void, Error> verify_redaction(const OpenDocument& record, const cos::Document& working,
                                            const op::ApplyRedactions& op, const EditContext& context);

}  // namespace quill::engine
