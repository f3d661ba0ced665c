// Page transitions for presentation mode.
#pragma once

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// One entry per page with a /Trans dictionary, or with a valid /Dur alone.
void collect_transitions(const InspectContext& context, DocumentInspection& report);

}  // namespace quill::render
