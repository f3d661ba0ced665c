#pragma once
// The automatic fixes the accessibility findings offer: primary language,
// title and tab order become ordinary edit operations, so they go through
// the edit cycle and undo in one step; every other check has none.
//
// Threads: the interface thread, like the record.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "engine/edit_op.hpp"
#include "engine/open_document.hpp"

namespace quill::engine {

// The edit that fixes the finding of the check (its byte value, 0 to 31),
// or the text that says why there is none.
std::expected<EditOp, std::string> accessibility_fix(const OpenDocument& record, std::uint8_t check_kind,
                                                     const std::optional<std::string>& value);

}  // namespace quill::engine
