#include <cos/writer.hpp>
#include <crypt/security_handler.hpp>
#include <render/edit_check.hpp>
#include <render/inspect_document.hpp>

#include "engine/edit_op.hpp"
#include "engine/layer_visibility.hpp"
#include "engine/open_document.hpp"
#include "open/open_steps.hpp"

namespace quill::engine {

bool keeps_text_edit_cache(const EditOp& op) {
  if (op.get<op::EditParagraphs>() || op.get<op::EditImage>() || op.get<op::EditTextObject>()) return true;
  if (const auto* moved = op.get<op::MoveObjects>()) {
    for (const SelectedObject& object : moved->objects)
      if (object.kind == 0) return false;
    return true;
  }
  return false;
}

std::expected<cos::BufferPtr, Error> OpenDocument::new_bytes() const {
  if (!document) return file_bytes;
  if (document->overlay.empty() && document->security_changed == 0) return document->file;
  auto saved = document->save(engine_save_options(std::nullopt));
  if (!saved) return std::unexpected(Error::write_failed(saved.error().message()));
  return std::make_shared<const cos::Buffer>(std::move(*saved));
}

bool OpenDocument::differs_from_saved() const {
  if (!document) return false;
  return not_from_file || !document->overlay.empty() || document->security_changed != 0 ||
         document->file != saved_bytes;
}

void OpenDocument::park_render_service() {
  if (!document) return;
  // No threads and no page caches while the bytes change under it.
  render_service.reset();
  render_bytes = document->file;
  file_bytes = document->file;
}

void OpenDocument::rebuild_render_service() { render_service = make_render_service(render_bytes, render_options); }

void OpenDocument::sync_passwords() {
  if (!document) return;
  rendering_password = passwords.for_rendering();
  render_options.password = rendering_password ? std::make_shared<const std::string>(*rendering_password) : nullptr;
}

std::expected<void, Error> OpenDocument::reopen(bool clear_text_edit_cache) {
  if (document) *appearance_cache = annot::AppearanceCache{};
  park_render_service();
  if (!document) return {};
  auto bytes = new_bytes();
  if (!bytes) return std::unexpected(bytes.error());

  auto fresh = render::inspect_document(cos::SharedBytes(*bytes), rendering_password);
  if (!fresh) return std::unexpected(Error::reopen_failed(OpenError::from_inspection(fresh.error()).message()));

  // The user's layer choices survive when the layer keeps its identity.
  for (render::LayerEntry& layer : fresh->layers) {
    for (const render::LayerEntry& old : inspection.layers) {
      if (old.id == layer.id) {
        layer.visible = old.visible;
        break;
      }
    }
  }
  add_notices(fresh->notes, notices);
  inspection = std::move(*fresh);
  render_options.layers = layer_states(inspection);
  fonts_stale = false;

  build_form_state(*this, *document);
  if (clear_text_edit_cache) text_edit_cache_filled = false;
  link_cache_filled = false;

  auto checked = check_signatures(*bytes);
  render_bytes = render_bytes_with_appearances(&*document, *bytes, *appearance_cache);
  signatures = std::move(checked);
  render_service = make_render_service(render_bytes, render_options);
  file_bytes = std::move(*bytes);
  return {};
}

std::expected<void, Error> OpenDocument::reopen_light(const EditOp* op) {
  park_render_service();
  if (!document) return {};
  auto bytes = new_bytes();
  if (!bytes) return std::unexpected(bytes.error());

  auto check = render::check_page_count_change(cos::SharedBytes(*bytes), rendering_password, page_count());
  if (!check) return std::unexpected(Error::reopen_failed(OpenError::from_inspection(check.error()).message()));

  if (!op || !keeps_text_edit_cache(*op)) text_edit_cache_filled = false;
  inspection.file_size = (*bytes)->size();
  auto checked =
      signatures && !signatures->empty() ? check_signatures(*bytes) : std::make_shared<const SignatureList>();
  render_bytes = render_bytes_with_appearances(&*document, *bytes, *appearance_cache);
  signatures = std::move(checked);
  render_service = make_render_service(render_bytes, render_options);
  file_bytes = std::move(*bytes);
  fonts_stale = true;
  return {};
}

std::expected<void, Error> OpenDocument::refresh_after_edit(EditCategory category) {
  if (category == EditCategory::General) return reopen(true);

  // A change of encryption needs a new inspection and a new render service.
  bool encrypted_now = false;
  if (document) {
    encrypted_now = document->security[document->security_changed != 0 ? 1 : 0] != nullptr;
    if (encrypted_now != inspection.encrypted) return reopen(true);
  } else if (inspection.encrypted) {
    return reopen(true);
  }

  if (category == EditCategory::Links) return reopen(false);
  // The comment list comes from a fresh inspection until the annotation
  // library can list the comments itself.
  if (category == EditCategory::Comments) return reopen(false);
  if (category == EditCategory::PageContent) return reopen_light(nullptr);
  if (category != EditCategory::Metadata) park_render_service();
  if (!document) return {};

  auto bytes = new_bytes();
  if (!bytes) return std::unexpected(bytes.error());

  if (category == EditCategory::Metadata) {
    refresh_metadata(*this, *document);
    inspection.file_size = (*bytes)->size();
    if (signatures && !signatures->empty()) signatures = check_signatures(*bytes);
    file_bytes = std::move(*bytes);
    return {};
  }

  // Comments and form filling: no new inspection.
  *appearance_cache = annot::AppearanceCache{};
  refresh_form_values(*this, *document, category);
  if (category == EditCategory::Comments) link_cache_filled = false;
  inspection.file_size = (*bytes)->size();
  auto checked =
      signatures && !signatures->empty() ? check_signatures(*bytes) : std::make_shared<const SignatureList>();
  render_bytes = render_bytes_with_appearances(&*document, *bytes, *appearance_cache);
  signatures = std::move(checked);
  render_service = make_render_service(render_bytes, render_options);
  file_bytes = std::move(*bytes);
  return {};
}

}  // namespace quill::engine
