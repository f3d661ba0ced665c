// Where bookmarks and links lead: destinations by name, by array or by
// dictionary, layer changes, and go-tos into other files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <cos/object.hpp>

#include "render/inspect_context.hpp"
#include "render/inspection.hpp"

namespace quill::render {

// Walks a /Dests name tree node into `map` (name bytes -> value as stored,
// the first value of a name kept): keys that are strings or names, nodes
// read once each, at most `max_name_tree_depth` levels.
void collect_named_destinations(const ObjectSource& source, const cos::Dictionary& node,
                                std::unordered_set<const cos::Dictionary*>& visited, std::uint32_t depth,
                                std::unordered_map<std::string, const cos::Object*>& map);

// The page and view of a destination: a name or string (through the named
// destinations, then the catalog's /Dests), an array [page fit numbers...],
// or a dictionary's /D. At most `max_destination_depth` levels of names.
std::optional<Destination> resolve_destination(const InspectContext& context, const cos::Object& value,
                                               std::uint32_t depth);

// The fit of a fit name and up to four numbers (a number counts when
// present and finite).
DestinationFit destination_fit(const std::optional<std::string>& name,
                               const std::array<std::optional<float>, 4>& numbers);

// A SetOCGState action: its /State changes (at most
// `max_ocg_state_elements` elements read) and /PreserveRB.
LinkTarget::SetOcgState parse_set_ocg_state(const InspectContext& context, const cos::Dictionary& action);

// A GoToR action; nothing when its file is a URL, missing, empty or too
// long, or its destination is malformed.
std::optional<RemoteGoTo> parse_remote_go_to(const InspectContext& context, const cos::Dictionary& action);

}  // namespace quill::render
