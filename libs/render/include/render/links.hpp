// Link annotations as link entries: a page of this document, a URI, a
// layer change, a go-to into another file, or the name of another action.
#pragma once

#include <cstdint>

#include <cos/object.hpp>

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// Appends the link of one Link annotation (at `index` of page `page`'s
// /Annots) to the report's `links`, when it has a /Rect and a readable
// target; a JavaScript action sets `has_javascript`.
void read_link(const InspectContext& context, const cos::Dictionary& annotation, std::uint64_t page,
               std::uint64_t index, DocumentInspection& report);

}  // namespace quill::render
