#include "fonts/literal_string.hpp"

namespace quill::fonts {

std::string pdf_literal_string(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out.push_back('(');
  for (char b : bytes) {
    switch (b) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '(':
      case ')':
      case '\\':
        out.push_back('\\');
        out.push_back(b);
        break;
      default: out.push_back(b);
    }
  }
  out.push_back(')');
  return out;
}

}  // namespace quill::fonts
