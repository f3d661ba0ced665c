#pragma once
// The error of the XFA library.

#include <cstdint>
#include <string>

namespace quill::xfa {

struct XfaError {
  enum class Kind : std::uint8_t { NotXfa = 0, TemplateUnreadable = 1, DynamicForm = 2 };
  Kind kind = Kind::NotXfa;

  // "the document is not an XFA form", "the XFA template could not be read",
  // "this dynamic XFA form can't be converted yet".
  std::string message() const;
};

}  // namespace quill::xfa
