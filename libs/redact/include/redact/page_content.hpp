#pragma once
// Reading a page's content streams and annotations for redaction. Content
// is decoded strictly: a page that can't be read completely is refused.

#include <cstdint>
#include <expected>
#include <vector>

#include <cos/document.hpp>

#include "redact/redact_error.hpp"

namespace quill::redact {

struct PageContent {
  std::vector<cos::Object> streams;  // the Contents items, references kept
  std::vector<cos::Bytes> pieces;    // decoded data of each item, same order
};

// A Contents item that is neither a stream nor null, or data that fails to
// decode, gives UnreadableContent with the page's number (index + 1). A
// missing object reads as an empty piece.
std::expected<PageContent, RedactError> page_content_streams(const cos::Document& document,
                                                             const cos::Dictionary& page, std::uint64_t page_index);

// The items of the page's Annots array, copied, references not resolved.
std::vector<cos::Object> page_annotations(const cos::Document& document, const cos::Dictionary& page);

}  // namespace quill::redact
