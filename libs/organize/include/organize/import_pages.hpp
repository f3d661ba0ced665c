#pragma once
// Importing pages of a source document, with every object they reach, into
// a target document at a position: the single way pages travel between
// documents. Annotations come along bound to their new pages (link
// destinations re-pointed or dropped), form fields join the target's form
// (renamed where their names clash, unless asked to keep them), and
// optional-content groups are registered. Structure tree, article beads,
// thumbnails and page-piece data stay behind.
//
// The source is only read. The target's page tree changes only in the last
// step, so a failure leaves it untouched (the objects already added stay,
// unreferenced; import_pages_guarded frees them).

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"
#include "organize/field_names.hpp"
#include "organize/object_copy.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

struct ImportedPages {
  std::vector<cos::ObjectId> new_pages;       // in request order; a repeated index gives a second id
  std::vector<FieldNamePair> field_renames;   // empty when field names are kept
  IdMap page_map;                             // source page -> first copy made by the call
  IdMap object_map;                           // every object copied through the main context
};

// `pages` in any order, repeats allowed; the new pages go before the page at
// `at`, or last when `at` is at or past the end.
Result<ImportedPages> import_pages(cos::Document& target, const cos::Document& source,
                                   std::span<const std::uint64_t> pages, std::uint64_t at, bool keep_field_names);

// Target annotation id -> target page id.
using AnnotationOwners = std::unordered_map<cos::ObjectId, cos::ObjectId, cos::ObjectIdHash>;

// Binds the copied annotations to their pages and re-points their /Dest and
// go-to /A; other actions are copied for the annotation alone.
Result<void> fix_imported_annotations(ImportContext& context, cos::Document& target, const AnnotationOwners& owners);

// Appends the fields to the target's /AcroForm /Fields, each once.
Result<void> add_root_fields(cos::Document& target, std::span<const cos::ObjectId> fields);

// Page entries with nothing inherited.
std::vector<PageEntry> page_entries_for(std::span<const cos::ObjectId> ids);

}  // namespace quill::organize
