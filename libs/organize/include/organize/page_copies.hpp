#pragma once
// Copying pages into a document that has content of its own: the guarded
// import frees everything a failed import added and de-duplicates what a
// successful one added against the document's own objects; duplicating and
// replacing pages are built on it.

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"
#include "organize/import_pages.hpp"

namespace quill::organize {

using NumberSet = std::unordered_set<std::uint32_t>;

// The entries a replaced page takes from its source page, in this order.
inline constexpr std::string_view REPLACED_PAGE_KEYS[] = {"Contents", "Resources", "MediaBox", "CropBox",
                                                         "BleedBox", "TrimBox",   "ArtBox",   "Rotate"};

NumberSet object_number_set(std::span<const std::uint32_t> numbers);
// The numbers in use that the set lacks, ascending, each with its current
// generation (0 for an object in an object stream).
std::vector<cos::ObjectId> added_object_ids(const cos::Document& document, const NumberSet& before);

// import_pages, then on failure every number it took is freed (and reads as
// null), on success what it added is de-duplicated against the whole
// document. The source may be a copy of the target itself.
Result<ImportedPages> import_pages_guarded(cos::Document& target, const cos::Document& source,
                                           std::span<const std::uint64_t> pages, std::uint64_t at,
                                           bool keep_field_names);
// The guarded import keeping field names; the new page ids in request order.
Result<std::vector<cos::ObjectId>> import_page_copies(cos::Document& target, const cos::Document& source,
                                                      std::span<const std::uint64_t> pages, std::uint64_t at);

// Copies of the pages (sorted, repeats dropped) as one block at `position`,
// or directly after the last selected page.
Result<void> duplicate_pages(cos::Document& document, std::span<const std::uint64_t> pages,
                             std::optional<std::uint64_t> position = std::nullopt);

// start, start + 1, ..., end - 1.
std::vector<std::uint64_t> index_range(std::uint64_t start, std::uint64_t end);

// The i-th target page takes the content, resources, boxes and rotation of
// the i-th source page; the page objects stay, so everything that refers to
// them keeps working.
Result<void> replace_pages(cos::Document& document, std::span<const std::uint64_t> targets,
                           const cos::Document& source, std::span<const std::uint64_t> source_pages);

}  // namespace quill::organize
