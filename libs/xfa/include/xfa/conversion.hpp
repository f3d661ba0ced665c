#pragma once
// Whether a document carries an XFA form, and turning it into an ordinary
// AcroForm document.

#include <cstdint>
#include <expected>

#include <cos/document.hpp>

#include "xfa/xfa_error.hpp"

namespace quill::xfa {

// None without a Root, AcroForm or XFA entry; Dynamic when the catalog asks
// for NeedsRendering.
enum class XfaState : std::uint8_t { None, Static, Dynamic };
XfaState detect_xfa_state(const cos::Document& document);

// A static form already has its pages and fields: the AcroForm's XFA and the
// catalog's NeedsRendering are removed. A dynamic form gives DynamicForm.
std::expected<void, XfaError> convert_document(cos::Document& document);

}  // namespace quill::xfa
