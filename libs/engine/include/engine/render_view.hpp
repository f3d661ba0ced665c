#pragma once
// What the render service is built from besides the bytes: the reading
// colours and the hide-comments switch. A change builds a new service whole
// (complete before the old one is dropped) and counts as a change of the
// document's view for the recovery snapshots. Interface thread.

#include <cstdint>
#include <optional>

#include <render/reading_colors.hpp>

namespace quill::engine {

class Session;

// True when a new service was built for the document's reading colours.
bool ensure_render_service(Session& session, std::uint64_t id, const std::optional<render::ReadingParams>& colours);

}  // namespace quill::engine
