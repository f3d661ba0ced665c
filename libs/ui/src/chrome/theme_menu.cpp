#include "ui/chrome/theme_menu.hpp"

#include <string>

#include <imgui.h>

#include "ui/chrome/commands.hpp"
#include "ui/i18n/text.hpp"

namespace quill::ui::chrome {

bool radio_item(std::string_view label, bool selected) {
  const std::string owned(label);
  return ImGui::RadioButton(owned.c_str(), selected);
}

void theme_menu(App& app) {
  for (const ThemeChoice& choice : kThemeChoices) {
    // Every entry is drawn each frame, also after a click.
    if (radio_item(i18n::tr(choice.label), app.theme == choice.value)) {
      app.run_command_guarded(std::string(choice.command));
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::Separator();
  if (ImGui::Button(i18n::tr("Appearance settings\u2026").c_str())) {
    app.active_dialog = DialogState{dialog_kind::Preferences, 0};
    ImGui::CloseCurrentPopup();
  }
}

}  // namespace quill::ui::chrome
