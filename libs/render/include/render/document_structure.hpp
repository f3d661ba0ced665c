// The structure reader of document inspection: fills a report's
// information, flags, page labels, outline, annotations, links,
// attachments, transitions, form fields, XFA mode, layers and fonts from a
// context's object source. It never fails and never writes to the
// document; damaged or unexpected objects simply add nothing, and the limits
// that stop a section are notes in the report.
#pragma once

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// The report's pages must already hold one entry per page; their labels
// are replaced where page labels apply.
void collect_document_structure(const InspectContext& context, DocumentInspection& report);

}  // namespace quill::render
