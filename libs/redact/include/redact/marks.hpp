#pragma once
// Redaction marks: the pending redactions of a document, stored as Redact
// annotations in the pages' Annots arrays until they are applied. Reading
// keeps no state; every call sees the document as it is now.
//
// Threads: caller's thread; read_marks and annotation_ids only read.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <cos/document.hpp>
#include <cos/object_id_set.hpp>

#include "redact/redact_error.hpp"
#include "redact/rewrite.hpp"

namespace quill::redact {

enum class MarkFont : std::uint8_t { Helvetica = 0, Times = 1, Courier = 2 };

using Colour = std::array<double, 3>;  // red, green, blue as stored, not clamped

struct RedactionMark {
  std::size_t page = 0;  // zero-based, in page_list order
  cos::ObjectId id;
  std::vector<Rect> areas;  // never empty, normalised
  std::string overlay_text;  // UTF-8
  MarkFont font = MarkFont::Helvetica;
  double font_size = 0;  // 0: automatic
  Colour text_colour{1, 0, 0};
  std::uint8_t alignment = 1;  // 0 left, 1 centred, 2 right
  bool repeat = false;
  std::optional<Colour> fill;
};

struct MarkList {
  std::vector<RedactionMark> marks;  // page order, then Annots order
  // One page index per Redact annotation that can't be applied: no usable
  // area, written directly into Annots, or with a Subtype that is no name.
  std::vector<std::size_t> without_area;
};

MarkList read_marks(const cos::Document& document);

// Four finite numbers (references resolved) as a normalised rectangle.
std::optional<Rect> rect_from_object(const cos::Document& document, const cos::Object* value);

// Removes the marks on the listed pages (all without a list) with their
// pop-ups, and the Redact annotations that can't be applied; gives how many
// went. NoMarks when there was nothing to remove.
std::expected<std::uint64_t, RedactError> clear_marks(cos::Document& document,
                                                      std::optional<std::span<const std::size_t>> pages);

// Every reference the pages' Annots arrays hold.
cos::ObjectIdSet annotation_ids(const cos::Document& document);

// The same two operations under the names the session uses.
inline MarkList pending_marks(const cos::Document& document) { return read_marks(document); }
inline std::expected<std::uint64_t, RedactError> remove_marks(cos::Document& document,
                                                              std::optional<std::span<const std::size_t>> pages) {
  return clear_marks(document, pages);
}

}  // namespace quill::redact
