#pragma once
// Which tagged (MCID) marked content changed or stopped painting when a
// content was rewritten. The comparison is textual: the operations inside
// each MCID's sequences are written out and compared byte for byte, within a
// budget (limits.hpp). Pure functions over the given bytes; caller's thread.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <cos/document.hpp>

#include "redact/seeded_hash.hpp"

namespace quill::redact {

struct McidContent {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // into MarkedContentScan::bytes, in closing order
  bool paints = false;
};

struct MarkedContentScan {
  struct Open {
    bool has_mcid = false;
    std::int64_t mcid = 0;
    std::size_t start = 0;
    std::uint64_t paints_at_start = 0;
  };

  cos::Bytes bytes;
  SeededMap<std::int64_t, McidContent> sequences;
  std::uint64_t painting_count = 0;

  // Records the sequence's range and whether it painted.
  void close_sequence(const Open& entry);
};

struct McidChanges {
  SeededSet<std::int64_t> changed;
  SeededSet<std::int64_t> emptied;
};

MarkedContentScan scan_marked_content(const cos::Document& document, const cos::Dictionary& resources,
                                      const cos::Bytes& content);

McidChanges compare_marked_content(const cos::Document& document, const cos::Dictionary& resources,
                                   const cos::Bytes& before, const cos::Bytes& after);

}  // namespace quill::redact
