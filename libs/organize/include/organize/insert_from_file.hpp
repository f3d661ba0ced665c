#pragma once
// "Insert pages from": chosen pages of a second, opened document go into
// the document at a position, what they brought is de-duplicated against the
// document, and the inserted document's outline comes along under one new,
// closed bookmark named after the file.

#include <cstdint>
#include <span>
#include <string_view>

#include <cos/document.hpp>

#include "organize/error.hpp"
#include "organize/import_pages.hpp"

namespace quill::organize {

// On failure the target may already hold the imported pages and objects.
Result<ImportedPages> insert_pages_from_file(cos::Document& target, const cos::Document& source, std::string_view name,
                                             std::span<const std::uint64_t> pages, std::uint64_t at,
                                             bool keep_field_names);

}  // namespace quill::organize
