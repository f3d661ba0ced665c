#include "engine/open_error.hpp"

#include <string_view>

namespace quill::engine {

std::string OpenError::message() const {
  switch (kind) {
    case Kind::NotReadable:
      return "the file is not a readable PDF: " + detail;
    case Kind::PasswordRequired:
      return "the document is protected by a password";
    case Kind::WrongPassword:
      return "the password is incorrect";
    case Kind::Other:
      return detail;
  }
  return detail;
}

OpenError OpenError::from_inspection(const render::InspectError& error) {
  using K = render::InspectError::Kind;
  switch (error.kind) {
    case K::PasswordRequired:
      return {Kind::PasswordRequired, {}};
    case K::WrongPassword:
      return {Kind::WrongPassword, {}};
    case K::UnsupportedEncryption:
      return {Kind::NotReadable, error.message};
    case K::Unreadable:
      break;
  }
  // The renderer's crash and page-count texts are whole sentences.
  const std::string_view text = error.message;
  if (text.starts_with("the parser crashed: ") || text.starts_with("the edit changed the page count"))
    return {Kind::Other, error.message};
  return {Kind::NotReadable, error.message};
}

}  // namespace quill::engine
