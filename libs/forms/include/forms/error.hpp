#pragma once
// The error of the form library. Readers never fail; the operations that
// change a document return this as a value.

#include <string>
#include <string_view>
#include <variant>

#include <cos/error.hpp>

namespace quill::forms {

struct Error {
  struct Cos {
    cos::Error error;  // shown as its own message
  };
  struct NoFormFields {};
  struct NoSuchField {
    std::string name;
  };
  struct ReadOnly {
    std::string name;
  };
  struct Other {
    std::string text;  // shown as it is
  };
  using Message = Other;

  using Detail = std::variant<Cos, NoFormFields, NoSuchField, ReadOnly, Other>;
  Detail detail;

  std::string message() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(detail);
  }

  static Error cos(cos::Error e) { return {Cos{std::move(e)}}; }
  static Error other(std::string text) { return {Other{std::move(text)}}; }
  static Error no_such_field(std::string name) { return {NoSuchField{std::move(name)}}; }
  static Error read_only(std::string name) { return {ReadOnly{std::move(name)}}; }
};

using FormError = Error;

// A field name or offered text as messages show it: between double quotes,
// with a backslash before " and \, and control characters written \t, \r,
// \n, \0 or \u{hex}.
std::string quoted(std::string_view text);

}  // namespace quill::forms
