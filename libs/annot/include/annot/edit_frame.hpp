#pragma once
// The frame every edit of an existing comment works in (locate, refuse a
// locked comment, working copy, store under the same id), the readers and
// writers the edits share, the base record of a new annotation, and locking.
// Operations run on the engine session's thread and keep no state.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <cos/document.hpp>

#include "annot/comment_lookup.hpp"
#include "annot/error.hpp"
#include "annot/numbers.hpp"

namespace quill::annot {

// "Lock comment" / "Unlock comment": sets or clears flag 128; /M is not touched.
std::expected<void, AnnotError> set_locked(cos::Document& document, std::uint64_t page_index,
                                           std::uint64_t comment_index, bool locked);

// A copy of the annotation's dictionary; empty when the object is none.
cos::Dictionary annotation_dict(const cos::Document& document, std::uint32_t number);
// A String or Name as trimmed text (NUL and white space); none when empty.
std::optional<std::string> dict_text(const cos::Document& document, const cos::Dictionary& dict,
                                     std::string_view key);
// The text without NUL characters and then Unicode white space at both ends.
std::string trim_text(std::string_view text);
// At least four finite numbers, an even count, from a direct array.
std::optional<std::vector<Point>> dict_points(const cos::Dictionary& dict, std::string_view key);
// The strokes of /InkList (resolved): an array item gives its numbers paired
// into points (an odd last one dropped), any other item an empty stroke.
std::vector<std::vector<Point>> ink_strokes(const cos::Document& document, const cos::Dictionary& dict);
// max(/BS /W, 0) from a direct /BS; 1 otherwise.
double border_width(const cos::Dictionary& dict);

// /Type /Subtype /Rect /Contents /T /M /CreationDate /NM /P /F, in that order.
cos::Dictionary new_annotation_dict(std::string_view subtype, const Box& rect, cos::ObjectId page,
                                    std::string_view contents, std::string_view author, const EditMeta& meta);

std::expected<void, AnnotError> write_points_and_rect(cos::Document& document, cos::ObjectId id,
                                                      std::string_view key, const std::vector<Point>& points,
                                                      const Box& rect, const EditMeta& meta);
std::expected<void, AnnotError> write_rect(cos::Document& document, cos::ObjectId id, const Box& rect,
                                           const EditMeta& meta);
std::expected<void, AnnotError> write_ink(cos::Document& document, cos::ObjectId id,
                                          const std::vector<std::vector<Point>>& strokes, const Box& rect,
                                          const EditMeta& meta);

// Loads the annotation, lets `change` edit a copy of its dictionary, sets /M
// and stores it (not a dictionary or stream: NotADictionary).
std::expected<void, AnnotError> rewrite_annotation(cos::Document& document, cos::ObjectId id, const EditMeta& meta,
                                                   const std::function<void(cos::Dictionary&)>& change);

// "the comment is locked" when flag 128 is set (property-type edits only).
std::expected<void, AnnotError> refuse_locked(const cos::Document& document, cos::ObjectId annotation);

}  // namespace quill::annot
