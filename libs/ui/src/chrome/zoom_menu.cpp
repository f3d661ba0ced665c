#include "ui/chrome/zoom_menu.hpp"

#include <array>
#include <utility>

#include <imgui.h>

#include "ui/app.hpp"
#include "ui/gfx/colors.hpp"
#include "ui/i18n/text.hpp"
#include "ui/theme/palette.hpp"
#include "ui/view/zoom.hpp"

namespace quill::ui::chrome {

namespace {

constexpr std::array<std::pair<const char*, const char*>, 2> kFitCommands{{
    {"view.fit_width_scrolling", "Fit to width scrolling"},
    {"view.fit_one_page", "Fit one full page"},
}};
constexpr std::array<std::pair<const char*, const char*>, 2> kModeCommands{{
    {"view.read_mode", "Read mode"},
    {"view.full_screen", "Full screen mode"},
}};

template <std::size_t N>
void command_buttons(const std::array<std::pair<const char*, const char*>, N>& commands,
                     std::optional<std::string>& result) {
  for (const auto& [id, label] : commands)
    if (ImGui::MenuItem(i18n::tr(label).c_str()) && !result) result = id;
}

}  // namespace

void actual_size(DocTab& tab) {
  const view::Rect& a = tab.view.document_area;
  if (a.min_x < a.max_x && a.min_y < a.max_y)
    view::zoom_about(tab, 1.0f, (a.min_x + a.max_x) / 2, (a.min_y + a.max_y) / 2);
  else
    view::zoom_about(tab, 1.0f, 0, 0);
}

void zoom_to_page_level(DocTab& tab) {
  tab.zoom_kind = TabZoomKind::FitPage;
  tab.view.zoom_anchor.reset();
  tab.scroll_request = ScrollRequest{tab.current_page, 0.0f};
}

std::optional<std::string> zoom_menu(DocTab& tab) {
  std::optional<std::string> result;
  ImGui::Dummy(ImVec2(220, 0));  // the menu's smallest width
  command_buttons(kFitCommands, result);
  ImGui::Separator();
  if (ImGui::MenuItem(i18n::tr("Actual size").c_str())) {
    actual_size(tab);
    ImGui::CloseCurrentPopup();
  }
  if (ImGui::MenuItem(i18n::tr("Zoom to page level").c_str())) {
    zoom_to_page_level(tab);
    ImGui::CloseCurrentPopup();
  }
  if (ImGui::MenuItem(i18n::tr("Fit visible").c_str()) && !result) result = "view.fit_visible";
  ImGui::Separator();
  if (auto id = page_display_menu(tab); id && !result) result = std::move(id);
  ImGui::Separator();
  command_buttons(kModeCommands, result);
  if (result) ImGui::CloseCurrentPopup();
  return result;
}

std::optional<std::string> page_display_menu(const DocTab& tab) {
  const theme::Palette palette = theme::palette();
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(gfx::to_imgui(palette.colors[9])));
  ImGui::TextUnformatted(i18n::tr("Page display").c_str());
  ImGui::PopStyleColor();
  std::optional<std::string> layout, continuous, gaps, cover;
  if (ImGui::RadioButton(i18n::tr("Single page").c_str(), !tab.two_page)) layout = "view.layout.single";
  if (ImGui::RadioButton(i18n::tr("Two-page view").c_str(), tab.two_page)) layout = "view.layout.two_up";
  ImGui::Separator();
  bool flag = tab.continuous;
  if (ImGui::Checkbox(i18n::tr("Continuous scrolling").c_str(), &flag)) continuous = "view.continuous";
  flag = tab.page_gaps;
  if (ImGui::Checkbox(i18n::tr("Show gaps between pages").c_str(), &flag)) gaps = "view.page_gaps";
  ImGui::BeginDisabled(!tab.two_page);
  flag = tab.cover_page;
  if (ImGui::Checkbox(i18n::tr("Show cover page in two-page view").c_str(), &flag)) cover = "view.layout.cover";
  ImGui::EndDisabled();
  std::optional<std::string> result = cover ? cover : gaps ? gaps : continuous ? continuous : layout;
  if (result) ImGui::CloseCurrentPopup();
  return result;
}

bool run_view_command(App& app, const std::string& id) {
  DocTab* tab = app.active();
  if (tab) {
    if (id == "view.layout.single") tab->two_page = false;
    else if (id == "view.layout.two_up") tab->two_page = true;
    else if (id == "view.layout.cover") tab->cover_page = !tab->cover_page;
    else if (id == "view.continuous") tab->continuous = !tab->continuous;
    else if (id == "view.page_gaps") tab->page_gaps = !tab->page_gaps;
    else if (id == "view.fit_width_scrolling") {
      tab->zoom_kind = TabZoomKind::FitWidth;
      tab->continuous = true;
    } else if (id == "view.fit_one_page") {
      tab->zoom_kind = TabZoomKind::FitPage;
      tab->continuous = false;
    } else tab = nullptr;
    if (tab) return true;
  }
  if (!app.command_handler) return false;
  app.command_handler(app, id);
  return true;
}

}  // namespace quill::ui::chrome
