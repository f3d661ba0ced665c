#pragma once
// The document information the session shows: one Info entry as the
// properties display it. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

#include <cos/document.hpp>

namespace quill::engine {

// The Info entry under the key, decoded, with NULs and then white space
// trimmed from both ends; absent when nothing is left.
std::optional<std::string> info_field(const cos::Document& document, std::string_view key);

}  // namespace quill::engine
