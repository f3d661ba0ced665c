#include "engine/render_view.hpp"

#include "engine/session.hpp"

namespace quill::engine {

bool ensure_render_service(Session& session, std::uint64_t id, const std::optional<render::ReadingParams>& colours) {
  OpenDocument* record = session.find(id);
  if (!record || record->render_options.reading_colors.params == colours) return false;
  record->render_options.reading_colors.params = colours;
  record->rebuild_render_service();
  ++record->edit_counter;
  return true;
}

bool Session::set_hide_comments(std::uint64_t id, bool hide) {
  OpenDocument* record = find(id);
  if (!record || record->render_options.hide_comments == hide) return false;
  record->render_options.hide_comments = hide;
  record->rebuild_render_service();
  ++record->edit_counter;
  return true;
}

}  // namespace quill::engine
