// Finding the document timestamps no signature field references. A scan
// loads every object, so the cache keeps the last one; while a document is
// only changed in memory, the next verification looks at the changed
// objects alone.

#include <algorithm>
#include <iterator>

#include <cos/revisions.hpp>

#include "sign/limits.hpp"
#include "sign/verify_signatures.hpp"
#include "verification/verification_steps.hpp"

namespace quill::sign {
namespace {

bool is_scanned_timestamp(const cos::Object& object) {
  const auto* dictionary = object.dictionary_or_stream_dict();
  return dictionary && is_document_timestamp(*dictionary) && dictionary->contains_key("ByteRange");
}

bool by_number(const cos::ObjectId& a, const cos::ObjectId& b) { return a.number < b.number; }

// A scan may be reused and kept only for a document read plainly from its
// file through its cross-reference data.
bool scan_may_be_kept(const cos::Document& document, const std::vector<std::uint32_t>& changed) {
  return (!document.warnings || document.warnings->empty()) && document.revisions && !document.revisions->empty() &&
         !document.needs_full_rewrite && changed.size() <= limits::timestamp_scan_numbers;
}

}  // namespace

std::optional<std::vector<cos::ObjectId>> find_document_timestamps(const cos::Document& document,
                                                                   const std::vector<std::uint32_t>& numbers) {
  // As the file holds them: only dictionaries, or numbers the file lacks, may
  // have become timestamps without the scan seeing them.
  auto saved = document.without_changes(numbers);
  while (auto item = saved.next()) {
    const auto& [number, loaded] = *item;
    if (!loaded) return std::nullopt;
    const cos::Object& object = **loaded;
    if (object.is_null()) {
      const auto entry = document.xref_entry(number);
      if (entry && (entry->as_in_file() || entry->as_compressed())) return std::nullopt;
    } else if (!object.as_dictionary()) {
      return std::nullopt;
    }
  }
  std::vector<cos::ObjectId> found;
  for (const auto number : numbers) {
    const auto loaded = document.load_object(number);
    if (!loaded) return std::nullopt;
    const cos::Object& object = **loaded;
    if (object.is_null()) continue;
    if (!object.as_dictionary()) return std::nullopt;
    if (is_scanned_timestamp(object)) found.push_back({number, document.generation_of(number)});
  }
  return found;
}

namespace detail {

std::vector<cos::ObjectId> document_timestamp_ids(const cos::Document& document, VerificationCache& cache) {
  auto slot = cache.timestamp_scan_slot();
  if (!slot.usable()) slot.release();
  auto earlier = slot.take();
  const std::weak_ptr<const cos::IdentityToken> identity = document.identity;
  const auto changed = document.changed_object_numbers();
  const bool may_keep = slot.usable() && scan_may_be_kept(document, changed);

  if (may_keep && earlier && earlier->identity.lock() == document.identity) {
    std::vector<std::uint32_t> joined;
    std::set_union(earlier->changed.begin(), earlier->changed.end(), changed.begin(), changed.end(),
                   std::back_inserter(joined));
    if (joined.size() <= limits::timestamp_scan_numbers) {
      if (auto found = find_document_timestamps(document, joined)) {
        auto ids = std::move(*found);
        for (const auto& id : earlier->ids)
          if (!std::binary_search(joined.begin(), joined.end(), id.number)) ids.push_back(id);
        std::stable_sort(ids.begin(), ids.end(), by_number);
        if (ids.size() <= limits::timestamp_scan_numbers) slot.keep({changed, ids, identity});
        return ids;
      }
    }
  }

  slot.note_full_scan();
  auto copy = document.clone();
  std::vector<cos::ObjectId> ids;
  bool complete = true;
  for (const auto number : document.object_numbers()) {
    const auto generation = document.generation_of(number);
    const auto loaded = copy.load_object_cached(number);
    if (!loaded) {
      complete = false;
      continue;
    }
    if (is_scanned_timestamp(**loaded)) ids.push_back({number, generation});
  }
  if (may_keep && complete && ids.size() <= limits::timestamp_scan_numbers &&
      find_document_timestamps(document, changed))
    slot.keep({changed, ids, identity});
  return ids;
}

}  // namespace detail
}  // namespace quill::sign
