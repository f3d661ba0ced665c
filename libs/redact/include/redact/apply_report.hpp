#pragma once
// The counters of what applying redaction marks removed. The content
// rewriter increments them through its state; plain value.

#include <cstdint>
#include <vector>

#include <cos/object.hpp>

namespace quill::redact {

struct ApplyReport {
  std::vector<cos::ObjectId> overlay_streams;
  std::uint64_t marks_applied = 0;
  std::uint64_t pages_with_marks = 0;
  std::uint64_t glyphs_removed = 0;
  std::uint64_t images_removed = 0;
  std::uint64_t images_redacted = 0;
  std::uint64_t paths_removed = 0;
  std::uint64_t paths_clipped = 0;
  std::uint64_t forms_replaced = 0;
  std::uint64_t forms_removed = 0;
  std::uint64_t comments_removed = 0;
  std::uint64_t fields_removed = 0;
  std::uint64_t alternates_cleared = 0;
  std::uint64_t tags_cleaned = 0;
  bool xfa_converted = false;
};

}  // namespace quill::redact
