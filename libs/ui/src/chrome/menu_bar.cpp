#include "ui/chrome/menu_bar.hpp"

#include <array>
#include <utility>

#include <imgui.h>

#include "ui/chrome/command_table.hpp"
#include "ui/commands/command_runner.hpp"
#include "ui/chrome/theme_menu.hpp"
#include "ui/chrome/view_strip.hpp"
#include "ui/chrome/zoom_menu.hpp"
#include "ui/control/widget_tree.hpp"
#include "ui/gfx/colors.hpp"
#include "ui/i18n/text.hpp"
#include "ui/theme/shadows.hpp"
#include "ui/view/zoom.hpp"

namespace quill::ui::chrome {

namespace {

bool menu_item(const std::string& label, const std::string& shortcut, bool enabled = true) {
  const bool chosen = ImGui::MenuItem(label.c_str(), shortcut.empty() ? nullptr : shortcut.c_str(), false, enabled);
  control::widget_tree::record_last_item("MenuItem", label, {.disabled = !enabled});
  return chosen;
}

// A menu of the bar or a submenu, announced to the widget tree before it
// opens: inside, the opened menu's window is the current one.
bool begin_menu(const std::string& label, bool enabled = true) {
  control::widget_tree::record(ImGui::GetID(label.c_str()), "Menu", label, std::nullopt, {.disabled = !enabled});
  return ImGui::BeginMenu(label.c_str(), enabled);
}

void section_label(std::string_view text, theme::Rgba8 colour) {
  const std::string label = i18n::tr(text);
  ImGui::PushStyleColor(ImGuiCol_Text, gfx::to_imgui(colour));
  ImGui::TextUnformatted(label.c_str());
  ImGui::PopStyleColor();
}

void recent_files_menu(App& app) {
  if (app.recent_files.empty()) {
    ImGui::MenuItem(i18n::tr("No recent files").c_str(), nullptr, false, false);
  }
  std::optional<std::string> chosen;
  for (std::size_t i = 0; i < app.recent_files.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::MenuItem(app.recent_files[i].name.c_str())) chosen = app.recent_files[i].path;
    ImGui::PopID();
  }
  ImGui::Separator();
  if (const engine::CommandSpec* clear = engine::find_command("file.clear_recent");
      clear && ImGui::MenuItem(i18n::tr(clear->label).c_str())) {
    app.run_command_guarded(std::string(clear->id));
  }
  if (chosen) app.open_path(*chosen);
}

}  // namespace

std::vector<MenuItemModel> command_menu_items(const App& app, std::string_view menu) {
  std::vector<MenuItemModel> items;
  std::optional<std::uint64_t> active_document;
  if (app.active_tab && *app.active_tab < app.tabs.size()) active_document = app.tabs[*app.active_tab].document_id;
  for (const engine::CommandSpec& command : engine::command_table()) {
    if (command.menu != menu) continue;
    // Undo and redo name the step they would take.
    const std::string label = i18n::tr(engine::command_label(command, app.session, active_document));
    items.push_back({std::string(command.id), label, commands::menu_shortcut_text(command),
                     commands::command_enabled(app, command), command.id == "file.open_recent"});
  }
  return items;
}

void command_menu(App& app, std::string_view menu) {
  for (const MenuItemModel& item : command_menu_items(app, menu)) {
    ImGui::PushID(item.id.c_str());
    if (item.submenu) {
      if (begin_menu(item.label, item.enabled)) {
        recent_files_menu(app);
        ImGui::EndMenu();
      }
    } else if (menu_item(item.label, item.shortcut, item.enabled)) {
      app.run_command_guarded(item.id);
      ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
}

void side_panel_menu(App& app) {
  static constexpr std::array<std::pair<std::string_view, PanelKind>, 11> kPanels{{
      {"Comments", PanelKind::Comments}, {"Bookmarks", PanelKind::Bookmarks}, {"Pages", PanelKind::Pages},
      {"Fields", PanelKind::Fields}, {"Layers", PanelKind::Layers}, {"Attachments", PanelKind::Attachments},
      {"Signatures", PanelKind::Signatures}, {"Accessibility Checker", PanelKind::Accessibility},
      {"Tags", PanelKind::Tags}, {"Search", PanelKind::Search}, {"Compare", PanelKind::Compare},
  }};
  for (const auto& [label, kind] : kPanels)
    if (radio_item(i18n::tr(label), app.right_panel == kind)) app.right_panel = kind;
}

void view_menu(App& app, theme::Rgba8 section_colour) {
  if (DocTab* tab = app.active()) {
    using commands::shortcut_text;
    const std::string minus = "\u2212";
    section_label("Zoom", section_colour);
    if (menu_item(i18n::tr("Actual size"), shortcut_text("1", false))) actual_size(*tab);
    if (menu_item(i18n::tr("Zoom to page level"), shortcut_text("0", false))) tab->zoom_kind = TabZoomKind::FitPage;
    if (menu_item(i18n::tr("Fit to width"), shortcut_text("2", false))) tab->zoom_kind = TabZoomKind::FitWidth;
    if (menu_item(i18n::tr("Fit to height"), "")) {
      tab->zoom_kind = TabZoomKind::FitHeight;
      tab->scroll_request = ScrollRequest{tab->current_page, 0.0f};
    }
    const engine::CommandSpec* fit_visible = engine::find_command("view.fit_visible");
    if (menu_item(i18n::tr("Fit visible"), fit_visible ? commands::menu_shortcut_text(*fit_visible) : "")) {
      // The command may change the tabs; nothing more of this menu is drawn now.
      ImGui::CloseCurrentPopup();
      app.run_command_guarded("view.fit_visible");
      return;
    }
    if (menu_item(i18n::tr("Zoom in"), shortcut_text("+", false))) view::zoom_step(*tab, true);
    if (menu_item(i18n::tr("Zoom out"), shortcut_text(minus, false))) view::zoom_step(*tab, false);
    if (menu_item(i18n::tr("Rotate view clockwise"), shortcut_text("+", true))) rotate_view_clockwise(*tab);
    if (menu_item(i18n::tr("Rotate view counterclockwise"), shortcut_text(minus, true))) {
      tab->view_rotation = (tab->view_rotation + 270) % 360;
      tab->scroll_request = ScrollRequest{tab->current_page, 0.0f};
      tab->scroll_offsets = {};
      tab->view.pending_offset.reset();
    }
    ImGui::Separator();
    section_label("Page navigation", section_colour);
    if (menu_item(i18n::tr("Previous view"), shortcut_text("[", false), !tab->back_history.empty()))
      view_history_step(*tab, false);
    if (menu_item(i18n::tr("Next view"), shortcut_text("]", false), !tab->forward_history.empty()))
      view_history_step(*tab, true);
    ImGui::Separator();
    if (auto id = page_display_menu(*tab)) app.run_command_guarded(*id);
    ImGui::Separator();
  }
  command_menu(app, "View");
  if (begin_menu(i18n::tr("Display theme"))) {
    theme_menu(app);
    ImGui::EndMenu();
  }
  if (begin_menu(i18n::tr("Side panels"))) {
    side_panel_menu(app);
    ImGui::EndMenu();
  }
}

void menu_bar(App& app, theme::Rgba8 section_colour) {
  for (std::string_view menu : {"File", "Edit", "Pages", "View", "Help"}) {
    if (!begin_menu(i18n::tr(menu))) continue;
    theme::popup_shadow();
    if (menu == "View") view_menu(app, section_colour);
    else command_menu(app, menu);
    ImGui::EndMenu();
  }
}

}  // namespace quill::ui::chrome
