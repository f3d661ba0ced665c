#include "xfa/xfa_error.hpp"

namespace quill::xfa {

std::string XfaError::message() const {
  switch (kind) {
    case Kind::NotXfa:
      return "the document is not an XFA form";
    case Kind::TemplateUnreadable:
      return "the XFA template could not be read";
    case Kind::DynamicForm:
      return "this dynamic XFA form can't be converted yet";
  }
  return "the XFA template could not be read";
}

}  // namespace quill::xfa
