#pragma once
// The one error of the redaction library. Its texts are shown to the user
// unchanged (through the engine), so they say whether anything was changed.

#include <cstdint>
#include <string>
#include <variant>

#include <cos/error.hpp>
#include <edit/error.hpp>
#include <forms/error.hpp>
#include <xfa/xfa_error.hpp>

namespace quill::redact {

struct RedactError {
  struct NoMarks {};
  struct UnreadableContent {
    std::uint64_t page = 0;  // one-based
  };
  struct MarksWithoutArea {
    std::uint64_t count = 0;
  };
  struct NotVerified {
    std::uint64_t count = 0;
  };
  struct Message {
    std::string text;
  };
  struct VerticalText {
    std::uint64_t page = 0;  // one-based
  };
  struct AppearanceTooLarge {};
  struct TagsNotCleanable {};
  struct NestingTooDeep {};
  struct Edit {
    edit::Error error;
  };
  struct Forms {
    forms::FormError error;
  };
  struct Cos {
    cos::Error error;
  };

  // In this order: the index is the tag.
  using Detail = std::variant<NoMarks, UnreadableContent, MarksWithoutArea, NotVerified, Message, VerticalText,
                              AppearanceTooLarge, TagsNotCleanable, NestingTooDeep, Edit, Forms, Cos>;
  Detail detail;

  std::uint8_t tag() const { return static_cast<std::uint8_t>(detail.index()); }
  // The text shown to the user; wrapped errors show their own text.
  std::string message() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(detail);
  }

  static RedactError unreadable_content(std::uint64_t page_index) { return {UnreadableContent{page_index + 1}}; }
  static RedactError vertical_text(std::uint64_t page_index) { return {VerticalText{page_index + 1}}; }
  static RedactError not_verified(std::uint64_t count) { return {NotVerified{count}}; }
  static RedactError cos(cos::Error error) { return {Cos{std::move(error)}}; }
};

// A failed XFA conversion as the edit library's free-text error.
edit::Error edit_error_from_xfa(const xfa::XfaError& error);

}  // namespace quill::redact
