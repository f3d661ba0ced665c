#pragma once
// Replies, review statuses and check marks: each is a new Text annotation
// pointing at the comment through /IRT; the comment itself never changes.
// Each operation returns the new annotation's index in the page's /Annots.
// Runs on the engine session's thread and keeps no state.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include <cos/document.hpp>

#include "annot/comment_lookup.hpp"
#include "annot/error.hpp"

namespace quill::annot {

// Written into the PDF under these names.
enum class ReviewStatus : std::uint8_t { None, Accepted, Rejected, Cancelled, Completed };

std::string_view review_status_name(ReviewStatus status);

// A pop-up is refused with "pop-ups can't be replied to". An error writing
// the page's array leaves the new objects unreferenced in the overlay.
std::expected<std::size_t, AnnotError> add_reply(cos::Document& document, std::uint64_t page_index,
                                                 std::uint64_t comment_index, std::string_view text,
                                                 std::string_view author, const EditMeta& meta,
                                                 std::optional<ReviewStatus> status);

// A reply reading "{status} set by {author}" ("unknown" without an author).
std::expected<std::size_t, AnnotError> set_review_status(cos::Document& document, std::uint64_t page_index,
                                                         std::uint64_t comment_index, ReviewStatus status,
                                                         std::string_view author, const EditMeta& meta);

// A hidden mark annotation (never drawn); a pop-up is refused with "pop-ups
// can't be marked".
std::expected<std::size_t, AnnotError> set_marked(cos::Document& document, std::uint64_t page_index,
                                                  std::uint64_t comment_index, bool marked, std::string_view author,
                                                  const EditMeta& meta);

}  // namespace quill::annot
