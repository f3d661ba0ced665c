#pragma once
// The annotation library's error. Every fallible operation returns its result
// or this value; message() is a lower-case English sentence without a final
// full stop, shown by callers inside their own notices.

#include <cstdint>
#include <string>
#include <variant>

#include <cos/error.hpp>

namespace quill::annot {

struct AnnotError {
  struct NoPageTree {};
  struct PageOutOfRange {
    std::uint64_t index = 0;  // zero-based
  };
  struct NoSuchComment {
    std::uint64_t page = 0;
    std::uint64_t index = 0;
  };
  struct Invalid {
    std::string text;
  };
  struct CannotRestyle {
    std::string kind;  // the annotation's subtype name
  };
  struct Other {
    std::string text;
  };

  using Detail = std::variant<NoPageTree, PageOutOfRange, NoSuchComment, Invalid, CannotRestyle, Other, cos::Error>;
  Detail detail;

  std::string message() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(detail);
  }

  static AnnotError no_page_tree() { return {NoPageTree{}}; }
  static AnnotError page_out_of_range(std::uint64_t index) { return {PageOutOfRange{index}}; }
  static AnnotError no_such_comment(std::uint64_t page, std::uint64_t index) { return {NoSuchComment{page, index}}; }
  static AnnotError invalid(std::string text) { return {Invalid{std::move(text)}}; }
  static AnnotError cannot_restyle(std::string kind) { return {CannotRestyle{std::move(kind)}}; }
  static AnnotError other(std::string text) { return {Other{std::move(text)}}; }
  static AnnotError cos(cos::Error error) { return {std::move(error)}; }
};

}  // namespace quill::annot
