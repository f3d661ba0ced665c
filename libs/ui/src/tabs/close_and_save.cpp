// Closing tabs with the save-changes prompt, and saving a tab's document in
// place or through a Save dialog.
#include <fmt/format.h>

#include "ui/app.hpp"
#include "ui/files/mail_attachments.hpp"

namespace quill::ui {

namespace {

bool ends_with_pdf(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".pdf";
}

pickers::PickerRequest pdf_save_request(const engine::OpenDocument& document) {
  pickers::PickerRequest request;
  request.kind = pickers::PickerKind::SaveFile;
  request.filters = {{"PDF", {"pdf"}}};
  request.suggested_name = ends_with_pdf(document.name) ? document.name : document.name + ".pdf";
  return request;
}

std::optional<std::size_t> tab_of(const std::vector<DocTab>& tabs, std::uint64_t document_id) {
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].document_id == document_id) return i;
  return std::nullopt;
}

// After a tab of a quit was saved or discarded: the next unsaved tab is
// asked about, or the window closes.
void continue_quit(App& app) {
  for (std::size_t i = 0; i < app.tabs.size(); ++i) {
    if (app.tab_has_unsaved_changes(i)) {
      app.pending_close = PendingClose{app.tabs[i].document_id, true};
      return;
    }
  }
  app.quitting = true;
  app.remove_own_snapshots();
  app.close_window_requested = true;
}

}  // namespace

void App::request_close_tab(std::size_t index) {
  if (index >= tabs.size()) return;
  if (!tab_has_unsaved_changes(index)) {
    close_tab(index);
    return;
  }
  pending_close = PendingClose{tabs[index].document_id, false};
}

void App::answer_close_prompt(CloseAnswer answer) {
  if (!pending_close) return;
  PendingClose close = *pending_close;
  pending_close.reset();
  if (close.quit && !close.document_id) {
    for (std::size_t i = 0; i < tabs.size() && !close.document_id; ++i)
      if (tab_has_unsaved_changes(i)) close.document_id = tabs[i].document_id;
    if (!close.document_id) {
      quitting = true;
      remove_own_snapshots();
      close_window_requested = true;
      return;
    }
  }
  if (!close.document_id) return;
  const std::uint64_t id = *close.document_id;
  const bool quit = close.quit;
  auto close_it = [id, quit](App& app) {
    if (auto index = tab_of(app.tabs, id)) app.close_tab(*index);
    if (quit) continue_quit(app);
  };
  if (answer == CloseAnswer::Discard) {
    close_it(*this);
    return;
  }
  if (!finish_pending_edits(id)) return;
  const engine::OpenDocument* document = session.find(id);
  if (!document) return;
  if (document->path && !files::is_mail_attachment_path(*document->path)) {
    save_then(id, *document->path, false, close_it);
    return;
  }
  request_picker(pdf_save_request(*document), pickers::NoBinding{},
                 [id, close_it](App& app, std::vector<std::string> paths) {
                   app.save_then(id, paths.front(), false, close_it);
                 });
}

void App::save_tab(std::size_t index, bool save_as) {
  if (index >= tabs.size()) return;
  const std::uint64_t id = tabs[index].document_id;
  if (!finish_pending_edits(id)) return;
  const engine::OpenDocument* document = session.find(id);
  if (!document) return;
  if (!save_as && document->path && !files::is_mail_attachment_path(*document->path)) {
    save_then(id, *document->path, false, {});
    return;
  }
  request_picker(pdf_save_request(*document), pickers::NoBinding{},
                 [id, save_as](App& app, std::vector<std::string> paths) { app.save_then(id, paths.front(), save_as, {}); });
}

void App::answer_overwrite_prompt(bool save_anyway) {
  if (open_dialog && open_dialog->kind == dialog_kind::OverwriteChanged) open_dialog.reset();
  if (!pending_overwrite) return;
  ParkedSave parked = std::move(*pending_overwrite);
  pending_overwrite.reset();
  if (!save_anyway) return;  // closed: the follow-up goes unrun
  if (save_document(parked.document_id, parked.path, parked.rewrite) && parked.follow_up) parked.follow_up(*this);
}

}  // namespace quill::ui
