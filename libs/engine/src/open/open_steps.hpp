#pragma once
// Steps of the open that the reopens share.

#include <cos/document.hpp>
#include <crypt/bytes.hpp>
#include <memory>
#include <optional>
#include <render/inspection.hpp>
#include <render/render_service.hpp>
#include <string>

#include "engine/open_document.hpp"

namespace quill::engine {

// A password that a revision 2-4 handler computed from the owner password,
// as the text the renderer takes: UTF-8 when it is, else PDFDocEncoding.
std::string computed_password_text(const crypt::Bytes& computed);

// A render service with the engine's worker count.
std::unique_ptr<render::RenderService> make_render_service(const cos::BufferPtr& bytes, const RenderOptions& options);

// When the page tree lists no page although the renderer found pages:
// rebuilds it on a copy and takes the copy only when it shows the same
// pages and the document is not signed. Replaces document, inspection and
// bytes together.
void recover_page_tree(std::optional<cos::Document>& document, render::DocumentInspection& inspection,
                       cos::BufferPtr& file_bytes, const std::optional<std::string>& rendering_password,
                       const std::optional<std::string>& load_password,
                       const std::optional<std::string>& modification_date);

// The verdicts of the document's signatures against the bytes it was loaded
// from; never fails.
std::shared_ptr<const SignatureList> checked_signatures(const cos::Document& document, const cos::BufferPtr& bytes,
                                                        const TrustedCertificates* trusted,
                                                        sign::VerificationCache& cache);

// The form model of the record, from its document.
void build_form_state(OpenDocument& record, const cos::Document& document);
// The warning for fields read from the page annotations only.
void warn_unlisted_fields(cos::Document& document, const forms::FormModel& model);
// Each listed field's value text from the model: check boxes and radios
// their first value or "Off", other kinds their values joined with ", ".
void refresh_field_values(render::DocumentInspection& inspection, const forms::FormModel& model);

}  // namespace quill::engine

namespace quill::engine {

// The six document-information fields and the custom properties, read
// again from the document's Info dictionary.
void refresh_metadata(OpenDocument& record, const cos::Document& document);

// Categories 2 and 3: the form model again; for form filling the field
// values of the inspection, for comments its comment list.
void refresh_form_values(OpenDocument& record, const cos::Document& document, EditCategory category);

// Page-content edits after which the added-item list of the pages holds.
bool keeps_text_edit_cache(const EditOp& op);

}  // namespace quill::engine
