#pragma once
// The one error of the signature library. DER, CMS, certificates, keys and
// signing all fail with it; message() is the only form users see.

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "cos/error.hpp"

namespace quill::sign {

struct SignError {
  struct Malformed {
    std::string detail;
  };
  struct Unsupported {
    std::string detail;
  };
  struct WrongPassword {};
  struct Crypto {
    std::string message;
  };
  struct Signing {
    std::string message;
  };
  struct Cos {
    cos::Error error;
  };

  using Detail = std::variant<Malformed, Unsupported, WrongPassword, Crypto, Signing, Cos>;
  Detail detail;

  SignError(Detail d) : detail(std::move(d)) {}
  // Object-layer failures pass through unchanged.
  SignError(cos::Error e) : detail(Cos{std::move(e)}) {}

  // "malformed data: {}", "not supported: {}", or the message itself.
  std::string message() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(detail);
  }

  static SignError malformed(std::string detail) { return {Malformed{std::move(detail)}}; }
  static SignError unsupported(std::string detail) { return {Unsupported{std::move(detail)}}; }
  static SignError wrong_password() { return {WrongPassword{}}; }
  static SignError crypto(std::string message) { return {Crypto{std::move(message)}}; }
  static SignError signing(std::string message) { return {Signing{std::move(message)}}; }
};

template <class T>
using Result = std::expected<T, SignError>;

inline std::unexpected<SignError> malformed(std::string detail) {
  return std::unexpected(SignError::malformed(std::move(detail)));
}
inline std::unexpected<SignError> unsupported(std::string detail) {
  return std::unexpected(SignError::unsupported(std::move(detail)));
}

SignError field_not_indirect_error();
SignError field_without_widget_error();
SignError mgf1_hash_error();

}  // namespace quill::sign
