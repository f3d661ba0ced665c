#include "organize/error.hpp"

#include <cos/overloaded.hpp>

#include <limits>

#include <fmt/format.h>

namespace quill::organize {

std::string Error::message() const {
  return std::visit(
      Overloaded{
          [](const NoPageTree&) -> std::string { return "the document has no page tree"; },
          [](const PageOutOfRange& e) -> std::string {
            // The largest index is shown as itself rather than wrapping to 0.
            std::uint64_t shown = e.index == std::numeric_limits<std::uint64_t>::max() ? e.index : e.index + 1;
            return fmt::format("page {} does not exist", shown);
          },
          [](const NoPagesLeft&) -> std::string { return "a document must keep at least one page"; },
          [](const InvalidInput& e) -> std::string { return e.text; },
          [](const Failed& e) -> std::string { return e.text; },
          [](const Cos& e) -> std::string { return e.error.message(); },
      },
      detail);
}

}  // namespace quill::organize
