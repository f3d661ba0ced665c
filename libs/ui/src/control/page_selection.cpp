#include "ui/control/page_selection.hpp"

#include "ui/chrome/view_parsers.hpp"
#include "ui/control/json_text.hpp"
#include "ui/i18n/text.hpp"

namespace quill::ui::pages {

std::expected<std::vector<std::uint64_t>, std::string> parse_page_selection(std::string_view text,
                                                                            std::uint64_t page_count) {
  if (control::trim(text).empty()) {
    std::vector<std::uint64_t> all;
    all.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(page_count, 1u << 20)));
    for (std::uint64_t page = 0; page < page_count; ++page) all.push_back(page);
    return all;
  }
  // The text as typed, not the trimmed copy.
  auto pages = ui::parse_page_selection(text, page_count);
  if (!pages) return std::unexpected(pages.error().message());
  if (pages->empty()) return std::unexpected(i18n::tr("No pages selected"));
  return std::move(*pages);
}

}  // namespace quill::ui::pages
