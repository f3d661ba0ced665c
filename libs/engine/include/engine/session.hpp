#pragma once
// The one engine object of the application: the open documents, found by
// id, and what every operation on them shares (the clock hooks, the
// scripts-off switch). Every operation takes a document id; an id no record
// carries gives "no such document".
//
// Threads: the session lives on the interface thread; each operation runs
// there to completion. Background jobs get shared, read-only parts of a
// record (bytes, the render service's state), never the session.

#include <cos/shared_bytes.hpp>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.hpp"
#include "engine/edit_label.hpp"
#include "engine/edit_op.hpp"
#include "engine/error.hpp"
#include "engine/layer_visibility.hpp"
#include "engine/open_document.hpp"
#include "engine/optimize_job.hpp"
#include "engine/recovery_snapshot.hpp"

#include <sign/sign_document.hpp>

namespace quill::engine {

class Session {
 public:
  std::vector<OpenDocument> documents;  // in opening order
  ClockHooks clock;
  bool scripts_off = false;
  std::shared_ptr<const TrustedCertificates> trusted_certificates;  // replaced whole, never changed

  // The first record with the id, or null.
  OpenDocument* find(std::uint64_t id);
  const OpenDocument* find(std::uint64_t id) const;
  // The options of an open through this session.
  OpenOptions open_options() const;

  // ---- The edit cycle ----
  // One operation as one labelled, undoable step, all or nothing.
  std::expected<void, Error> apply_edit(std::uint64_t id, EditOp op);
  // The label of the step undone or done again.
  std::expected<EditLabel, Error> undo(std::uint64_t id);
  std::expected<EditLabel, Error> redo(std::uint64_t id);

  // ---- Saving ----
  // The saved bytes plus one appended update, or the saved bytes themselves
  // when nothing is to be written; a repaired unsigned file is written anew.
  std::expected<cos::BufferPtr, Error> save_to_bytes(std::uint64_t id);
  // A complete new file; refused for signed documents.
  std::expected<cos::BufferPtr, Error> rewrite_to_bytes(std::uint64_t id);
  std::int64_t now_seconds() const { return engine::now_seconds(clock); }
  std::string signing_date() const { return engine::signing_date(clock); }
  // The signed file: the document's file plus one update. A request without
  // a date is dated now, in local time.
  std::expected<cos::BufferPtr, Error> sign_document(std::uint64_t id, const sign::SigningIdentity& signer,
                                                     sign::SignRequest request);

  // ---- Signatures ----
  // Takes the user's trust list and checks every open document's signatures
  // against it again; the edit counters stay.
  void set_trusted_certificates(TrustedCertificates certificates);

  // ---- Written files ----
  // Whether written bytes load again and keep the page count.
  std::expected<void, Error> check_written_bytes(std::uint64_t id, const cos::BufferPtr& bytes);
  // Makes written bytes the new baseline; a path renames the document.
  std::expected<void, Error> adopt_written_file(std::uint64_t id, cos::BufferPtr bytes,
                                                std::optional<std::string> path);
  // As adopt_written_file, then no undo or redo can lead before the signature.
  std::expected<void, Error> adopt_signed_file(std::uint64_t id, cos::BufferPtr bytes, std::optional<std::string> path);

  // ---- View state: no edit, no undo step ----
  // True when the switch changed and a new render service was built.
  bool set_hide_comments(std::uint64_t id, bool hide);
  bool set_layer_visible(std::uint64_t id, std::size_t index, bool visible);
  bool apply_layer_state_action(std::uint64_t id, const std::vector<LayerStateChange>& changes,
                                bool preserve_radio_groups);
  // Brings a stale font list up to date; nothing when it is current.
  void refresh_fonts(std::uint64_t id);

  // ---- Revert and recovery ----
  // Reloads the saved bytes and forgets every undo and redo step.
  std::expected<void, Error> revert_to_saved(std::uint64_t id);
  // Each modified document once per change since the last call.
  std::vector<RecoveryCandidate> take_recovery_candidates();
  // A working copy for a complete rewrite by the optimiser; refused first of
  // all for a signed document.
  template <class Settings>
  std::expected<OptimizeJob<Settings>, Error> prepare_optimize_job(std::uint64_t id, Settings settings,
                                                                   std::vector<std::uint8_t> hidden_kinds) const {
    auto work = prepare_optimize_work(id, std::move(hidden_kinds));
    if (!work) return std::unexpected(work.error());
    return OptimizeJob<Settings>{std::move(*work), std::move(settings)};
  }
  std::expected<OptimizeWork, Error> prepare_optimize_work(std::uint64_t id,
                                                           std::vector<std::uint8_t> hidden_kinds) const;

  // "By {author} at 3:07 pm, Jan 05, 2026" in the local time of the clock.
  std::string signature_by_line(std::string_view author) const;

 private:
  template <bool Undo>
  std::expected<EditLabel, Error> step(std::uint64_t id);
};

}  // namespace quill::engine
