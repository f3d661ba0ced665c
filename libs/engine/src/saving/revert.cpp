#include "engine/document_loading.hpp"
#include "engine/session.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

std::expected<void, Error> Session::revert_to_saved(std::uint64_t id) {
  OpenDocument* record = find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  if (!record->document) return std::unexpected(Error::NotEditable{record->not_editable_reason.value_or("")});

  // The passwords that may have written the saved file, most likely first.
  std::vector<DocumentPasswords> candidates{record->saved_passwords, record->passwords};
  for (auto it = record->undo_revisions.rbegin(); it != record->undo_revisions.rend(); ++it)
    candidates.push_back(it->passwords);
  candidates.push_back(DocumentPasswords{});

  std::optional<cos::Document> loaded;
  const DocumentPasswords* taken = nullptr;
  for (const DocumentPasswords& candidate : candidates) {
    auto document = guarded([&] { return load_with_passwords(record->saved_bytes, candidate); });
    if (document && *document) {
      loaded = std::move(**document);
      taken = &candidate;
      break;
    }
  }
  if (!loaded) return std::unexpected(Error::reopen_failed("the saved file can't be opened"));

  record->park_render_service();
  *record->document = std::move(*loaded);
  record->passwords = *taken;
  record->undo_revisions.clear();
  record->redo_revisions.clear();
  record->sync_passwords();
  record->modified = record->differs_from_saved();
  ++record->edit_counter;
  auto reopened = guarded([&] { return record->reopen(true); });
  if (!reopened || !*reopened) record->rebuild_render_service();
  if (!reopened) return std::unexpected(Error::reopen_failed(reopened.error()));
  return *reopened;
}

}  // namespace quill::engine
