#pragma once
// Page items: content streams the program adds on top of a page's own
// content, marked so that they can be found again.

#include <cstddef>
#include <expected>
#include <string_view>

#include <cos/document.hpp>

#include "edit/error.hpp"

namespace quill::edit {

// Appends a Flate content stream marked /BFMark /<kind> after the page's own
// content (wrapped in q ... Q), and gives the page the BFHelv, BFTimes and
// BFCour fonts the bytes may name. Gives the new stream's id; a page index
// past the end gives "page {} does not exist".
std::expected<cos::ObjectId, Error> add_page_item_stream(cos::Document& document, std::size_t page_index,
                                                         std::string_view kind, std::string_view bytes);

}  // namespace quill::edit
