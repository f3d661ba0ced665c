#include "ui/forms/field_context_menu.hpp"

namespace quill::ui::forms {

void field_context_menu(const ContextMenuRefs&) {}

}  // namespace quill::ui::forms
