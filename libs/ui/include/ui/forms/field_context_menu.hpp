#pragma once
// The entries of the page context menu (field, comment, image and page
// actions), drawn inside the open popup. The form tools fill it; until they
// exist the menu has no entries. Interface thread only, inside a popup.

#include <memory>
#include <string>

#include <engine/open_document.hpp>
#include <forms/form_model.hpp>

namespace quill::ui {
struct DocTab;
}

namespace quill::ui::forms {

// What the menu may act on, borrowed for the frame.
struct ContextMenuRefs {
  DocTab* tab = nullptr;
  const engine::OpenDocument* document = nullptr;
  std::shared_ptr<const quill::forms::FormModel> form_model;
  const std::string* author = nullptr;
  bool editing_mode = false;
  bool redaction_text_mode = false;
};

void field_context_menu(const ContextMenuRefs& refs);

}  // namespace quill::ui::forms
