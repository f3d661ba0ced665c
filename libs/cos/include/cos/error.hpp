#pragma once
// The error of the object library. Every fallible operation of cos returns it
// as a value; libraries above wrap it and show message() unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace quill::cos {

struct ObjectId;

struct Error {
  struct NotPdf {};
  struct Syntax {
    std::string message;
    std::size_t offset = 0;
  };
  struct MissingObject {
    std::uint32_t number = 0;
  };
  struct NotADictionary {
    std::uint32_t number = 0;
    std::uint16_t generation = 0;
  };
  struct Decode {
    std::string message;  // the stream filters' text
  };
  struct PasswordRequired {};
  struct WrongPassword {};
  struct UnsupportedSecurity {
    std::string detail;
  };
  struct LockPoisoned {};
  struct ReadOnlyDecodeLimit {};

  using Detail = std::variant<NotPdf, Syntax, MissingObject, NotADictionary, Decode, PasswordRequired,
                              WrongPassword, UnsupportedSecurity, LockPoisoned, ReadOnlyDecodeLimit>;
  Detail detail;

  // The display text, e.g. "syntax error at byte 12: expected object header".
  std::string message() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(detail);
  }

  static Error syntax(std::string message, std::size_t offset) { return {Syntax{std::move(message), offset}}; }
  static Error missing_object(std::uint32_t number) { return {MissingObject{number}}; }
  static Error not_a_dictionary(const ObjectId& id);
  static Error decode(std::string message) { return {Decode{std::move(message)}}; }
  static Error unsupported_security(std::string detail) { return {UnsupportedSecurity{std::move(detail)}}; }
};

}  // namespace quill::cos
