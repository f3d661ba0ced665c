#pragma once
// Applying redaction marks: everything under the marks leaves the document
// (content, comments with their replies and pop-ups, fields, the marks
// themselves, XFA data, text equivalents in the structure tree), each filled
// mark gets its overlay, and a dry run must then find nothing under the
// marks. Only then is the report returned and the document flagged so its
// next save writes the whole file.
//
// The document is changed in place and is left half changed by a failure
// after the checks; callers run this on a copy and keep it only on success.
// Threads: caller's thread, exclusive use of the document.

#include <expected>
#include <optional>
#include <span>

#include <cos/document.hpp>

#include "redact/apply_report.hpp"
#include "redact/redact_error.hpp"

namespace quill::redact {

// Without a page list every mark is applied; with one, only the marks on
// those (zero-based) pages.
std::expected<ApplyReport, RedactError> apply_redactions(cos::Document& document,
                                                         std::optional<std::span<const std::size_t>> pages = {});

}  // namespace quill::redact
