#include "ui/view/document_view.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include <engine/date_text.hpp>
#include <engine/document_colour.hpp>

#include "ui/app.hpp"
#include "ui/gfx/colors.hpp"
#include "ui/gfx/display.hpp"
#include "ui/gfx/scrolling.hpp"
#include "ui/control/widget_tree.hpp"
#include "ui/i18n/text.hpp"
#include "ui/theme/palette.hpp"
#include "ui/view/canvas_frame.hpp"
#include "ui/view/frame_values.hpp"
#include "ui/view/page_area.hpp"
#include "ui/view/page_layout.hpp"
#include "ui/view/view_input.hpp"
#include "ui/shell/input_log.hpp"
#include "ui/canvas/comment_composer.hpp"
#include "ui/canvas/selection_bar.hpp"

namespace quill::ui::view {

namespace {

struct ToolFlags {
  bool form_tools = false;
  bool edit_tools = false;
  bool form_group = false;
};

ToolFlags tool_flags(const ViewHost& host) {
  const bool g = host.tool_group_flag && host.tool_group.has_value();
  const bool second_kind = g && !host.tool_group->id;
  const bool form_id = g && host.tool_group->id == "form";
  const bool edit_id = g && host.tool_group->id == "edit";
  ToolFlags f;
  f.form_tools = !host.form_tools_blocked && (second_kind || form_id || host.tool.tag == 7);
  f.edit_tools = edit_id || host.tool.tag == 9 || host.tool.tag == 10;
  f.form_group = f.form_tools && second_kind;
  return f;
}

// The frame's wheel events: the input log's when the shell gave one, else
// ImGui's per-frame wheel (headless frames).
std::vector<WheelEvent> frame_wheel_events(const shell::InputLog* log) {
  std::vector<WheelEvent> out;
  if (log) {
    for (const shell::LoggedEvent& e : log->events())
      if (const auto* w = std::get_if<shell::Wheel>(&e.event))
        out.push_back({WheelUnit::Lines, w->dx, w->dy, WheelPhase::Move, (w->modifiers & shell::kCtrl) != 0,
                       (w->modifiers & shell::kShift) != 0, (w->modifiers & shell::kSuper) != 0});
    return out;
  }
  const ImGuiIO& io = ImGui::GetIO();
  if (io.MouseWheel != 0 || io.MouseWheelH != 0)
    out.push_back({WheelUnit::Lines, io.MouseWheelH, io.MouseWheel, WheelPhase::Move, io.KeyCtrl, io.KeyShift,
                   io.KeySuper});
  return out;
}

bool primary_release_with_shift(const shell::InputLog* log) {
  if (!log) return false;
  for (const shell::LoggedEvent& e : log->events())
    if (const auto* b = std::get_if<shell::PointerButton>(&e.event))
      if (b->button == 0 && !b->pressed && (b->modifiers & shell::kShift)) return true;
  return false;
}

bool input_held() {
  const ImGuiIO& io = ImGui::GetIO();
  for (bool down : io.MouseDown)
    if (down) return true;
  for (bool down : io.KeysDown)
    if (down) return true;
  return false;
}

// The hand tool's offset while the page area is dragged with it.
std::optional<Point> hand_drag_offset(const App& app, ViewState& v, const AreaFrame& area) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiIO& io = ImGui::GetIO();
  if (app.view_host.tool.tag != 1 || v.middle_pan || v.hand_drag_id == 0 || g.ActiveId != v.hand_drag_id ||
      !ImGui::IsMouseDragging(0)) {
    v.hand_dragging = false;
    return std::nullopt;
  }
  const Point move = v.hand_dragging ? Point{io.MouseDelta.x, io.MouseDelta.y}
                                     : Point{io.MousePos.x - io.MouseClickedPos[0].x,
                                             io.MousePos.y - io.MouseClickedPos[0].y};
  v.hand_dragging = true;
  return Point{std::clamp(v.last_offset.x - move.x, 0.0f, std::max(area.content_width - area.viewport.x, 0.0f)),
               std::clamp(v.last_offset.y - move.y, 0.0f, std::max(area.extent.height - area.viewport.y, 0.0f))};
}

void page_area(App& app, DocTab& tab, const PageLayout& layout, PageAreaRecord& record, Point avail,
               double time) {
  ViewState& v = tab.view;
  shell::RepaintHandle* repaint = app.repaint_handle.get();
  const std::uint64_t n = record.pages.size();

  bool moving = false;
  record.correction.flick =
      flick_step(v, {input_held(), record.correction.pending.y, record.correction.pan, gfx::frame_zoom_factor(), time},
                 moving);
  if (moving && repaint) repaint->request_repaint();

  record.visible_pages = visible_pages(tab, n);
  const ContentExtent extent = content_extent(tab.continuous, layout.rects, record.visible_pages);

  ImGui::PushID("page-view");
  const bool first_frame = !v.page_view_shown;
  v.page_view_shown = true;

  AreaFrame area{layout.content_width, extent, avail, v.last_offset, first_frame, std::nullopt};
  area.hand_drag = hand_drag_offset(app, v, area);
  Offsets offsets = request_offsets(tab, layout.rects, area);
  position_request_offsets(tab, layout.rects, area, offsets);

  const RenderScale scale = update_render_scale(v, record.pixels_per_point, tab.zoom, time, repaint);
  record.device_scale = scale.device_scale;
  record.scale_key = scale.key;
  record.render_settle_time = scale.settle_time;

  const gfx::Bars bars = v.middle_pan ? gfx::Bars::Hidden
                         : record.pan_tool ? gfx::Bars::Always
                                           : gfx::Bars::WhenNeeded;
  // A width that only fills the view leaves room for the vertical bar
  // instead of scrolling sideways by the bar's width.
  float content_width = layout.content_width;
  if (content_width <= avail.x && extent.height > avail.y && bars != gfx::Bars::Hidden)
    content_width = std::max(avail.x - ImGui::GetStyle().ScrollbarSize, 1.0f);
  record.content_size = {content_width, extent.height};
  record.content_top = extent.top;

  ImGui::SetNextWindowContentSize(ImVec2(content_width, std::max(extent.height, 1.0f)));
  if (offsets.x || offsets.y) ImGui::SetNextWindowScroll(ImVec2(offsets.x.value_or(-1.0f), offsets.y.value_or(-1.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild("area", ImVec2(std::max(avail.x, 64.0f), std::max(avail.y, 64.0f)), false,
                    gfx::bar_flags(bars) | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar();
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float sx = ImGui::GetScrollX(), sy = ImGui::GetScrollY();
  const Rect visible{sx, sy, sx + window->InnerRect.GetWidth(), sy + window->InnerRect.GetHeight()};
  canvas_show(record, visible);
  const Point offset{ImGui::GetScrollX(), ImGui::GetScrollY()};
  ImGui::EndChild();
  ImGui::PopID();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  v.last_page_area = {min.x, min.y, max.x, max.y};

  record_edges(tab, record.visible_pages, offset.y, extent.height, avail.y);
  scroll_settle(v, offset, time, repaint);
}

}  // namespace

void empty_document_notice() { ImGui::TextUnformatted(i18n::tr(kNoPagesText).c_str()); }

void clear_texture_map(App& app, ViewState& view) {
  for (const std::string& name : view.dialog_textures) app.view_host.textures.free(name);
  view.dialog_textures.clear();
}

namespace {

// "This file changed on disk": Dismiss clears the tab's flag, Reload asks the
// file watch to replace the document by the file's new version.
void changed_on_disk_banner(App& app, DocTab& tab) {
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::GetStyleColorVec4(ImGuiCol_FrameBg));
  ImGui::BeginChild("changed-on-disk", ImVec2(0, 28), false, ImGuiWindowFlags_NoScrollbar);
  // The buttons keep their place at the right; a narrow window clips the text.
  const std::string dismiss = i18n::tr("Dismiss"), reload = i18n::tr("Reload");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float buttons = ImGui::CalcTextSize(dismiss.c_str()).x + ImGui::CalcTextSize(reload.c_str()).x +
                        4 * style.FramePadding.x + 2 * style.ItemSpacing.x;
  const float width = ImGui::GetContentRegionAvail().x;
  const float text_right = std::max(0.0f, width - buttons);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::SetCursorPosY((28 - ImGui::GetTextLineHeight()) / 2);
  ImGui::PushClipRect(origin, ImVec2(origin.x + text_right, origin.y + 28), true);
  ImGui::TextUnformatted(i18n::tr("This file changed on disk. Reload shows the new version and drops your unsaved "
                                  "changes; Save replaces it with this version.")
                             .c_str());
  ImGui::PopClipRect();
  ImGui::SameLine(text_right + style.ItemSpacing.x);
  if (ImGui::SmallButton(dismiss.c_str())) tab.changed_on_disk = false;
  control::widget_tree::record_last_item("Button", dismiss);
  ImGui::SameLine();
  if (ImGui::SmallButton(reload.c_str())) app.file_watch.pending_reload = tab.document_id;
  control::widget_tree::record_last_item("Button", reload);
  ImGui::EndChild();
  ImGui::PopStyleColor();
}

}  // namespace

void document_view(App& app, std::size_t index) {
  if (index >= app.tabs.size()) return;
  // 1. Palette; the one-frame scroll value is taken.
  const theme::Palette palette = theme::palette();
  const float one_frame_scroll = std::exchange(app.tabs[index].view.one_frame_scroll, 0.0f);

  // 2. The find bar's hidden flag belongs to the find bar.

  // 3. A requested close: the first tab of the same document closes, or asks.
  if (app.tabs[index].view.close_requested) {
    const std::uint64_t id = app.tabs[index].document_id;
    for (std::size_t i = 0; i < app.tabs.size(); ++i) {
      if (app.tabs[i].document_id != id) continue;
      app.tabs[i].view.close_requested = false;
      if (app.tab_has_unsaved_changes(i)) app.pending_close = PendingClose{id, false};
      else app.close_tab(i);
      return;
    }
  }
  DocTab& tab = app.tabs[index];
  ViewState& v = tab.view;

  // 4. The engine's record of the document.
  const engine::OpenDocument* document = app.session.find(tab.document_id);
  if (!document) return;

  // 5. The document's colour, opaque; white pages without one.
  const std::optional<render::Rgb> colour = engine::document_colour(*document);
  const ImU32 page_colour = colour ? IM_COL32((*colour)[0], (*colour)[1], (*colour)[2], 255) : IM_COL32_WHITE;

  const auto& pages = document->inspection.pages;
  tab.page_count = static_cast<std::uint32_t>(pages.size());
  ImGui::PushID(static_cast<int>(tab.document_id == 0 ? 1 : tab.document_id));
  ImGui::PushID(static_cast<int>(tab.document_id >> 32));

  // 6. No pages: only the notice.
  if (pages.empty()) {
    v.middle_pan = false;
    v.pan_busy = 0;
    ImGui::BeginChild("empty-document");
    empty_document_notice();
    ImGui::EndChild();
    ImGui::PopID();
    ImGui::PopID();
    return;
  }

  // 7. Preview textures of the dialog that keeps them, unless it is pending.
  if (app.view_host.pending_dialog != std::uint8_t{20}) clear_texture_map(app, v);

  // 8. Tool flags of the frame.
  const ToolFlags flags = tool_flags(app.view_host);
  (void)flags.form_group;

  // 9. Information bars (their own step, later). The changed-on-disk banner
  // is drawn now: the user decides between the file's version and theirs.
  if (tab.changed_on_disk) changed_on_disk_banner(app, tab);

  // 10. Interactivity.
  const bool is_interactive = interactive(app);

  // 11. The page grid replaces the page view (its own step, later).
  if (tab.organize_view) {
    ImGui::PopID();
    ImGui::PopID();
    return;
  }

  // 12. Available size, fit zoom, reading position.
  const ImVec2 avail_v = ImGui::GetContentRegionAvail();
  const ImVec2 area_min = ImGui::GetCursorScreenPos();
  const Point avail{std::max(avail_v.x, 1.0f), std::max(avail_v.y, 1.0f)};
  v.document_area_size = avail;
  v.document_area = {area_min.x, area_min.y, area_min.x + avail.x, area_min.y + avail.y};
  app.viewport_size = {avail.x, avail.y};
  const float zoom_before = tab.zoom;
  apply_fit_zoom(tab, pages, avail.x, avail.y);
  keep_reading_position(tab, zoom_before, avail.x);

  // 14. Rectangles and the current spread.
  const float ppp = gfx::pixels_per_point();
  const PageLayout layout = lay_out_pages(tab, pages, avail.x, avail.y, ppp);
  v.page_heights.resize(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) v.page_heights[i] = pages[i].view_height;

  // 16. The page-area record.
  const double time = ImGui::GetTime();
  PageAreaRecord record;
  record.tab = &tab;
  record.app = &app;
  record.document = document;
  record.pages = pages;
  record.layout = layout.rects;
  record.pixels_per_point = ppp;
  record.time = time;
  record.page_colour = page_colour;
  record.shadow_colour = IM_COL32(0, 0, 0, 36);
  record.frame_colour = gfx::to_imgui(palette.colors[5]);
  record.tool = app.view_host.tool;
  record.interaction_off = !is_interactive;
  record.pan_tool = app.view_host.tool.tag == 1;
  record.select_page_on_press = is_interactive;
  record.correction.pending = {0, one_frame_scroll + std::exchange(v.pending_scroll_amount, 0.0f)};
  record.correction.defer_first_two = v.auto_scroll_armed;
  record.view_rect = v.document_area;
  record.pointer_over = ImGui::IsMouseHoveringRect(area_min, ImVec2(v.document_area.max_x, v.document_area.max_y));
  record.pointer_over_uncovered =
      record.pointer_over && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  record.middle_pan = v.middle_pan;
  record.tools_9_10 = app.view_host.tool.tag == 9 || app.view_host.tool.tag == 10;
  record.text_tool = text_tool(app.view_host.tool.tag, app.view_host.tool.sub, app.view_host.form_preview);
  record.field_editing = !app.view_host.form_preview;
  record.modal = modal(app);
  record.permissions = document_permissions(document);
  record.comments_hidden = document->render_options.hide_comments;
  record.comment_actions = record.permissions.comments && !record.comments_hidden;
  record.form_model = document->form_model;
  record.generation = document->edit_counter;
  record.local_date = engine::current_local_date(app.session.clock);
  record.date_text = engine::date_text(app.session.clock, app.date_format);
  record.date_time_pattern = app.date_time_pattern;
  record.date_time_text = engine::format_now(app.session.clock, app.date_time_pattern);
  record.author = app.author;
  {
    ToolData data = tool_data(app.view_host.tool.tag, app.view_host.tool.payload, app.custom_stamps, document);
    record.custom_stamp = std::move(data.custom_stamp);
    record.links = std::move(data.links);
  }
  if (record.form_model) upkeep_field_selection(v, *record.form_model, app.view_host.form_preview);

  const ImGuiIO& io = ImGui::GetIO();
  // The page area is a child window: hovering it counts as over the view.
  const bool wheel_here =
      record.pointer_over &&
      ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  const bool focused = !io.AppFocusLost;  // the shell reports focus loss for one frame
  const bool preconditions = is_interactive && focused;
  const std::optional<Point> pointer =
      ImGui::IsMousePosValid() ? std::optional<Point>(Point{io.MousePos.x, io.MousePos.y}) : std::nullopt;

  // 13. Click page turn in full screen, the zoom gesture, the middle-button pan.
  arm_click_turn(v, preconditions, v.full_screen_saved.has_value(), wheel_here,
                 ImGui::IsMouseReleased(0) && !ImGui::IsMouseDragPastThreshold(0), app.view_host.tool.tag == 0,
                 io.KeyShift || primary_release_with_shift(app.frame_input));
  zoom_gesture(tab, gfx::frame_zoom_factor(), preconditions, wheel_here, pointer);
  {
    PanInput pan;
    pan.interactive = is_interactive;
    pan.window_focused = focused;
    pan.keyboard_focus = io.WantTextInput;
    if (ImGui::IsMouseClicked(2)) {
      pan.middle_press = Point{io.MousePos.x, io.MousePos.y};
      pan.press_on_view = wheel_here && v.document_area.contains(io.MousePos.x, io.MousePos.y);
    }
    pan.middle_held = io.MouseDown[2];
    pan.middle_released = ImGui::IsMouseReleased(2);
    pan.pointer = pointer;
    record.correction.pan = pan_update(v, pan);
    record.middle_pan = v.middle_pan;
  }

  // 15. Wheel page flipping, the view's own wheel scrolling and the flick.
  {
    const std::vector<WheelEvent> events = frame_wheel_events(app.frame_input);
    WheelFrameInput in;
    in.events = events;
    in.over_area = wheel_here;
    in.interactive = is_interactive;
    in.pan_busy = v.pan_busy != 0;
    in.spread_fits = layout.spread_fits;
    in.shift_held = io.KeyShift;
    in.window_focused = focused;
    in.animation_effects = app.animation_effects != AnimationEffects::Off;
    in.line_height = app.wheel_line_points;
    in.window_height = ImGui::GetMainViewport()->Size.y;
    in.now = time;
    const WheelFrame wheel = wheel_frame(tab, in);
    record.correction.wheel = {wheel.wheel.x + wheel.points.x + wheel.framework.x,
                               wheel.wheel.y + wheel.points.y + wheel.framework.y};
  }

  // 17. The page area.
  page_area(app, tab, layout, record, avail, time);

  // 18. The text selection's action bar.
  canvas::selection_action_bar(app, index, is_interactive);
  canvas::comment_composer(app, tab);

  // 19. The pan's cursor and marker over the pages.
  pan_feedback(v, ImGui::GetWindowDrawList(), ImGui::GetColorU32(ImGuiCol_Text), 1.0f);

  // 20. What the page drawing left for the view (its own step, later).
  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace quill::ui::view
