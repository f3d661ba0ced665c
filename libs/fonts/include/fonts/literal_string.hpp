// Bytes written as a PDF literal string. Pure function.
#pragma once

#include <string>
#include <string_view>

namespace quill::fonts {

// "(" + bytes + ")": line feed as "\n", carriage return as "\r", and "(",
// ")" and "\" escaped with a backslash; every other byte is copied unchanged.
std::string pdf_literal_string(std::string_view bytes);

}  // namespace quill::fonts
