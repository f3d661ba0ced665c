// What a PDF file contains: version, page geometry and structure.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include <cos/shared_bytes.hpp>

#include "render/inspection.hpp"

namespace quill::render {

// Parses the file with the page interpreter's parser for the version and
// pages, then reads its structure with our own reading, or with MuPDF's
// when ours cannot serve (load failure, repairs, a page count that differs,
// an object that cannot be read). A failing or crashing structure pass
// leaves the basic report with one note. Runs on the calling thread; the
// bytes are shared, not copied, and nothing is kept after the call.
std::expected<DocumentInspection, InspectError> inspect_document(const cos::SharedBytes& bytes,
                                                                 const std::optional<std::string>& password);

}  // namespace quill::render
