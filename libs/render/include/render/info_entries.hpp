// Small text readers of the inspection: the custom entries of the document
// information dictionary, PDF dates for display, and one element's text from
// an XML packet. Pure functions (the first reads through its source).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <cos/object.hpp>

#include "render/object_source.hpp"

namespace quill::render {

// The entries other than Title, Author, Subject, Keywords, Creator,
// Producer, CreationDate, ModDate and Trapped whose value is a String with
// text left after trimming white space and U+0000, in stored order, at most
// `max_entries` of them: (key as text, value).
std::vector<std::pair<std::string, std::string>> custom_info_entries(const ObjectSource& source,
                                                                     const cos::Dictionary& info,
                                                                     std::size_t max_entries);

// "D:20240131094500+01'00'" -> "2024-01-31 09:45" (every leading "D:"
// removed; at least twelve digits needed, else the text unchanged).
std::string display_pdf_date(std::string_view text);

// The text of the element reached by the path of element names, each a
// top-level element of the previous one's content (local names compared,
// prefixes ignored); comments, CDATA sections, processing instructions and
// declarations skipped. Nothing when no element matches, or when its
// trimmed text is empty or holds child elements. Entities are not
// interpreted.
std::optional<std::string> xml_element_text(std::string_view xml, std::span<const std::string_view> path);

}  // namespace quill::render
