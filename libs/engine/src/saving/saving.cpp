#include <cos/utf8.hpp>
#include <cos/writer.hpp>
#include <filesystem>
#include <render/edit_check.hpp>

#include "engine/session.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

namespace {

// A writer's bytes, or WriteFailed with the writer's text or the message of
// a failure inside it.
template <class F>
std::expected<cos::BufferPtr, Error> write_guarded(F&& write) {
  auto written = guarded(std::forward<F>(write));
  if (!written) return std::unexpected(Error::write_failed(written.error()));
  if (!*written) return std::unexpected(Error::write_failed(written->error().message()));
  return std::make_shared<const cos::Buffer>(std::move(**written));
}

}  // namespace

std::expected<cos::BufferPtr, Error> Session::save_to_bytes(std::uint64_t id) {
  OpenDocument* record = find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  if (!record->document) return record->file_bytes;
  const cos::Document& document = *record->document;

  const bool untouched =
      document.overlay.empty() && document.file == record->saved_bytes && document.security_changed == 0;
  // A repaired file is written anew so that saving keeps the repair, unless
  // that would break its signatures.
  if (untouched && (appendable(*record) || record->is_signed())) return record->saved_bytes;

  const cos::SaveOptions options = engine_save_options(modification_date(now(clock)));
  // Entries that lead elsewhere would stay wrong under an appended update.
  if (!appendable(*record) && !record->is_signed()) return write_guarded([&] { return document.write_full(options); });
  if (document.needs_full_rewrite || document.security_changed != 0 || document.file == record->saved_bytes ||
      !appendable(*record))
    return write_guarded([&] { return document.save(options); });

  // The document stands on bytes written since the last save: move its
  // changes onto the saved file, so that a save appends one update.
  const DocumentPasswords saved_passwords = record->saved_passwords;
  const cos::BufferPtr saved = record->saved_bytes;
  return write_guarded([&]() -> std::expected<cos::Buffer, cos::Error> {
    auto base = load_with_passwords(saved, saved_passwords);
    if (!base) return std::unexpected(base.error());
    if (auto moved = base->apply_changes_from(document); !moved) return std::unexpected(moved.error());
    return base->save(options);
  });
}

std::expected<cos::BufferPtr, Error> Session::rewrite_to_bytes(std::uint64_t id) {
  OpenDocument* record = find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  if (record->is_signed()) return std::unexpected(Error::SignedDocument{});
  if (!record->document) return std::unexpected(Error::NotEditable{record->not_editable_reason.value_or("")});
  const cos::SaveOptions options = engine_save_options(modification_date(now(clock)));
  const cos::Document& document = *record->document;
  return write_guarded([&] { return document.write_full(options); });
}

std::expected<void, Error> Session::check_written_bytes(std::uint64_t id, const cos::BufferPtr& bytes) {
  OpenDocument* record = find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  if (!record->document) return {};
  auto loaded = guarded([&]() -> std::optional<std::string> {
    auto document = load_with_passwords(bytes, record->passwords);
    if (!document) return document.error().message();
    return std::nullopt;  // dropped at once
  });
  if (!loaded) return std::unexpected(Error::reopen_failed(loaded.error()));
  if (*loaded) return std::unexpected(Error::reopen_failed(**loaded));
  auto check =
      render::check_page_count_change(cos::SharedBytes(bytes), record->rendering_password, record->page_count());
  if (!check) return std::unexpected(Error::reopen_failed(OpenError::from_inspection(check.error()).message()));
  return {};
}

std::expected<void, Error> Session::adopt_written_file(std::uint64_t id, cos::BufferPtr bytes,
                                                       std::optional<std::string> path) {
  OpenDocument* record = find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  if (record->document) {
    auto loaded = guarded([&] { return load_with_passwords(bytes, record->passwords); });
    if (!loaded) return std::unexpected(Error::reopen_failed(loaded.error()));
    if (!*loaded) return std::unexpected(Error::reopen_failed(loaded->error().message()));
    record->xref_sound = xref_is_sound(**loaded);
    record->document.emplace(std::move(**loaded));
    record->saved_bytes = bytes;
    record->saved_passwords = record->passwords;
    record->not_from_file = false;
  }
  if (path) {
    std::string name = cos::utf8::lossy(std::filesystem::path(*path).filename().string());
    record->name = name.empty() ? *path : std::move(name);
    record->path = std::move(path);
  }
  record->modified = false;
  ++record->edit_counter;
  auto reopened = guarded([&] { return record->reopen(true); });
  if (!reopened) {
    record->rebuild_render_service();
    return std::unexpected(Error::reopen_failed(reopened.error()));
  }
  if (!*reopened) record->rebuild_render_service();
  return *reopened;
}

std::expected<void, Error> Session::adopt_signed_file(std::uint64_t id, cos::BufferPtr bytes,
                                                      std::optional<std::string> path) {
  if (auto adopted = adopt_written_file(id, std::move(bytes), std::move(path)); !adopted) return adopted;
  OpenDocument* record = find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  if (record->document) {
    record->undo_revisions.clear();
    record->redo_revisions.clear();
  }
  return {};
}

}  // namespace quill::engine
