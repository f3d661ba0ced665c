// The bookmark tree (the catalog's /Outlines), read iteratively within
// `max_outline_items` bookmarks and `max_outline_levels` levels; a loop ends
// its level at the repeated bookmark.
#pragma once

#include <cos/object.hpp>

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// Sets the report's `outline`, and `outline_truncated` when a limit cut it.
void collect_outline(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report);

}  // namespace quill::render
