// Optional-content layers with their initial visibility, and the radio
// groups of the default configuration.
#pragma once

#include <cos/object.hpp>

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// Appends one entry per /OCGs layer given by reference.
void collect_layers(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report);

// Replaces `radio_groups` with the /RBGroups of the default configuration,
// within `radio_group_budget` references; groups of fewer than two are
// dropped.
void collect_radio_groups(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report);

}  // namespace quill::render
