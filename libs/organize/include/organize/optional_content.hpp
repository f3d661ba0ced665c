#pragma once
// Making copied optional-content groups (layers) known to the target: each
// copy is listed in the target's /OCProperties /OCGs and /D /Order, and under
// /D /OFF or /D /ON as the source's default configuration had it.

#include <span>
#include <utility>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"

namespace quill::organize {

using GroupPair = std::pair<cos::ObjectId, cos::ObjectId>;  // source group, target group

// Nothing changes for an empty list. NoPageTree without a usable target
// catalog; on failure the target's properties are as they were.
Result<void> register_optional_content(cos::Document& target, const cos::Document& source,
                                       std::span<const GroupPair> groups);

}  // namespace quill::organize
