// The faces MuPDF itself draws for CJK fonts a document does not embed,
// when the renderer leaves them to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quill::render {

// "{family} {style}" of MuPDF's built-in face for a character collection
// ordering ("GB1", "CNS1", "Japan1" or "Korea1"); none for any other
// ordering or when MuPDF has no such face. Read once per process; safe from
// any thread.
std::optional<std::string> mupdf_cjk_face(std::string_view ordering);

}  // namespace quill::render
