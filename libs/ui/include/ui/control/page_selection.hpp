#pragma once
// The page-selection text of a listed file (combine and create-from-files
// workspaces; the state reply's thumbnail page): "1-3, 6" -> page indexes.
// Pure; interface thread (the message is in the interface language).

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quill::ui::pages {

// Blank text: every page in order. Otherwise the page-range reader's indexes,
// its error's display text, or "No pages selected" when it selects nothing.
std::expected<std::vector<std::uint64_t>, std::string> parse_page_selection(std::string_view text,
                                                                            std::uint64_t page_count);

}  // namespace quill::ui::pages
