#include "engine/open_document.hpp"

#include <fmt/format.h>

#include <cos/pdf_date.hpp>
#include <cos/text_string.hpp>
#include <cos/utf8.hpp>
#include <cos/writer.hpp>
#include <crypt/security_handler.hpp>
#include <render/inspect_document.hpp>

#include "engine/layer_visibility.hpp"
#include "engine/limits.hpp"
#include "open/open_steps.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

std::string computed_password_text(const crypt::Bytes& computed) {
  const std::string bytes(computed.begin(), computed.end());
  if (cos::utf8::lossy(bytes) == bytes) return bytes;
  std::string text;
  for (unsigned char byte : bytes) {
    const bool through_table = (byte >= 0x18 && byte <= 0x1F) || (byte >= 0x80 && byte <= 0xA0);
    cos::append_utf8(text, through_table ? cos::pdf_doc_encoding_char(byte) : char32_t{byte});
  }
  return text;
}

namespace {

// The passwords the record keeps: the one that opened the file, in the slot
// of the access it gave.
DocumentPasswords passwords_of_open(const std::optional<cos::Document>& document,
                                    const std::optional<std::string>& password) {
  DocumentPasswords out;
  if (!password) return out;
  const auto& handler = document ? document->security[0] : nullptr;
  if (handler && handler->permissions().owner_access) {
    out.owner = password;
    if (handler->user_password()) out.user = computed_password_text(*handler->user_password());
  } else {
    out.user = password;
  }
  return out;
}

}  // namespace

bool appendable(const OpenDocument& record) {
  return record.document && record.document->revisions && !record.document->revisions->empty() && record.xref_sound;
}

XfaKind xfa_kind(const render::DocumentInspection& inspection) {
  if (!inspection.xfa_forbidden.has_value()) return XfaKind::None;
  return inspection.xfa_render_required ? XfaKind::Dynamic : XfaKind::Static;
}

std::expected<OpenDocument, OpenError> open_document(const OpenOptions& options, std::string name,
                                                     std::optional<std::string> path, cos::BufferPtr bytes,
                                                     const std::optional<std::string>& password) {
  if (!bytes) bytes = std::make_shared<const cos::Buffer>();

  // The editable document; nothing fails yet.
  std::optional<cos::Document> document;
  std::optional<std::string> not_editable;
  {
    auto loaded = guarded([&] { return load_with_password(bytes, password); });
    if (!loaded) {
      not_editable = "the document structure could not be read for editing";
    } else if (!*loaded) {
      not_editable = loaded->error().message();
    } else {
      document.emplace(std::move(**loaded));
    }
  }

  // The renderer decides whether the file opens at all.
  std::optional<std::string> rendering_password = password;
  auto inspection = render::inspect_document(cos::SharedBytes(bytes), password);
  if (!inspection) {
    if (inspection.error().kind != render::InspectError::Kind::WrongPassword)
      return std::unexpected(OpenError::from_inspection(inspection.error()));
    const auto& handler = document ? document->security[0] : nullptr;
    if (!handler || !handler->user_password()) return std::unexpected(OpenError{OpenError::Kind::WrongPassword, {}});
    std::string computed = computed_password_text(*handler->user_password());
    inspection = render::inspect_document(cos::SharedBytes(bytes), computed);
    if (!inspection) return std::unexpected(OpenError::from_inspection(inspection.error()));
    rendering_password = std::move(computed);
  }

  OpenDocument record;
  record.name = std::move(name);
  record.path = std::move(path);
  record.inspection = std::move(*inspection);
  record.file_bytes = bytes;
  record.saved_bytes = bytes;
  record.passwords = passwords_of_open(document, password);
  record.saved_passwords = record.passwords;

  // Saves made during the open carry this date.
  std::optional<std::string> modification_date;
  if (options.now_given) modification_date = cos::pdf_date_from_unix(options.now);

  // A page tree that lists no page, rebuilt when that is safe.
  if (document && !record.inspection.pages.empty())
    recover_page_tree(document, record.inspection, record.file_bytes, rendering_password, password, modification_date);

  if (document) {
    record.xref_sound = xref_is_sound(*document);
    if (!record.xref_sound)
      document->push_warning(
          "cross-reference entries lead to the wrong objects; the objects were found by scanning "
          "the file, and saving writes the file anew");
  }

  std::vector<std::string> notices;
  if (xfa_kind(record.inspection) != XfaKind::None) notices = record.inspection.notes;
  record.not_editable_reason = std::move(not_editable);

  record.trusted_certificates = options.trusted_certificates;
  record.signatures = document ? checked_signatures(*document, record.file_bytes, record.trusted_certificates.get(),
                                                    *record.verification_cache)
                               : std::make_shared<const SignatureList>();

  // What the render service draws, and the service.
  {
    auto drawn = guarded([&] {
      return render_bytes_with_appearances(document ? &*document : nullptr, record.file_bytes,
                                           *record.appearance_cache);
    });
    if (!drawn && document)
      document->push_warning(
          fmt::format("missing comment or field appearances could not be drawn ({})", drawn.error()));
    record.render_bytes = drawn ? *drawn : record.file_bytes;
  }
  record.rendering_password = rendering_password;
  if (rendering_password) record.render_options.password = std::make_shared<const std::string>(*rendering_password);
  record.render_options.layers = layer_states(record.inspection);
  record.render_service = make_render_service(record.render_bytes, record.render_options);

  if (document) {
    // An unreadable form opens as no form rather than failing the open.
    if (guarded([&] { build_form_state(record, *document); })) warn_unlisted_fields(*document, *record.form_model);
  }

  record.document = std::move(document);
  add_notices(record.notices, notices);
  return record;
}

}  // namespace quill::engine
