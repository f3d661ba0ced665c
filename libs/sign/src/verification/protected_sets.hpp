#pragma once
// What the signer saw in the signed revision (pages, their contents and
// everything their resources reach, XFA packets, metadata), and which /DSS
// objects of the current document only added validation data. Built once
// per change analysis; pure, any thread.

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <cos/document.hpp>

#include "sign/field_lookup.hpp"

namespace quill::sign::detail {

using IdSet = std::unordered_set<cos::ObjectId, cos::ObjectIdHash>;

struct ProtectedSets {
  IdSet content_ids;
  IdSet page_object_ids;
  RememberedObjects resource_map;  // id -> container flag
  IdSet xfa_packet_ids;
  std::optional<cos::ObjectId> metadata_id;
  std::optional<cos::ObjectId> info_id;
};

ProtectedSets protected_sets(const cos::Document& signed_revision);

// The role of an object in a /DSS tree.
enum class DssRole : std::uint8_t { Store, List, Data, Vri, VriEntry };

// The indirect objects of the catalog's /DSS tree with their roles, in walk
// order; an object reached twice is listed twice.
std::vector<std::pair<cos::ObjectId, DssRole>> dss_objects(const cos::Document& document);

// Whether `now` (current document) holds everything `before` (signed
// revision) held: arrays may gain elements, dictionaries entries.
bool store_grew(const cos::Document& current, const cos::Document& signed_revision, const cos::Object& before,
                const cos::Object& now, std::uint8_t depth);

// Numbers of the current /DSS objects that only added validation data.
std::unordered_set<std::uint32_t> accepted_store_numbers(const cos::Document& current,
                                                         const cos::Document& signed_revision);

// The catalog's AcroForm entries (resolved), or none.
std::optional<cos::Dictionary> acroform_entries(const cos::Document& document);

// The ids of the reference elements of an /Annots or /Fields value, which
// is resolved first; anything but an array gives none.
std::vector<cos::ObjectId> annotation_ids(const cos::Document& document, const cos::Object* value);

}  // namespace quill::sign::detail
