// The annotation pass of the inspection: comments and markup (with the Fill
// & Sign tool's items recognised), links, and file attachment annotations.
#pragma once

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// Reads every page's /Annots once, in page order: Link annotations go to
// `links`, file attachment annotations to `attachments` as well, a few
// subtypes (3D, Popup, Movie, Widget, Screen, TrapNet, RichMedia, Watermark,
// PrinterMark) are left out, and every other annotation is appended to
// `annotations`, which is then sorted by page and top edge, top first.
void collect_annotations(const InspectContext& context, DocumentInspection& report);

// The annotation order: page ascending, then the rectangle's top edge
// descending by the IEEE total order; stable.
void sort_annotations(std::vector<AnnotationEntry>& annotations);

}  // namespace quill::render
