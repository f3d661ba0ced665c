// Whether an XFA form must be drawn from its template rather than from its
// pages.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <cos/object.hpp>

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// With an /AcroForm /XFA entry: sets `xfa_forbidden` (the configuration's
// dynamicRender is "forbidden") and `xfa_render_required` = /NeedsRendering,
// or no AcroForm fields and not forbidden. Runs after the fields are read.
void collect_xfa_mode(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report);

// The text of an XML packet: UTF-16 by its byte-order mark or a first "<"
// in either byte order, UTF-8 otherwise; broken sequences become U+FFFD.
std::string xml_packet_text(std::span<const std::uint8_t> data);

}  // namespace quill::render
