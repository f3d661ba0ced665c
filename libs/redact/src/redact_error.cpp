#include "redact/redact_error.hpp"

#include <fmt/format.h>

namespace quill::redact {

std::string RedactError::message() const {
  struct Visitor {
    std::string operator()(const NoMarks&) const { return "there are no redaction marks to apply"; }
    std::string operator()(const UnreadableContent& e) const {
      return fmt::format("page {} has content that can't be read, so it can't be redacted safely", e.page);
    }
    std::string operator()(const MarksWithoutArea& e) const {
      return fmt::format(
          "{} redaction mark(s) have no readable area (neither usable QuadPoints nor a usable Rect), so the text "
          "under them can't be known; nothing was redacted. Remove those marks or mark the text again, then apply "
          "again",
          e.count);
    }
    std::string operator()(const NotVerified& e) const {
      return fmt::format(
          "redaction could not be verified: {} item(s) were still found under the marks, so nothing was changed",
          e.count);
    }
    std::string operator()(const Message& e) const { return e.text; }
    std::string operator()(const VerticalText& e) const {
      return fmt::format(
          "page {} has vertical-writing text while a redaction mark is pending, and PDF Quillora cannot tell "
          "whether that text lies under the mark yet, so nothing was changed",
          e.page);
    }
    std::string operator()(const AppearanceTooLarge&) const {
      return "redaction appearance has invalid geometry or exceeds the 8 MiB budget; reduce the marked area, turn "
             "off repeated text or apply fewer pages at once (nothing was redacted)";
    }
    std::string operator()(const TagsNotCleanable&) const {
      return "the document's tags can't be cleaned completely (an element written in place, or a structure tree "
             "too large or too deep to follow); the operation was refused";
    }
    std::string operator()(const NestingTooDeep&) const {
      return "the document's objects nest too deeply to remove hidden information completely; the operation was "
             "refused";
    }
    std::string operator()(const Edit& e) const { return e.error.message(); }
    std::string operator()(const Forms& e) const { return e.error.message(); }
    std::string operator()(const Cos& e) const { return e.error.message(); }
  };
  return std::visit(Visitor{}, detail);
}

edit::Error edit_error_from_xfa(const xfa::XfaError& error) { return edit::Error::text(error.message()); }

}  // namespace quill::redact
