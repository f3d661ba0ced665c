#pragma once
// Deleting pages while keeping the rest of the document consistent: the
// page tree is rebuilt from the kept pages, label ranges are shifted, the
// removed pages' widgets leave the interactive form, destinations to them
// are cleared, and the removed page objects are freed. Only these known
// places are changed; the removed pages' content and resources stay as
// unreferenced objects (an incremental save keeps the earlier revision in
// the file; a full rewrite leaves them out).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

// Pages at the given positions (any order, repeats allowed) are removed.
// Argument failures (bad positions, no page left) change nothing.
Result<void> delete_pages(cos::Document& document, std::span<const std::uint64_t> pages);

// The ids of the page list, in order, that no kept entry has.
std::vector<cos::ObjectId> removed_page_ids(std::span<const PageEntry> pages, std::span<const PageEntry> kept);

// Takes each widget off the stack out of its parent's /Kids (climbing
// emptied parents) or out of the form's /Fields.
Result<void> remove_widget_fields(cos::Document& document, std::vector<cos::ObjectId> stack);

// A copy of the array's elements without every reference equal to the id;
// none when the value is no array or holds no such reference.
std::optional<cos::Array> array_without_reference(const cos::Object* value, cos::ObjectId id);

}  // namespace quill::organize
