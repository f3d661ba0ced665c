// Whether the page renderer's reading of a file grants copying text and
// images: for encrypted files that only the renderer could open, so the
// permission is known without the object model. Pure; any thread.
#pragma once

#include <optional>
#include <string>

#include <cos/shared_bytes.hpp>

namespace quill::render {

// True when the file is not encrypted, was opened with the owner password,
// or its permissions include copying; false when they don't; nothing when
// the renderer can't open the file with the password.
std::optional<bool> copy_permitted(const cos::SharedBytes& bytes, const std::optional<std::string>& password);

}  // namespace quill::render
