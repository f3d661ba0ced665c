#pragma once
// Giving every comment that lacks a normal appearance one, on a copy of the
// document made only when there is something to add. Generated forms are kept
// in a cache that the caller holds for the open document and replaces with an
// empty one whenever the document is replaced.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include <cos/document.hpp>

namespace quill::annot {

struct AppearanceCache {
  // Forms by annotation id; their data buffers are shared with every copy handed out.
  std::unordered_map<cos::ObjectId, cos::Stream, cos::ObjectIdHash> forms;
  std::uint64_t bytes = 0;      // total data length of the cached forms
  std::uint64_t hits = 0;       // annotations served from the cache
  std::uint64_t generated = 0;  // forms generated
};

// The copy with the added appearances, or none when no comment needed one.
std::optional<cos::Document> fill_missing_appearances(const cos::Document& document, AppearanceCache& cache);
std::optional<cos::Document> fill_missing_appearances_uncached(const cos::Document& document);

inline std::optional<cos::Document> add_missing_appearances(const cos::Document& document, AppearanceCache& cache) {
  return fill_missing_appearances(document, cache);
}

}  // namespace quill::annot
