#pragma once
// The text form of PDF names used throughout the form library and by form
// data exchange.

#include <string>
#include <string_view>

namespace quill::forms {

// Valid UTF-8: the characters with every "#" written "#23". Otherwise each
// byte from "!" to "~" other than "#" stands for itself and every other byte
// is written "#" and two upper-case hexadecimal digits.
std::string escape_name(std::string_view bytes);
// Undoes escape_name: "#" and two hexadecimal digits (either case) become
// that byte; everything else is copied.
std::string unescape_name(std::string_view text);

}  // namespace quill::forms
