#include "engine/reload_document.hpp"

#include <algorithm>

#include "support/failure_guard.hpp"

namespace quill::engine {

namespace {

constexpr std::string_view kNotOpen = "the document is not open";

std::ptrdiff_t position_of(const Session& session, std::uint64_t id) {
  auto it = std::find_if(session.documents.begin(), session.documents.end(),
                         [id](const OpenDocument& record) { return record.id == id; });
  return it == session.documents.end() ? -1 : it - session.documents.begin();
}

}  // namespace

std::expected<void, std::string> reload_document(Session& session, std::uint64_t id, cos::BufferPtr bytes) {
  const std::ptrdiff_t position = position_of(session, id);
  if (position < 0) return std::unexpected(std::string(kNotOpen));  // the bytes go with this frame

  OpenDocument& old = session.documents[static_cast<std::size_t>(position)];
  // The owner password gives every right; else the one the file was opened with.
  std::optional<std::string> password;
  if (old.document && old.passwords.owner) password = old.passwords.owner;
  else if (old.passwords.user) password = old.passwords.user;
  else password = old.rendering_password;

  auto opened = guarded(
      [&] { return open_document(session.open_options(), old.name, old.path, std::move(bytes), password); });
  if (!opened) return std::unexpected("reading it failed unexpectedly (" + opened.error() + ")");
  if (!*opened) return std::unexpected(opened->error().message());
  OpenDocument fresh = std::move(**opened);

  OpenDocument& current = session.documents[static_cast<std::size_t>(position)];

  // The user's view choices stay; the service is rebuilt only when they differ.
  if (fresh.render_options.reading_colors != current.render_options.reading_colors ||
      fresh.render_options.hide_comments != current.render_options.hide_comments) {
    fresh.render_options.reading_colors = current.render_options.reading_colors;
    fresh.render_options.hide_comments = current.render_options.hide_comments;
    fresh.render_service.reset();
    fresh.rebuild_render_service();
  }
  // A new edit counter tells the interface the document was replaced; the
  // snapshot mark follows, as the new version has nothing to recover.
  fresh.edit_counter = current.edit_counter + 1;
  fresh.snapshot_mark = fresh.edit_counter;
  fresh.id = id;
  current = std::move(fresh);
  return {};
}

}  // namespace quill::engine
