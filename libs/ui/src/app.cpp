#include "ui/app.hpp"
#include "ui/chrome/full_screen.hpp"
#include "ui/chrome/menu_bar.hpp"
#include "ui/chrome/named_options.hpp"
#include "ui/chrome/tool_rail.hpp"
#include "ui/theme/palette.hpp"
#include "ui/chrome/view_strip.hpp"
#include "ui/tabs/open_prompts.hpp"
#include "ui/theme/visuals.hpp"
#include "ui/canvas/render_exchange.hpp"
#include "ui/control/executor.hpp"
#include "ui/view/document_view.hpp"
#include "ui/settings/settings_json.hpp"
#include "ui/shell/storage.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/log.hpp"
#include "ui/i18n/catalog.hpp"
#include "ui/i18n/system_language.hpp"
#include "ui/gfx/display.hpp"
#include "ui/shell/keyboard_commands.hpp"

namespace quill::ui {

namespace log = platform::log;

namespace {


bool usable(const char* value) {
  if (!value) return false;
  for (const char* p = value; *p; ++p)
    if (*p != ' ' && *p != '\t') return true;
  return false;
}

}  // namespace

std::string default_author() {
  for (const char* name : {"USER", "USERNAME", "LOGNAME"})
    if (const char* value = std::getenv(name); usable(value)) return value;
  return "Guest";
}

std::size_t language_count() { return i18n::kLanguageCount; }
std::string_view language_code(std::size_t index) { return i18n::language_table()[index].code; }

std::size_t resolve_language(std::string_view code) {
  for (const i18n::Language& language : i18n::language_table()) {
    if (language.code.size() != code.size()) continue;
    bool same = std::equal(language.code.begin(), language.code.end(), code.begin(), [](char a, char b) {
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
      return a == b;
    });
    if (same) return language.index;
  }
  return 0;
}

void set_current_language(std::size_t index) {
  i18n::set_current_language(i18n::language_table()[index < i18n::kLanguageCount ? index : 0]);
}
std::size_t current_language() { return i18n::current_language().index; }

App::App() : author(default_author()) {}

App::~App() = default;

void App::move_tab(std::size_t from, std::size_t to) {
  const std::size_t n = tabs.size();
  if (from >= n || to >= n || from == to) return;
  std::optional<std::uint64_t> active_id;
  if (active_tab && *active_tab < n) active_id = tabs[*active_tab].tab_id;
  DocTab moved = tabs[from];
  tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(from));
  tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(to), moved);
  if (active_id) {
    auto it = std::find_if(tabs.begin(), tabs.end(), [&](const DocTab& t) { return t.tab_id == *active_id; });
    active_tab = it == tabs.end() ? std::nullopt : std::optional<std::size_t>(it - tabs.begin());
  }
}

void App::set_status(std::string text) {
  status.text = std::move(text);
  status.shown_at.reset();
}

bool App::modal_open() const { return active_dialog.kind != 0 || quit_prompt || password_prompt || picker_open->load(); }

void App::repair_collapsed_window(const shell::FrameContext& frame) {
  if (window_size_checked) return;
  ImVec2 size = ImGui::GetIO().DisplaySize;
  if (size.x <= 0 || size.y <= 0) return;  // not known yet
  window_size_checked = true;
  if (size.x > 64.5f || size.y > 64.5f || !frame.window) return;
  float width = 1440, height = 920;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
      width = std::min(1440.0f, mode->width * 0.9f);
      height = std::min(920.0f, mode->height * 0.9f);
    }
  }
  glfwSetWindowSize(frame.window, static_cast<int>(width), static_cast<int>(height));
}

void App::track_dialog() {
  DialogState now = active_dialog;
  DialogState seen = dialog_seen;
  // For kind 9 the sub-kind tells dialogs apart; for every other kind only the kind counts.
  bool changed = now.kind != seen.kind || (now.kind == 9 && now.sub_kind != seen.sub_kind);
  if (!changed) return;
  dialog_seen = now;
  ++dialog_generation;
}

void App::drain_hand_off(const shell::FrameContext& frame) {
  if (!open_drain) return;
  auto paths = open_drain(frame);
  if (paths.empty()) return;
  for (const auto& path : paths) {
    log::info("brightfolio", "a later launch asked to open {}", path);
    open_path(path);
  }
  frame.restore_window();
  frame.focus_window();
}

void App::logic(shell::FrameContext& frame) {
  // 1. the frame's context
  context = frame.imgui;
  // 2. a collapsed window is sized once
  repair_collapsed_window(frame);
  // 3. the open dialog
  track_dialog();
  // 4. the interface language for this frame
  i18n::set_current_language(i18n::language_for_setting(language));
  // 5. workers wake the interface through the current handle
  repaint_handle = frame.repaint;
  if (opens.open_queue) opens.open_queue->set_repaint_handle(frame.repaint);
  // 6. results of queued opens
  drain_pending_opens();
  apply_session_reopens();
  // 7. the interface environment (fonts, theme, scale, motion)
  if (context && visuals_dark != effective_dark()) {
    visuals_dark = effective_dark();
    theme::apply_visuals(context, *visuals_dark);
    ui_zoom.restyled(ImGui::GetStyle());
  }
  apply_scroll_speed(*this, scroll_speed);
  apply_animation_effects(*this, animations_on(*this));
  shell::apply_ui_zoom(context, shell::ui_zoom_for(ui_scale, gfx::pixels_per_point()), ui_zoom);
  // 8. dropped files
  // 9. open requests, open failures and the single-instance hand-off
  drain_open_requests(frame);
  // 10. script results of the active tab's document
  // 11. the automation control channel
  control::serve(*this, frame);
  // 12. quitting, the close request, recovery snapshots and the file watch
  quit_step(frame);
  if (std::exchange(close_window_requested, false) && frame.window) glfwSetWindowShouldClose(frame.window, GLFW_TRUE);
  chrome::sync_window_full_screen(*this, frame.window);
  run_snapshot_pass(frame);
  sync_file_watch(frame);
  // 13. the update check, printers and print jobs
  drain_background_results();
  // 14. unconsumed keys to commands
  if (frame.input)
    shell::keyboard_commands_step(*this, *frame.input, context && ImGui::GetIO().WantTextInput,
                                  context && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  // 15. export progress, file pickers and the next file dialog
  show_export_progress();
  drain_picks();
  start_queued_picker();
}

void App::ui(shell::FrameContext& frame) {
  frame_input = frame.input;
  if (control) control::begin_output();
  if (ImGui::BeginMainMenuBar()) {
    chrome::menu_bar(*this, theme::palette().colors[8]);
    ImGui::EndMainMenuBar();
  }
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->WorkPos);
  ImGui::SetNextWindowSize(viewport->WorkSize);
  // The window that fills the viewport has square corners; floating ones keep the theme's.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::Begin("PDF Quillora", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleVar();
  if (startup_notice) ImGui::TextWrapped("%s", startup_notice->c_str());
  // Until the tab strip is drawn, the tabs are listed above the active one.
  for (std::size_t i = 0; tabs.size() > 1 && i < tabs.size(); ++i) {
    const engine::OpenDocument* document = session.find(tabs[i].document_id);
    if (!document) continue;
    ImGui::Text("%s%s  (page %u of %u)", active_tab == i ? "> " : "  ", document->name.c_str(),
                tabs[i].current_page + 1, tabs[i].page_count);
  }
  canvas::service_render(*this);
  if (active_tab && *active_tab < tabs.size()) {
    const float status_height = status.text.empty() ? 0.0f : ImGui::GetTextLineHeightWithSpacing() + 8;
    ImGui::BeginChild("tool-rail", ImVec2(chrome::kRailWidth, -status_height));
    chrome::tool_rail(*this);
    ImGui::EndChild();
    ImGui::SameLine(0, 0);
    ImGui::BeginChild("document-area", ImVec2(-chrome::kStripWidth, -status_height));
    view::document_view(*this, *active_tab);
    ImGui::EndChild();
    ImGui::SameLine(0, 0);
    ImGui::BeginChild("right-panel", ImVec2(chrome::kStripWidth, -status_height));
    chrome::right_panel_strip(*this);
    ImGui::EndChild();
  }
  ui::tabs::password_prompt(*this);
  ui::tabs::overwrite_prompt(*this);
  ui::tabs::save_prompt(*this);
  if (open_dialog && open_dialog->kind == dialog_kind::Recovery) draw_recovery_prompt();
  if (!status.text.empty()) {
    ImGui::SetCursorPosY(ImGui::GetWindowHeight() - ImGui::GetTextLineHeightWithSpacing() - 8);
    ImGui::TextUnformatted(status.text.c_str());
  }
  ImGui::End();
  if (control) control::output_hook(*this);
}

void App::save(shell::Storage& storage) {
  // The shell keeps the "window" entry in step with the window.
  storage.set(std::string(settings::kStorageKey), Settings::write_json(*this));
}

}  // namespace quill::ui
