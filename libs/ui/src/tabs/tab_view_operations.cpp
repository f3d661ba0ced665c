// Copying a tab's selected text, within what the document's security
// settings allow.
#include <imgui.h>

#include "ui/app.hpp"

namespace quill::ui {

namespace {
// "Copy text and graphics" of the document's permissions.
constexpr std::uint32_t kCopyPermission = 0x10;
}  // namespace

bool App::ensure_copy_allowed(std::uint64_t document_id) {
  const engine::OpenDocument* record = session.find(document_id);
  if (!record || !record->document) return true;
  const auto& handler = record->document->security[0];
  if (!handler) return true;
  const auto permissions = handler->permissions();
  if (permissions.owner_access || (permissions.bits & kCopyPermission)) return true;
  set_status("The document's security settings don't allow copying text and images");
  return false;
}

bool App::copy_selected_text(std::size_t index) {
  if (index >= tabs.size()) return false;
  const std::string text = tabs[index].selected_text();
  if (text.empty()) return false;
  if (!ensure_copy_allowed(tabs[index].document_id)) return false;
  if (clipboard_writer) clipboard_writer(text);
  else if (ImGui::GetCurrentContext()) ImGui::SetClipboardText(text.c_str());
  else return false;
  return true;
}

}  // namespace quill::ui
