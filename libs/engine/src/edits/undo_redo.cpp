#include "engine/session.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

template <bool Undo>
std::expected<EditLabel, Error> Session::step(std::uint64_t id) {
  OpenDocument* record = find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  auto& from = Undo ? record->undo_revisions : record->redo_revisions;
  auto& to = Undo ? record->redo_revisions : record->undo_revisions;
  auto nothing = [] { return Undo ? Error(Error::NothingToUndo{}) : Error(Error::NothingToRedo{}); };
  if (!record->document || from.empty()) return std::unexpected(nothing());

  Revision revision = std::move(from.back());
  from.pop_back();
  std::swap(*record->document, revision.document);
  std::swap(record->passwords, revision.passwords);
  const EditLabel label = revision.label;
  const EditCategory category = revision.category;
  to.push_back(std::move(revision));  // now holds the state before this step

  record->sync_passwords();
  auto refreshed = guarded([&] { return record->refresh_after_edit(category); });
  std::optional<Error> failure;
  if (!refreshed)
    failure = Error::reopen_failed(refreshed.error());
  else if (!*refreshed)
    failure = refreshed->error();

  if (!failure) {
    record->undrawn_characters.clear();
    record->modified = record->differs_from_saved();
    ++record->edit_counter;
    return label;
  }

  if (record->document && !to.empty()) {
    Revision back = std::move(to.back());
    to.pop_back();
    std::swap(*record->document, back.document);
    std::swap(record->passwords, back.passwords);
    from.push_back(std::move(back));
  }
  record->sync_passwords();
  auto again = guarded([&] { return record->reopen(true); });
  if (!again || !*again) record->rebuild_render_service();
  return std::unexpected(*failure);
}

std::expected<EditLabel, Error> Session::undo(std::uint64_t id) { return step<true>(id); }
std::expected<EditLabel, Error> Session::redo(std::uint64_t id) { return step<false>(id); }

}  // namespace quill::engine
