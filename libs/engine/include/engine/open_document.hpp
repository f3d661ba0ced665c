#pragma once
// One open file: its bytes, the editable object model or why there is none,
// what the page renderer learned about it, the passwords, the undo and redo
// revisions, the signature results and the render service; and the open
// that creates it.
//
// Ownership: the record owns everything; the byte buffers, the signature
// list and the render service's own state are shared with background jobs,
// which only read them. A record is replaced piecewise, never changed in
// place where shared.
//
// Threads: the open runs on any one thread and hands the record over; the
// record's operations run on the interface thread.

#include <annot/missing_appearances.hpp>
#include <cos/document.hpp>
#include <cos/shared_bytes.hpp>
#include <cstdint>
#include <expected>
#include <forms/form_model.hpp>
#include <memory>
#include <optional>
#include <render/inspection.hpp>
#include <render/reading_colors.hpp>
#include <render/render_service.hpp>
#include <sign/certificate.hpp>
#include <sign/signature_verification.hpp>
#include <sign/verification_cache.hpp>
#include <string>
#include <vector>

#include "engine/document_loading.hpp"
#include "engine/edit_category.hpp"
#include "engine/edit_label.hpp"
#include "engine/error.hpp"
#include "engine/notices.hpp"
#include "engine/open_error.hpp"
#include "engine/passwords.hpp"
#include "engine/render_setup.hpp"
#include "engine/script_outputs.hpp"

namespace quill::engine {

struct EditOp;

// The user's trusted certificates, shared read-only by the session, every
// record and the signature checks.
using TrustedCertificates = std::vector<sign::Certificate>;

// What the caller of the open gives besides the file.
struct OpenOptions {
  bool now_given = false;
  std::int64_t now = 0;  // seconds since 1970, when given
  bool scripts_off = false;
  std::shared_ptr<const TrustedCertificates> trusted_certificates;  // none: no certificate is trusted
};

// The XFA form of the file, as the inspection saw it.
enum class XfaKind : std::uint8_t { Static = 0, Dynamic = 1, None = 2 };
XfaKind xfa_kind(const render::DocumentInspection& inspection);

// One layer's visibility as the render service is asked to draw it.
struct LayerState {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  bool visible = true;
};

// What a document's render service is built from.
struct RenderOptions {
  std::shared_ptr<const std::string> password;  // secret
  std::shared_ptr<const std::vector<LayerState>> layers;
  render::ReadingColors reading_colors;
  bool hide_comments = false;
};

// One undo or redo step: the whole object model of the other side of it.
struct Revision {
  EditLabel label;
  cos::Document document;
  DocumentPasswords passwords;
  EditCategory category = EditCategory::General;
};

// A character that a written appearance could not draw.
struct UndrawnCharacter {
  std::optional<std::string> field;
  std::uint64_t page = 0;
  char32_t character = 0;
  bool needs_appearances = false;
};

// One verdict per signature field, signed or not, then per document
// timestamp that no field names.
using SignatureList = std::vector<sign::SignatureVerification>;

class OpenDocument {
 public:
  // ---- Identity and file ----
  std::uint64_t id = 0;  // assigned by the caller after the open
  std::string name;
  std::optional<std::string> path;
  cos::BufferPtr file_bytes;    // the bytes as currently opened
  cos::BufferPtr render_bytes;  // what the render service draws
  cos::BufferPtr saved_bytes;   // as last written or opened; compared by identity
  std::uint64_t edit_counter = 0;
  bool modified = false;
  bool not_from_file = false;
  std::uint64_t snapshot_mark = 0;

  // ---- Document and security ----
  std::optional<std::string> not_editable_reason;
  std::optional<cos::Document> document;
  std::optional<std::string> rendering_password;  // secret
  DocumentPasswords passwords;
  DocumentPasswords saved_passwords;
  std::shared_ptr<const SignatureList> signatures;
  std::shared_ptr<const TrustedCertificates> trusted_certificates;
  // Digests and signed revisions that repeated checks of this file share.
  std::shared_ptr<sign::VerificationCache> verification_cache = std::make_shared<sign::VerificationCache>();

  // ---- What the renderer learned ----
  render::DocumentInspection inspection;  // its notes are the inspection warnings

  // ---- Forms and scripts ----
  std::shared_ptr<const forms::FormModel> form_model = std::make_shared<const forms::FormModel>();
  bool scripts_stopped = false;
  ScriptOutputs script_outputs;
  std::vector<std::string> notices;  // at most 50, no duplicates
  std::vector<UndrawnCharacter> undrawn_characters;

  // ---- Undo and redo ----
  std::vector<Revision> undo_revisions;  // oldest first
  std::vector<Revision> redo_revisions;

  // ---- Render state and caches ----
  std::unique_ptr<render::RenderService> render_service;  // null while parked
  // Drawn comment appearances; emptied whenever the comments may have changed.
  std::unique_ptr<annot::AppearanceCache> appearance_cache = std::make_unique<annot::AppearanceCache>();
  RenderOptions render_options;
  bool text_edit_cache_filled = false;
  bool link_cache_filled = false;
  bool fonts_stale = false;
  // Every cross-reference entry of the document's file leads to its object.
  // A file whose entries point elsewhere reads through fallbacks, and a save
  // writes it anew rather than appending to the damage.
  bool xref_sound = true;

  OpenDocument() = default;
  OpenDocument(OpenDocument&&) noexcept = default;
  OpenDocument& operator=(OpenDocument&&) noexcept = default;

  std::uint64_t page_count() const { return inspection.pages.size(); }
  // Any field holds a signature: the file must never be rewritten.
  bool is_signed() const;

  // ---- Reopen after a change ----
  // Rebuilds every derived part from the document's new bytes.
  std::expected<void, Error> reopen(bool clear_text_edit_cache);
  // For changes that keep the page count: checks it, keeps the inspection.
  std::expected<void, Error> reopen_light(const EditOp* op);
  // The reopen that a change of this category needs.
  std::expected<void, Error> refresh_after_edit(EditCategory category);
  // Drops the render service's workers before a reopen.
  void park_render_service();
  // A fresh render service from the current render bytes.
  void rebuild_render_service();
  // The rendering password follows the passwords.
  void sync_passwords();
  // The document's bytes with its pending changes written, or its own buffer.
  std::expected<cos::BufferPtr, Error> new_bytes() const;
  // The modified rule after undo and redo.
  bool differs_from_saved() const;
  // The document's signatures checked against these bytes (the file it was
  // loaded from or written to) and the record's trusted certificates.
  std::shared_ptr<const SignatureList> check_signatures(const cos::BufferPtr& bytes) const;
};

// Opens PDF bytes (shared, never copied) with or without a password. Only
// the renderer's inspection can refuse the file; a file the object model
// can't load opens without a document and with a not-editable reason.
std::expected<OpenDocument, OpenError> open_document(const OpenOptions& options, std::string name,
                                                     std::optional<std::string> path, cos::BufferPtr bytes,
                                                     const std::optional<std::string>& password);

// Whether a save can append to the record's file: its cross-reference was
// read from sections of the file and leads to the right objects.
bool appendable(const OpenDocument& record);

}  // namespace quill::engine
