// What every section of a document inspection shares: the object source,
// the pages in order with their index by object, and the named destinations.
// Borrows the source, which must outlive it; one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <cos/object.hpp>

#include "render/object_source.hpp"

namespace quill::render {

using PageIndex = std::unordered_map<cos::ObjectId, std::uint64_t, cos::ObjectIdHash>;

class InspectContext {
 public:
  // Reads the source's pages and the catalog's /Names /Dests tree; never
  // fails.
  explicit InspectContext(const ObjectSource& source);

  const ObjectSource& source;
  std::vector<cos::ObjectId> page_ids;
  PageIndex page_index;  // page object -> index in page_ids
  // Name bytes -> destination value as stored (unresolved); the first value
  // of a name wins.
  std::unordered_map<std::string, const cos::Object*> named_destinations;

  // Annotation object -> index of the first page whose /Annots lists it;
  // built on first use.
  const PageIndex& annotation_pages() const;

 private:
  mutable std::optional<PageIndex> annotation_pages_;
};

}  // namespace quill::render
