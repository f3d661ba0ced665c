#pragma once
// Whether two path texts name the same file, without touching the disk.

#include <string_view>

namespace quill::ui::files {

// The open test: equal bytes, else both made absolute against the current
// folder with "." and ".." resolved, then compared component by component
// (drive letters without regard to case). A path that can't be made
// absolute is never the same file as another.
bool same_file(std::string_view a, std::string_view b);

// The save-target test: "\" and "/" both separate (only "\" after a leading
// "\\?\"); repeated and final separators and "." components after the first
// don't count; ".." stays as written; a drive letter's case doesn't count;
// everything else must match exactly.
bool same_save_target(std::string_view a, std::string_view b);

}  // namespace quill::ui::files
