#pragma once
// Merging structurally identical shared objects (fonts, images, colour
// spaces, graphics states, forms ...) among a given set of objects: every
// reference of the given objects is pointed at the surviving copy and the
// duplicates are freed. Identity is recursive, so passes repeat (at most 16)
// until nothing more merges. Only given objects are merged away or rewritten;
// with `against_all` the document's other objects take part as the earlier,
// surviving copies.

#include <cstdint>
#include <span>
#include <unordered_map>

#include <cos/document.hpp>
#include <cos/object.hpp>
#include <cos/object_id_set.hpp>

#include "organize/siphash.hpp"

namespace quill::organize {

using MergeMap = std::unordered_map<cos::ObjectId, cos::ObjectId, cos::ObjectIdHash>;

// The number of objects merged away; never fails.
std::uint64_t dedupe_objects(cos::Document& document, std::span<const cos::ObjectId> ids, bool against_all);

// Adds the ids the /Resources dictionaries inside the object refer to.
void collect_resource_refs(const cos::Document& document, const cos::Object& object, cos::ObjectIdSet& out);

void structural_hash(const cos::Object& object, const cos::Document& document, const MergeMap& merged,
                     SipHasher13& hasher);
bool objects_equivalent(const cos::Object& a, const cos::Object& b, const cos::Document& document,
                        const MergeMap& merged);
bool refers_to_merged(const cos::Object& object, const MergeMap& merged);
cos::Object rewrite_references(const cos::Object& object, const MergeMap& merged);

}  // namespace quill::organize
