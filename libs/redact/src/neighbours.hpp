#pragma once
// Operations of neighbouring libraries that applying marks needs before
// those libraries provide them: deleting a form field, adding a page item
// stream on top of a page, and the XFA state of a document. Private to this
// library; each follows the interface its library will offer.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <cos/document.hpp>
#include <edit/error.hpp>
#include <forms/error.hpp>

namespace quill::redact::neighbours {

// Removes the field with that full name: its widgets from every page's
// Annots, the field from its parent's Kids or the AcroForm's Fields, and
// from the calculation order.
std::expected<void, forms::FormError> delete_field(cos::Document& document, std::string_view full_name);

// Appends a Flate content stream marked /BFMark /<kind> after the page's own
// content (wrapped in q ... Q), and gives the page the BFHelv, BFTimes and
// BFCour fonts. Gives the new stream's id.
std::expected<cos::ObjectId, edit::Error> add_page_item_stream(cos::Document& document, std::size_t page_index,
                                                               std::string_view kind, std::string_view bytes);

enum class XfaState { None, Static, Dynamic };
XfaState detect_xfa_state(const cos::Document& document);
// Removes the AcroForm's XFA and the catalog's NeedsRendering of a static
// form; a dynamic form can't be converted yet.
std::expected<void, edit::Error> convert_xfa(cos::Document& document);

}  // namespace quill::redact::neighbours
