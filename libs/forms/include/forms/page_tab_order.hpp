#pragma once
// The order in which a page's fields and comments are visited with the Tab
// key (/Tabs of the page). Changes only the document's overlay.

#include <cstdint>
#include <expected>
#include <span>

#include <cos/document.hpp>

#include "forms/error.hpp"

namespace quill::forms {

enum class PageTabOrder : std::uint8_t { Row = 0, Column = 1, Structure = 2, Remove = 3 };

// Sets /Tabs /R, /C or /S on every listed page (zero-based), or removes it.
// All indexes are checked before any page changes.
std::expected<void, Error> set_page_tab_order(cos::Document& document, std::span<const std::uint64_t> pages,
                                              std::uint8_t order);

}  // namespace quill::forms
