#pragma once
// The one place that decides which feature library performs which edit.
// Works on a working copy of the document and the edit context; neither
// saves nor reopens. A family whose library is not part of this build
// answers with an error naming the missing feature, never with success.

#include <cos/document.hpp>
#include <expected>

#include "engine/edit_context.hpp"
#include "engine/edit_op.hpp"
#include "engine/error.hpp"

namespace quill::engine {

std::expected<void, Error> edit_op_dispatch(cos::Document& document, const EditOp& op, EditContext& context);

// 32 unpredictable bytes from the system's random source.
std::expected<std::array<std::uint8_t, 32>, Error> random_key_bytes();

}  // namespace quill::engine
