#pragma once
// Re-pointing destinations read from a source document at the pages an
// import made in the target: explicit arrays, names, dictionaries with /D and
// references to any of these all come out as explicit arrays naming the
// target page, or as nothing when the page was not imported. Named
// destinations are looked up in the source (the catalog's /Dests first, then
// the /Names /Dests tree); none is created in the target.

#include <cstdint>
#include <optional>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/object_copy.hpp"

namespace quill::organize {

// The re-pointed destination, or nothing. When the source is a copy of the
// target, a destination to a page that was not imported keeps its page, and
// a name stays a name: both are valid in the target as they stand.
std::optional<cos::Object> remap_destination(const ImportContext& context, const cos::Object& destination,
                                             std::uint8_t level = 0);

// Every named destination of the document, each value resolved once: the
// /Dests dictionary's entries first, then the name tree's in tree order (the
// first occurrence of a name wins). The tree is walked once, with a visited
// set, levels 0 to 32 and a budget of nodes.
NamedDestinationMap named_destination_map(const cos::Document& document);

// The value stored for the name, resolved once, or nothing.
std::optional<cos::Object> find_named_destination(const cos::Document& document, const cos::Bytes& name);

// Searches the name tree below the node, in tree order, for the name.
std::optional<cos::Object> name_tree_lookup(const cos::Document& document, const cos::Object& node,
                                            const cos::Bytes& name);

}  // namespace quill::organize
