#pragma once
// The error of the edit library: a missing page, a free text, or an error of
// the object library shown as its own text.

#include <cstdint>
#include <string>
#include <variant>

#include <cos/error.hpp>

namespace quill::edit {

struct Error {
  struct PageMissing {
    std::uint64_t page = 0;  // one-based
  };
  struct Text {
    std::string text;  // shown as it is
  };
  struct Cos {
    cos::Error error;
  };
  using Detail = std::variant<PageMissing, Text, Cos>;
  Detail detail;

  // "page {} does not exist", the text as it is, or the object error's text.
  std::string message() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(detail);
  }

  static Error page_missing(std::uint64_t page_number) { return {PageMissing{page_number}}; }
  static Error text(std::string text) { return {Text{std::move(text)}}; }
  static Error cos(cos::Error error) { return {Cos{std::move(error)}}; }
};

}  // namespace quill::edit
