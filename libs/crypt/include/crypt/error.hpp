#pragma once

#include <string>
#include <variant>

namespace quill::crypt {

// The security handler's error. Texts never hold a password or key.
struct Error {
  struct WrongPassword {
    bool operator==(const WrongPassword&) const = default;
  };
  // The filter or revision is not one the handler implements.
  struct Unsupported {
    std::string detail;
    bool operator==(const Unsupported&) const = default;
  };
  // Strings of the encryption dictionary are too short to be used.
  struct Malformed {
    std::string detail;
    bool operator==(const Malformed&) const = default;
  };

  std::variant<WrongPassword, Unsupported, Malformed> kind;

  // "the password is incorrect", "unsupported security handler: {detail}"
  // or "malformed encryption dictionary: {detail}".
  std::string message() const;

  bool operator==(const Error&) const = default;
};

}  // namespace quill::crypt
