// The fonts the pages use, each once, with type, encoding, embedding and,
// for fonts not embedded, the face the renderer draws in their place and
// why.
#pragma once

#include <cstdint>
#include <string_view>

#include <fonts/substitution.hpp>

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// Appends every distinct (name, subtype, embedded) font of the pages'
// resources, in page and resource-name order, then sorts `fonts` by name.
void collect_fonts(const InspectContext& context, DocumentInspection& report);

// The sentence shown for a substitution reason; empty for Embedded.
std::string_view substitution_reason_text(fonts::SubstituteReason reason);

// What stands in for a font: the face and the reason.
struct FontSubstituteReport {
  std::optional<std::string> substitute;
  std::optional<std::string> reason;
};

// The face the renderer draws for a font that is not embedded (`name`
// without its subset tag): the renderer's own choice, described by the
// substitution rules' reason; fonts the renderer leaves to MuPDF are named
// by MuPDF's face. Embedded fonts get neither.
FontSubstituteReport font_substitute(std::string_view name, const std::optional<std::string>& ordering,
                                     std::uint32_t flags, std::uint32_t weight, bool embedded);

}  // namespace quill::render
