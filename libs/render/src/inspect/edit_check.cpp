#include "render/edit_check.hpp"

#include <fmt/format.h>

#include "inspect/document_pages.hpp"

namespace quill::render {

std::expected<void, InspectError> check_page_count_change(const cos::SharedBytes& bytes,
                                                          const std::optional<std::string>& password,
                                                          std::uint64_t expected_pages) {
  auto parsed = parse_document_pages(bytes, password, false);
  if (!parsed) {
    if (parsed.error().crashed) {
      return std::unexpected(InspectError::unreadable(fmt::format("the parser crashed: {}", parsed.error().error.message)));
    }
    return std::unexpected(parsed.error().error);
  }
  if (parsed->page_count != expected_pages) {
    return std::unexpected(InspectError::unreadable(
        fmt::format("the edit changed the page count from {} to {}", expected_pages, parsed->page_count)));
  }
  return {};
}

}  // namespace quill::render
