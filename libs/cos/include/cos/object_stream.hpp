#pragma once
// The readable form of one object stream (/Type /ObjStm): where each member
// starts in the decoded data. Immutable once built; shared through the
// document's object-stream cache.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cos/shared_bytes.hpp"

namespace quill::cos {

struct ObjectStreamIndex {
  struct Entry {
    std::uint32_t number = 0;
    std::uint64_t offset = 0;  // absolute within data (the pair's offset plus /First)
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  // In the order of the stream's header pairs; an unusable pair keeps its
  // position as an absent entry.
  std::vector<std::optional<Entry>> entries;
  std::shared_ptr<const Buffer> data;  // the decoded stream
  // (number, position in entries) of the present entries, ascending by
  // number and, for one number, by position; see find.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> by_number;

  // Fills by_number from entries.
  void index_numbers();
  // The first present entry of this number in header order, or null: a
  // bisection, so that members whose index rows give wrong positions cost a
  // lookup each rather than a scan of the whole stream.
  const Entry* find(std::uint32_t number) const;

  // Bytes held, for the cache bound: 24 per entry of capacity, 8 per
  // number, plus the capacity of the data.
  std::uint64_t memory_size() const;
};

}  // namespace quill::cos
