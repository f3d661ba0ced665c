#pragma once
// After the marked pages were rewritten, resource dictionaries that other
// pages and forms share may still name removed images and property lists,
// which keeps them in the saved file. This removes such entries wherever no
// content using the dictionary still names them, and refuses when that
// can't be told. Shared dictionary objects are never changed: owners get a
// direct, pruned copy.
//
// Threads: caller's thread, exclusive use of the document.

#include <expected>
#include <span>

#include <cos/document.hpp>

#include "redact/redact_error.hpp"

namespace quill::redact {

std::expected<void, RedactError> clean_shared_resources(cos::Document& document,
                                                        std::span<const cos::ObjectId> removed_xobjects,
                                                        std::span<const cos::Object> removed_properties);

}  // namespace quill::redact
