#include "ui/chrome/tool_rail.hpp"
// Before any ui::forms name: its declarations name quill::forms as "forms".
#include "ui/view/frame_values.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ui/chrome/line_icons.hpp"
#include "ui/chrome/tool_names.hpp"
#include "ui/commands/edits.hpp"
#include "ui/control/widget_tree.hpp"
#include "ui/gfx/colors.hpp"
#include "ui/i18n/text.hpp"
#include "ui/theme/palette.hpp"
#include "ui/theme/shadows.hpp"
#include "ui/theme/visuals.hpp"

namespace quill::ui::chrome {

const std::array<CommentTool, 19> kCommentTools{{
    {"comment.note", "message-square-plus", "Add a sticky note", 0},
    {"comment.freetext", "type", "Add a text box", 0},
    {"comment.highlight", "highlighter", "Highlight", 1},
    {"comment.underline", "underline", "Underline", 1},
    {"comment.strikeout", "strikethrough", "Strikethrough", 1},
    {"comment.squiggly", "spline", "Squiggly underline", 1},
    {"comment.ink", "pencil", "Draw", 2},
    {"comment.line", "minus", "Line", 2},
    {"comment.arrow", "move-right", "Arrow", 2},
    {"comment.square", "square", "Rectangle", 2},
    {"comment.circle", "circle", "Oval", 2},
    {"comment.polygon", "pentagon", "Polygon", 2},
    {"comment.polyline", "spline", "Connected lines", 2},
    {"comment.cloud", "cloud", "Cloud", 2},
    {"comment.callout", "message-square-quote", "Add a callout", 0},
    {"comment.caret", "text-cursor-input", "Insert text", 1},
    {"comment.replace", "replace", "Replace text", 1},
    {"comment.attach", "paperclip", "Attach file", 0},
    {"comment.eraser", "eraser", "Eraser", 2},
}};

namespace {

constexpr std::array<std::string_view, 8> kFillSignCommands{"sign.fill.text", "sign.fill.check", "sign.fill.cross",
                                                            "sign.fill.dot",  "sign.fill.line",  "sign.fill.date",
                                                            "sign.fill.signature", "sign.fill.initials"};
constexpr std::array<std::string_view, 8> kFillSignLabels{"Add text", "Check mark", "Cross", "Dot",
                                                          "Line",     "Date",       "Signature", "Initials"};
// The icon the Fill & Sign button shows while that tool is current.
constexpr std::array<std::string_view, 8> kFillSignIcons{"type",  "check",   "x",         "circle-dot",
                                                         "minus", "clock-3", "signature", "signature"};

// The active tab's selected item in a loaded document that allows changes
// to comments (owner access or permission bit 6).
struct Selected {
  RestyleTarget at;
  const engine::OpenDocument* document = nullptr;
};
std::optional<Selected> selected_item(const App& app) {
  if (!app.active_tab || *app.active_tab >= app.tabs.size()) return std::nullopt;
  const DocTab& tab = app.tabs[*app.active_tab];
  if (!tab.selected_comment) return std::nullopt;
  const engine::OpenDocument* document = app.session.find(tab.document_id);
  if (!document || !document->document) return std::nullopt;
  if (!view::document_permissions(document).comments) return std::nullopt;
  return Selected{{tab.document_id, (*tab.selected_comment)[0], (*tab.selected_comment)[1]}, document};
}

bool group_selected(const App& app, std::uint8_t group) {
  return app.quick_tool.kind == QuickToolKind::Comment && app.quick_tool.parameter < kCommentTools.size() &&
         kCommentTools[app.quick_tool.parameter].group == group;
}

// A 32-point rail button with its line icon, the selection filled in the
// accent's soft colour.
struct Click {
  bool primary = false, secondary = false;
};
Click rail_button(const char* id, std::string_view icon, bool selected, const std::string& hover,
                  const theme::Palette& palette) {
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - 32) * 0.5f);
  if (selected) ImGui::PushStyleColor(ImGuiCol_Button, gfx::to_imgui(palette.colors[13]));
  const std::string label = fmt::format("##{}", id);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  Click click;
  click.primary = ImGui::Button(label.c_str(), ImVec2(32, 32));
  control::widget_tree::record_last_item("Button", hover, {.selected = selected});
  paint_icon(icon, min, 32, ImGui::GetColorU32(ImGuiCol_Text));
  click.secondary = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  if (selected) ImGui::PopStyleColor();
  theme::delayed_tooltip(hover);
  return click;
}

// The small triangle in the lower right corner of a button that opens a menu.
void corner_triangle(bool active, const theme::Palette& palette) {
  const ImVec2 max = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddTriangleFilled(ImVec2(max.x - 4, max.y - 4), ImVec2(max.x - 9, max.y - 4),
                                                ImVec2(max.x - 4, max.y - 9),
                                                gfx::to_imgui(palette.colors[active ? 14 : 9]));
}

// Popups open 6 points right of their button, top edges aligned.
void place_popup_beside_button() {
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMax().x + 6, ImGui::GetItemRectMin().y), ImGuiCond_Appearing);
}

void toggle_popup(const char* name) {
  if (ImGui::IsPopupOpen(name)) ImGui::ClosePopupToLevel(0, true);
  else ImGui::OpenPopup(name);
}

}  // namespace

std::optional<RestyleTarget> fill_text_target(const App& app) {
  const auto selected = selected_item(app);
  if (!selected) return std::nullopt;
  for (const render::AnnotationEntry& entry : selected->document->inspection.annotations) {
    if (entry.page == selected->at.page && entry.index == selected->at.index && entry.fill_sign &&
        entry.subtype == "FreeText" && !entry.locked)
      return selected->at;
  }
  return std::nullopt;
}

std::optional<RestyleTarget> comment_style_target(const App& app, std::uint8_t comment_tool) {
  const auto selected = selected_item(app);
  if (!selected) return std::nullopt;
  for (const render::AnnotationEntry& entry : selected->document->inspection.annotations) {
    if (entry.page != selected->at.page || entry.index != selected->at.index || entry.in_reply_to) continue;
    const auto code = comments::comment_kind_of(entry);
    if (!code) continue;
    if (*code == comment_tool || (*code == 7 && (comment_tool == 7 || comment_tool == 8))) return selected->at;
  }
  return std::nullopt;
}

bool apply_fill_text_size(App& app) {
  const auto target = fill_text_target(app);
  if (!target) return false;
  return editing::apply_edit(app, target->document_id,
                             engine::EditOp{engine::op::SetCommentFontSize{target->page, target->index, app.fill_text_size}});
}

bool apply_comment_style(App& app, const annot::StyleChange& change) {
  if (app.quick_tool.kind != QuickToolKind::Comment) return false;
  const auto target = comment_style_target(app, static_cast<std::uint8_t>(app.quick_tool.parameter));
  if (!target) return false;
  return editing::apply_edit(app, target->document_id,
                             engine::EditOp{engine::op::SetCommentStyle{target->page, target->index, change}});
}

GroupClick group_click(const App& app, std::uint8_t group, bool secondary) {
  return secondary || group_selected(app, group) ? GroupClick::TogglePopup : GroupClick::RunTool;
}

void tool_rail(App& app) {
  const theme::Palette palette = theme::palette();
  ImGui::PushID("tool-rail");
  QuickTool& tool = app.quick_tool;
  if (rail_button("select", "mouse-pointer-2", tool.kind == QuickToolKind::Select, i18n::tr("Select (V)"), palette)
          .primary)
    tool.kind = QuickToolKind::Select;
  if (rail_button("hand", "hand", tool.kind == QuickToolKind::Hand, i18n::tr("Hand (H)"), palette).primary)
    tool.kind = QuickToolKind::Hand;

  for (std::uint8_t g = 0; g < 3; ++g) {
    const std::uint8_t k = std::min<std::uint8_t>(app.last_comment_tool[g], kCommentTools.size() - 1);
    const CommentTool& entry = kCommentTools[k];
    const bool selected = group_selected(app, g);
    const std::string id = fmt::format("group-{}", g);
    const Click click = rail_button(id.c_str(), entry.icon, selected, i18n::tr(entry.hover), palette);
    corner_triangle(selected, palette);
    const std::string popup = fmt::format("comment-group-{}", g);
    if (click.primary || click.secondary) {
      if (group_click(app, g, click.secondary) == GroupClick::RunTool) app.run_command_guarded(std::string(entry.command));
      else toggle_popup(popup.c_str());
    }
    place_popup_beside_button();
    if (ImGui::BeginPopup(popup.c_str())) {
      theme::popup_shadow();
      for (std::size_t code = 0; code < kCommentTools.size(); ++code) {
        if (kCommentTools[code].group != g) continue;
        const bool current = tool.kind == QuickToolKind::Comment && tool.parameter == code;
        if (ImGui::MenuItem(i18n::tr(kCommentTools[code].hover).c_str(), nullptr, current)) {
          app.run_command_guarded(std::string(kCommentTools[code].command));
          ImGui::CloseCurrentPopup();
        }
      }
      ImGui::EndPopup();
    }
  }

  if (app.mode == WorkspaceMode::Edit || tool.kind == QuickToolKind::EditText) {
    const bool selected = tool.kind == QuickToolKind::EditText;
    if (rail_button("edit-content", "text-cursor-input", selected, i18n::tr("Edit text & images"), palette).primary)
      tool.kind = selected ? QuickToolKind::Select : QuickToolKind::EditText;
  }

  {
    const bool active = tool.kind == QuickToolKind::FillSign;
    const std::string_view icon = active ? kFillSignIcons[std::min<std::size_t>(tool.parameter, kFillSignIcons.size() - 1)]
                                         : std::string_view("pen-line");
    const Click click = rail_button("fill-sign", icon, active, i18n::tr("Fill & Sign"), palette);
    corner_triangle(active, palette);
    if (click.primary && !active) app.run_command_guarded("sign.fill.text");  // always Add text from the rail
    else if (click.primary || click.secondary) toggle_popup("fill-sign");
    place_popup_beside_button();
    if (ImGui::BeginPopup("fill-sign")) {
      theme::popup_shadow();
      for (std::size_t code = 0; code < kFillSignCommands.size(); ++code) {
        if (ImGui::MenuItem(i18n::tr(kFillSignLabels[code]).c_str(), nullptr, active && tool.parameter == code)) {
          app.run_command_guarded(std::string(kFillSignCommands[code]));
          ImGui::CloseCurrentPopup();
        }
      }
      ImGui::EndPopup();
    }
  }

  if (tool.kind == QuickToolKind::FillSign && (tool.parameter == 0 || tool.parameter == 5)) {
    ImGui::TextUnformatted(i18n::tr("Font size:").c_str());
    float size = static_cast<float>(app.fill_text_size);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    if (ImGui::DragFloat("##fill-size", &size, 0.25f, kMinFillTextSize, kMaxFillTextSize, "%.0f pt",
                         ImGuiSliderFlags_AlwaysClamp))
      app.fill_text_size = std::clamp(size, kMinFillTextSize, kMaxFillTextSize);
    // A drag applies once, when it ends; a typed value when the field is left.
    if (ImGui::IsItemDeactivatedAfterEdit()) apply_fill_text_size(app);
  }
  ImGui::PopID();
}

}  // namespace quill::ui::chrome
