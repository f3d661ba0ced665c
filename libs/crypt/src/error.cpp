#include "crypt/error.hpp"

namespace quill::crypt {

std::string Error::message() const {
  struct Text {
    std::string operator()(const WrongPassword&) const { return "the password is incorrect"; }
    std::string operator()(const Unsupported& e) const {
      return "unsupported security handler: " + e.detail;
    }
    std::string operator()(const Malformed& e) const {
      return "malformed encryption dictionary: " + e.detail;
    }
  };
  return std::visit(Text{}, kind);
}

}  // namespace quill::crypt
