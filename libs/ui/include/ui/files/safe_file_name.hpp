#pragma once
// A file name made from a name inside a document (an attachment's), safe to
// suggest in a Save dialog or to show as a tab's name.

#include <string>
#include <string_view>

namespace quill::ui::files {

// Drops control and direction characters, turns \ / : * ? " < > | into "_",
// removes white space at both ends and trailing dots, prefixes a reserved device name
// with "_", and gives "attachment" when nothing is left.
std::string safe_file_name(std::string_view name);

}  // namespace quill::ui::files
