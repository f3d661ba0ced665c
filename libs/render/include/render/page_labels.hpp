// Page labels from the catalog's /PageLabels number tree. All or nothing:
// when a limit is hit no label is applied and one note says why.
#pragma once

#include <cos/object.hpp>

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// Replaces the labels of the report's pages that have a custom label and
// adds "Page labels: {notice}." notes; on failure adds only "Page labels
// were skipped: {reason}; using physical page numbers.".
void apply_page_labels(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report);

}  // namespace quill::render
