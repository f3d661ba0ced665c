#pragma once
// The error of the object library. Every fallible operation of cos returns it
// as a value; libraries above wrap it and show message() unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace quill::cos {

struct ObjectId;

// The load warning and the save error of a file whose encryption dictionary a
// repair could not recover.
inline constexpr const char* encryption_lost_text =
    "the encryption dictionary of this file is lost; it is opened read-only and cannot be saved";

struct Error {
  struct NotPdf {};
  struct Syntax {
    std::string message;
    std::size_t offset = 0;
  };
  struct MissingObject {
    std::uint32_t number = 0;
  };
  // The index holds the object and its header stands in the file, but its
  // value does not parse.
  struct UnreadableObject {
    std::uint32_t number = 0;
    std::string reason;  // the parser's error text
  };
  // The file as a whole lacks what a document needs ("no objects found",
  // "no document catalog found").
  struct Structure {
    std::string message;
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
  // A save of a document whose encryption dictionary was lost in a repair:
  // its strings and streams may be ciphertext that must not be written as
  // plain data.
  struct EncryptionLost {};

  using Detail = std::variant<NotPdf, Syntax, MissingObject, UnreadableObject, Structure, NotADictionary, Decode,
                              PasswordRequired, WrongPassword, UnsupportedSecurity, LockPoisoned,
                              ReadOnlyDecodeLimit, EncryptionLost>;
  Detail detail;

  // The display text, e.g. "syntax error at byte 12: expected object header".
  std::string message() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(detail);
  }

  static Error syntax(std::string message, std::size_t offset) { return {Syntax{std::move(message), offset}}; }
  static Error missing_object(std::uint32_t number) { return {MissingObject{number}}; }
  static Error unreadable_object(std::uint32_t number, std::string reason) {
    return {UnreadableObject{number, std::move(reason)}};
  }
  static Error structure(std::string message) { return {Structure{std::move(message)}}; }
  static Error not_a_dictionary(const ObjectId& id);
  static Error decode(std::string message) { return {Decode{std::move(message)}}; }
  static Error unsupported_security(std::string detail) { return {UnsupportedSecurity{std::move(detail)}}; }
};

}  // namespace quill::cos
