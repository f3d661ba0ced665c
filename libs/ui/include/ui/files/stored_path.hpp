#pragma once
// The one form in which the settings keep a path and compare paths with it.

#include <string>
#include <string_view>

namespace quill::ui::files {

// The absolute form of the path (relative to the current folder), with
// invalid UTF-8 replaced; the text unchanged when it can't be made
// absolute; the empty path stays empty.
std::string stored_path(std::string_view path);

}  // namespace quill::ui::files
