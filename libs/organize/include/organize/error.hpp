#pragma once
// The error of the page-organisation library. Every operation returns it as a
// value; its message() is the text shown to the user.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include <cos/error.hpp>
#include <cos/object.hpp>

namespace quill::organize {

struct OutlineError;  // outline.hpp

struct Error {
  struct NoPageTree {};
  struct PageOutOfRange {
    std::uint64_t index = 0;  // counted from 0; shown one-based
  };
  struct NoPagesLeft {};
  struct InvalidInput {
    std::string text;
  };
  struct Failed {
    std::string text;
  };
  struct Cos {
    cos::Error error;
  };

  using Detail = std::variant<NoPageTree, PageOutOfRange, NoPagesLeft, InvalidInput, Failed, Cos>;
  Detail detail;

  // The display text, e.g. "page 3 does not exist".
  std::string message() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(detail);
  }

  static Error no_page_tree() { return {NoPageTree{}}; }
  static Error page_out_of_range(std::uint64_t index) { return {PageOutOfRange{index}}; }
  static Error no_pages_left() { return {NoPagesLeft{}}; }
  static Error invalid_input(std::string_view text) { return {InvalidInput{std::string(text)}}; }
  static Error failed(std::string text) { return {Failed{std::move(text)}}; }
  static Error from_cos(cos::Error error) { return {Cos{std::move(error)}}; }
  static Error not_a_dictionary(const cos::ObjectId& id) { return from_cos(cos::Error::not_a_dictionary(id)); }
  // The wrapped error of Organize or Cos; any other outline error as Failed
  // with its text. Defined with the outline.
  static Error from_outline(const OutlineError& error);
};

template <class T>
using Result = std::expected<T, Error>;

}  // namespace quill::organize
