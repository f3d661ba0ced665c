#include "ui/chrome/view_strip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ui/chrome/line_icons.hpp"
#include "ui/chrome/view_parsers.hpp"
#include "ui/chrome/zoom_menu.hpp"
#include "ui/control/widget_tree.hpp"
#include "ui/gfx/colors.hpp"
#include "ui/i18n/text.hpp"
#include "ui/theme/shadows.hpp"
#include "ui/theme/visuals.hpp"
#include "ui/view/navigation.hpp"
#include "ui/view/zoom.hpp"

namespace quill::ui::chrome {

namespace {

constexpr float kBodyFontSize = 13;

// The zoom field's draft while it has focus, by context.
std::map<ImGuiContext*, std::string>& zoom_drafts() {
  static std::map<ImGuiContext*, std::string> drafts;
  return drafts;
}

std::uint32_t last_page(const DocTab& tab) { return tab.page_count == 0 ? 0 : tab.page_count - 1; }

void clear_transient_scroll(DocTab& tab) {
  tab.scroll_offsets = {};
  tab.view.pending_offset.reset();
  tab.view.pending_scroll_amount = 0;
}

// Shortcut texts as the tooltips show them ("Ctrl" and "Shift" are words of the "key" context).
std::string shortcut(std::string_view key, bool shift) {
  return fmt::format("{}+{}{}", i18n::tr("Ctrl"), shift ? i18n::tr("Shift") + "+" : std::string(), key);
}

// A square icon button, centred across the strip; true when clicked.
bool icon_button(const char* id, std::string_view icon, float side, const std::string& tooltip, bool enabled = true) {
  const float x = (ImGui::GetContentRegionAvail().x - side) * 0.5f;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, x));
  if (!enabled) ImGui::BeginDisabled();
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::Button(id, ImVec2(side, side));
  control::widget_tree::record_last_item("Button", tooltip, {.disabled = !enabled});
  ImVec4 text = ImGui::GetStyle().Colors[ImGuiCol_Text];
  if (!enabled) text.w *= ImGui::GetStyle().DisabledAlpha;
  paint_icon(icon, min, side, ImGui::ColorConvertFloat4ToU32(text));
  if (!enabled) ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) theme::delayed_tooltip(tooltip);
  return clicked && enabled;
}

void centre_next(float width) {
  const float x = (ImGui::GetContentRegionAvail().x - width) * 0.5f;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, x));
}

bool enter_pressed() {
  const ImGuiIO& io = ImGui::GetIO();
  return ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_Enter], false) ||
         ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_KeyPadEnter], false);
}

float text_width_small(const std::string& text) {
  return ImGui::CalcTextSize(text.c_str()).x * (11.0f / kBodyFontSize);
}

int select_all_on_refresh(ImGuiInputTextCallbackData* data) {
  auto* refresh = static_cast<bool*>(data->UserData);
  if (*refresh) {
    data->SelectAll();
    *refresh = false;
  }
  return 0;
}

void zoom_field(ViewStripContext& context) {
  DocTab& tab = context.tab;
  ImGui::PushID("zoom-field");
  const ImGuiID id = ImGui::GetID("##zoom");
  auto& drafts = zoom_drafts();
  ImGuiContext* key = ImGui::GetCurrentContext();
  const auto draft = drafts.find(key);
  std::array<char, 64> buffer{};
  const std::string shown = draft != drafts.end() ? draft->second : zoom_field_text(tab.zoom);
  std::copy_n(shown.begin(), std::min(shown.size(), buffer.size() - 1), buffer.begin());
  centre_next(40);
  ImGui::SetNextItemWidth(40);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2, 2));
  ImGui::PushStyleColor(ImGuiCol_Text, gfx::to_imgui(context.secondary_text_colour));
  ImGui::SetWindowFontScale(11.0f / kBodyFontSize);
  ImGui::InputText("##zoom", buffer.data(), buffer.size(), ImGuiInputTextFlags_AutoSelectAll);
  control::widget_tree::record_last_item("TextInput", "Zoom", {.value = std::string(buffer.data())});
  ImGui::SetWindowFontScale(1);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  theme::delayed_tooltip(i18n::tr("Zoom \u2014 type a percentage and press Enter"));
  const bool focused = ImGui::IsItemActive();
  const bool left = ImGui::IsItemDeactivated();
  if (focused) drafts[key] = buffer.data();
  else drafts.erase(key);
  if (left && enter_pressed()) {
    if (const auto factor = parse_zoom_percent(buffer.data())) {
      const view::Rect& area = tab.view.document_area;
      const bool empty = !(area.width() > 0) || !(area.height() > 0);
      view::zoom_about(tab, *factor, empty ? 0 : (area.min_x + area.max_x) * 0.5f,
                       empty ? 0 : (area.min_y + area.max_y) * 0.5f);
    }
  }
  (void)id;
  ImGui::PopID();
}

void page_field(ViewStripContext& context) {
  DocTab& tab = context.tab;
  bool refresh = std::exchange(tab.page_field_replaced, false);
  ImGui::PushID("page-input");
  ImGui::PushID(static_cast<int>(tab.document_id));
  const ImGuiID id = ImGui::GetID("##page");
  const bool has_focus = ImGui::GetActiveID() == id;
  if (!has_focus) tab.page_field_text = tab.page_label_text();
  std::array<char, 256> buffer{};
  std::copy_n(tab.page_field_text.begin(), std::min(tab.page_field_text.size(), buffer.size() - 1), buffer.begin());
  centre_next(34);
  ImGui::SetNextItemWidth(34);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2, 4));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 5);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  ImGui::PushStyleColor(ImGuiCol_Border, gfx::to_imgui(context.border_colour));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, gfx::to_imgui(context.field_colour));
  ImGui::SetWindowFontScale(12.0f / kBodyFontSize);
  bool select_all = has_focus && refresh;
  ImGui::InputText("##page", buffer.data(), buffer.size(), ImGuiInputTextFlags_CallbackAlways, select_all_on_refresh,
                   &select_all);
  control::widget_tree::record_last_item("TextInput", "Page", {.value = std::string(buffer.data())});
  ImGui::SetWindowFontScale(1);
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
  theme::delayed_tooltip(i18n::tr("Current page \u2014 type a page number or label (such as iv) and press Enter"));
  tab.page_field_text = buffer.data();
  if (ImGui::IsItemDeactivated()) {
    if (enter_pressed()) view::go_to_page_text(tab, tab.page_field_text, context.page_labels);
    tab.page_field_text = tab.page_label_text();
  }
  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace

std::string zoom_field_text(float zoom) {
  return fmt::format("{}%", static_cast<long long>(std::nearbyint(static_cast<double>(zoom) * 100.0)));
}

std::string page_count_text(std::uint32_t current_page, std::size_t page_count, std::span<const std::string> labels,
                            float available, float (*width_of)(const std::string&)) {
  const std::string n = std::to_string(page_count);
  const std::string p1 = std::to_string(std::uint64_t{current_page} + 1);
  const std::string_view label = current_page < labels.size() ? std::string_view(labels[current_page]) : "";
  if (label.empty() || label == p1 || current_page >= page_count) return n;
  std::string text = p1 + "/" + n;
  if (width_of && width_of(text) > available) return n;
  return text;
}

void view_history_step(DocTab& tab, bool forward) {
  auto& source = forward ? tab.forward_history : tab.back_history;
  auto& other = forward ? tab.back_history : tab.forward_history;
  if (source.empty()) return;
  const std::uint32_t target = source.back();
  source.pop_back();
  other.push_back(tab.current_page);
  const std::uint32_t page = std::min(target, last_page(tab));
  tab.scroll_request = ScrollRequest{page, 0.0f};
  tab.current_page = page;
  clear_transient_scroll(tab);
}

void rotate_view_clockwise(DocTab& tab) {
  tab.view_rotation = (tab.view_rotation + 90) % 360;
  tab.scroll_request = ScrollRequest{tab.current_page, 0.0f};
  clear_transient_scroll(tab);
}

void toggle_fit(DocTab& tab) {
  tab.zoom_kind = tab.zoom_kind == TabZoomKind::FitWidth ? TabZoomKind::FitPage : TabZoomKind::FitWidth;
  tab.scroll_request = ScrollRequest{tab.current_page, 0.0f};
}

void view_strip(ViewStripContext& context) {
  DocTab& tab = context.tab;
  context.chosen_command.reset();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2));
  ImGui::PushID("view-strip");

  // Laid out from the bottom up: measure first, then draw from the top of
  // the strip's part of the area.
  const float frame = ImGui::GetFrameHeight();
  const float controls = 5 * 32 + (frame * 11.0f / kBodyFontSize) + 6 + 4 * 30 +
                         ImGui::GetTextLineHeight() * 11.0f / kBodyFontSize + (frame * 12.0f / kBodyFontSize + 4);
  const float height = controls + 12 * 2;
  const float free = ImGui::GetContentRegionAvail().y - height;
  if (free > 0) ImGui::SetCursorPosY(ImGui::GetCursorPosY() + free);

  page_field(context);

  // The page count label.
  {
    const float available = ImGui::GetContentRegionAvail().x;
    const std::string text = page_count_text(tab.current_page, context.page_count, context.page_labels, available,
                                             text_width_small);
    ImGui::SetWindowFontScale(11.0f / kBodyFontSize);
    centre_next(ImGui::CalcTextSize(text.c_str()).x);
    ImGui::PushStyleColor(ImGuiCol_Text, gfx::to_imgui(context.secondary_text_colour));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1);
    const std::size_t p = std::min<std::size_t>(std::size_t{tab.current_page} + 1, context.page_count);
    theme::delayed_tooltip(i18n::fill_placeholders(i18n::tr("Page {p} of {n}"), {{"p", std::to_string(p)},
                                                                                 {"n", std::to_string(context.page_count)}}));
  }

  if (icon_button("##previous-view", "chevron-left", 30,
                  fmt::format("{} ({})", i18n::tr("Previous view"), shortcut("[", false)), !tab.back_history.empty()))
    view_history_step(tab, false);
  if (icon_button("##next-view", "chevron-right", 30,
                  fmt::format("{} ({})", i18n::tr("Next view"), shortcut("]", false)), !tab.forward_history.empty()))
    view_history_step(tab, true);
  if (icon_button("##previous-page", "chevron-up", 30, i18n::tr("Previous page"))) view::go_page_step(tab, false);
  if (icon_button("##next-page", "chevron-down", 30, i18n::tr("Next page"))) view::go_page_step(tab, true);
  ImGui::Dummy(ImVec2(1, 6 - 2 * ImGui::GetStyle().ItemSpacing.y));

  zoom_field(context);

  if (icon_button("##fit", tab.zoom_kind == TabZoomKind::FitWidth ? "maximize" : "maximize-2", 32,
                  i18n::tr("Toggle fit page / fit width")))
    toggle_fit(tab);
  if (icon_button("##rotate", "rotate-cw", 32,
                  i18n::fill_placeholders(i18n::tr("Rotate view clockwise ({key})"), {{"key", shortcut("+", true)}})))
    rotate_view_clockwise(tab);
  {
    const std::string layout = i18n::tr(tab.two_page ? "Two-page view" : "Single page");
    const bool clicked = icon_button("##page-display", tab.two_page ? "columns-2" : "file-text", 32,
                                     i18n::fill_placeholders(i18n::tr("Page display: {layout}"), {{"layout", layout}}));
    const ImVec2 anchor(ImGui::GetItemRectMin().x - 6, ImGui::GetItemRectMin().y);
    if (clicked) {
      if (ImGui::IsPopupOpen("page-display")) ImGui::CloseCurrentPopup();
      else ImGui::OpenPopup("page-display");
    }
    // The popup opens to the left of the strip, which stands at the window's right edge.
    ImGui::SetNextWindowPos(anchor, ImGuiCond_Appearing, ImVec2(1, 0));
    if (ImGui::BeginPopup("page-display")) {
      theme::popup_shadow();
      context.chosen_command = zoom_menu(tab);
      ImGui::EndPopup();
    }
  }
  if (icon_button("##zoom-in", "zoom-in", 32,
                  i18n::fill_placeholders(i18n::tr("Zoom in ({key})"), {{"key", shortcut("+", false)}})))
    view::zoom_step(tab, true);
  if (icon_button("##zoom-out", "zoom-out", 32,
                  i18n::fill_placeholders(i18n::tr("Zoom out ({key})"), {{"key", shortcut("\u2212", false)}})))
    view::zoom_step(tab, false);

  ImGui::PopID();
  ImGui::PopStyleVar();
}

}  // namespace quill::ui::chrome

#include "ui/app.hpp"
#include "ui/theme/palette.hpp"

namespace quill::ui::chrome {

void right_panel_strip(App& app) {
  DocTab* tab = app.active();
  if (!tab) return;
  std::vector<std::string> labels;
  labels.reserve(tab->pages.size());
  for (const render::PageGeometry& page : tab->pages) labels.push_back(page.label);
  const theme::Palette palette = theme::palette();
  std::optional<std::string> chosen;
  ViewStripContext context{*tab,
                           chosen,
                           palette.colors[5],
                           palette.colors[8],
                           palette.colors[17],
                           tab->page_count,
                           labels};
  view_strip(context);
  if (chosen) app.run_command_guarded(*chosen);
}

}  // namespace quill::ui::chrome
