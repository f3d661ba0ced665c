#pragma once
// Fonts as the content walk reads them.

#include <cos/document.hpp>

namespace quill::redact {

// A Type0 font whose Encoding is a name ending "-V", or an embedded CMap
// with WMode 1: its text runs vertically.
bool is_vertical_font(const cos::Document& document, const cos::Dictionary& font);

}  // namespace quill::redact
