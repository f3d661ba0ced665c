#include "annot/error.hpp"

#include <fmt/format.h>

#include <limits>

namespace quill::annot {

std::string AnnotError::message() const {
  struct Visitor {
    std::string operator()(const NoPageTree&) const { return "the document has no page tree"; }
    std::string operator()(const PageOutOfRange& e) const {
      const std::uint64_t n = e.index == std::numeric_limits<std::uint64_t>::max() ? e.index : e.index + 1;
      return fmt::format("page {} does not exist", n);
    }
    std::string operator()(const NoSuchComment& e) const {
      return fmt::format("there is no comment {} on page {}", e.index, e.page);
    }
    std::string operator()(const Invalid& e) const { return e.text; }
    std::string operator()(const CannotRestyle& e) const {
      return fmt::format("{} comments can't be restyled yet (their appearance can't be regenerated)", e.kind);
    }
    std::string operator()(const Other& e) const { return e.text; }
    std::string operator()(const cos::Error& e) const { return e.message(); }
  };
  return std::visit(Visitor{}, detail);
}

}  // namespace quill::annot
