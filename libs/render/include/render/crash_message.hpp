// The text of a caught crash.
#pragma once

#include <exception>
#include <string>

namespace quill::render {

// The crash's text when it carries one (an exception's what(), a thrown
// string), otherwise "unknown panic".
std::string crash_message(const std::exception_ptr& payload);

}  // namespace quill::render
