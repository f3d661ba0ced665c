#pragma once
// Copying objects from one document into another: every value is rebuilt
// for the target and every indirect reference followed into the source is
// replaced by a reference to a copy under a free number of the target. A
// context remembers what it copied (shared objects stay shared, cycles end),
// bounds the nesting, and notes the annotations, root form fields and
// optional-content groups it meets for the steps of a page import.
//
// The source is only read. A context belongs to one caller and one import.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>
#include <cos/object_id_set.hpp>

#include "organize/error.hpp"

namespace quill::organize {

using IdMap = std::unordered_map<cos::ObjectId, cos::ObjectId, cos::ObjectIdHash>;
using NamedDestinationMap = std::unordered_map<cos::Bytes, cos::Object>;

// What an import knows of its source beyond the object map: the ids of its
// page list, and its named destinations once looked up. Shared by every
// context of one import.
struct SourceIndex {
  cos::ObjectIdSet pages;
  std::optional<NamedDestinationMap> names;  // built on first use
  // The source is a copy of the target (duplicating pages): its references
  // to pages and its destination names are valid in the target as they are.
  bool shares_target = false;
};

struct CopyInfo {
  bool indirect = false;  // the dictionary is the value of the object stored as `id`
  cos::ObjectId id;
};

struct ImportContext {
  std::vector<cos::ObjectId> annotations;  // target ids, in the order their copies were finished
  std::vector<cos::ObjectId> root_fields;  // target ids of fields without /Parent
  std::vector<std::pair<cos::ObjectId, cos::ObjectId>> optional_content;  // (source, target) of /Type /OCG
  const cos::Document* source = nullptr;
  IdMap object_map;
  IdMap page_map;  // source page -> target page
  std::uint32_t depth = 0;
  std::shared_ptr<SourceIndex> index;  // never null

  // Empty lists and object map, the given page map. Lists the source's pages.
  static ImportContext create(const cos::Document& source, IdMap page_map);
  // A context for a page imported a second time in one call: fresh object
  // map, a copy of the main context's page map and its source index.
  static ImportContext for_repeated_page(const ImportContext& main);
  // For an annotation's action: a copy of the object map, no page map.
  static ImportContext working(const ImportContext& main);
};

// Null, booleans, numbers, strings and names are cloned; arrays,
// dictionaries, streams and references are copied one level deeper each, up
// to the nesting limit. A stream keeps its encoded bytes.
Result<cos::Object> copy_object(ImportContext& context, cos::Document& target, const cos::Object& value,
                                CopyInfo info = {});
// An annotation loses /P and /StructParent and keeps /A and /Dest as read
// (the import re-points them); a page never takes its /Parent along.
Result<cos::Dictionary> copy_dictionary(ImportContext& context, cos::Document& target, const cos::Dictionary& dict,
                                        CopyInfo info = {});
// The target id standing for a source object, copied on first use.
Result<cos::ObjectId> import_reference(ImportContext& context, cos::Document& target, std::uint32_t number,
                                       std::uint16_t generation);

// The classification of a dictionary, by its own entries.
bool is_annotation_dictionary(const cos::Dictionary& dict);
bool is_form_field_dictionary(const cos::Dictionary& dict);

}  // namespace quill::organize
