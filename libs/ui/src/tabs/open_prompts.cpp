#include "ui/tabs/open_prompts.hpp"

#include <cstring>
#include <string>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "ui/app.hpp"
#include "ui/control/widget_tree.hpp"
#include "ui/gfx/colors.hpp"
#include "ui/theme/palette.hpp"
#include "ui/i18n/text.hpp"
#include "ui/theme/shadows.hpp"
#include "ui/theme/text_styles.hpp"

namespace quill::ui::tabs {

namespace {

constexpr const char* kPasswordTitle = "Password required";
constexpr const char* kOverwriteTitle = "Save over the changed file?";
constexpr const char* kSavePromptId = "save_prompt";
constexpr float kSavePromptWidth = 420;
constexpr std::size_t kShownNameChars = 80;
constexpr float kPromptWidth = 360;
constexpr std::size_t kPasswordRoom = 256;

template <typename T>
void wipe(ImVector<T>& v) {
  if (v.Data && v.Size > 0) std::memset(static_cast<void*>(v.Data), 0, sizeof(T) * static_cast<std::size_t>(v.Size));
}

// ImGui keeps its own copy of the text being edited; a password must not
// outlive its prompt there.
void wipe_field_state() {
  ImGuiInputTextState& state = GImGui->InputTextState;
  wipe(state.TextW);
  wipe(state.TextA);
  wipe(state.InitialTextA);
  state.CurLenA = state.CurLenW = 0;
  state.ID = 0;
  ImGui::ClearActiveID();
}

// Overwrites a secret before its memory is given back.
void wipe(std::string& secret) {
  explicit_bzero(secret.data(), secret.capacity());
  secret.clear();
}

bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

bool button(std::vector<DrawnButton>& drawn, const std::string& label) {
  const bool pressed = ImGui::Button(label.c_str());
  control::widget_tree::record_last_item("Button", label);
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  drawn.push_back({label, {min.x, min.y, max.x, max.y}});
  return pressed;
}

// A prompt whose state went away by other means closes its modal too, so
// the modal never outlives what it asks about.
void close_stale(const char* title) {
  if (!ImGui::IsPopupOpen(title)) return;
  if (ImGui::BeginPopupModal(title)) {
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
}

// A modal needs a few frames to show: one hidden while it measures itself,
// one for the field to take the focus. A prompt that comes from a worker's
// answer has no input to wake those frames, so it asks for them.
constexpr int kSettleFrames = 3;
void settle(App& app) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID("settled-frames");
  const int frames = ImGui::IsWindowAppearing() ? 0 : storage->GetInt(key, 0);
  if (frames >= kSettleFrames) return;
  storage->SetInt(key, frames + 1);
  if (app.repaint_handle) app.repaint_handle->request_repaint();
}

// Opens the modal once, centred, and begins it; false when it isn't showing.
bool begin_prompt(const char* title, const std::string* shown_title = nullptr, float width = kPromptWidth) {
  if (!ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(width, 0));
  if (!ImGui::BeginPopupModal(title, nullptr,
                              ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar))
    return false;
  theme::window_shadow(ImGui::GetWindowPos(), ImGui::GetWindowSize());
  ImGui::PushFont(theme::text_style_font(theme::TextStyle::Heading));
  ImGui::TextUnformatted(shown_title ? shown_title->c_str() : i18n::tr(title).c_str());
  ImGui::PopFont();
  return true;
}

}  // namespace

std::vector<DrawnButton> password_prompt(App& app) {
  std::vector<DrawnButton> drawn;
  if (!app.password_prompt) {
    close_stale(kPasswordTitle);
    return drawn;
  }
  if (!begin_prompt(kPasswordTitle)) return drawn;
  settle(app);
  PasswordPrompt& prompt = *app.password_prompt;
  ImGui::TextWrapped("%s", fmt::format(fmt::runtime(i18n::tr("\u201c{}\u201d is protected. Enter a password to open it.")),
                                       prompt.name)
                               .c_str());
  if (prompt.message) ImGui::TextColored(ImGui::GetStyleColorVec4(ImGuiCol_Text), "%s", prompt.message->c_str());
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  // Room for any sensible password up front: growing would leave old copies in freed memory.
  if (prompt.typed.capacity() < kPasswordRoom) prompt.typed.reserve(kPasswordRoom);
  ImGui::SetNextItemWidth(-1);
  // The field's fill is the panel's in the light theme: a border shows where it is.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  const bool entered = ImGui::InputText("##password", &prompt.typed,
                                        ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::PopStyleVar();
  control::widget_tree::record_password_field("Password");
  const bool open = button(drawn, i18n::tr("Open"));
  ImGui::SameLine();
  const bool cancel = button(drawn, i18n::tr("Cancel")) || escape_pressed();
  if (entered || open || cancel) {
    wipe_field_state();
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
  if (cancel) {
    wipe(prompt.typed);
    app.answer_password_prompt(std::nullopt);
  } else if (entered || open) {
    std::string typed = prompt.typed;
    wipe(prompt.typed);
    app.answer_password_prompt(std::move(typed));
  }
  return drawn;
}

std::vector<DrawnButton> overwrite_prompt(App& app) {
  std::vector<DrawnButton> drawn;
  if (!app.pending_overwrite || !app.open_dialog || app.open_dialog->kind != dialog_kind::OverwriteChanged) {
    close_stale(kOverwriteTitle);
    return drawn;
  }
  if (!begin_prompt(kOverwriteTitle)) return drawn;
  settle(app);
  const engine::OpenDocument* document = app.session.find(app.pending_overwrite->document_id);
  const std::string name = document ? document->name : std::string();
  ImGui::TextWrapped("%s", fmt::format(fmt::runtime(i18n::tr("\u201c{}\u201d changed on disk after it was opened or last "
                                                              "saved. Saving now replaces that newer version with this one.")),
                                       name)
                               .c_str());
  const bool anyway = button(drawn, i18n::tr("Save anyway"));
  ImGui::SameLine();
  const bool save_as = button(drawn, i18n::tr("Save as\u2026"));
  ImGui::SameLine();
  const bool cancel = button(drawn, i18n::tr("Cancel")) || escape_pressed();
  if (anyway || save_as || cancel) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (anyway) app.answer_overwrite_prompt(true);
  else if (save_as) app.answer_overwrite_save_as();
  else if (cancel) app.answer_overwrite_prompt(false);
  return drawn;
}

std::string shorten_document_name(const std::string& name) {
  // Characters, not bytes: a UTF-8 lead byte starts each one.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < name.size(); ++i)
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) starts.push_back(i);
  if (starts.size() <= kShownNameChars) return name;
  const std::size_t head_end = starts[59], tail_start = starts[starts.size() - 20];
  return name.substr(0, head_end) + "\u2026" + name.substr(tail_start);
}

std::vector<DrawnButton> save_prompt(App& app) {
  std::vector<DrawnButton> drawn;
  // The document asked about: the pending close's own, or for a quit the
  // first tab, in tab order, with unsaved changes.
  std::optional<std::uint64_t> id;
  if (app.pending_close) {
    id = app.pending_close->document_id;
    for (std::size_t i = 0; i < app.tabs.size() && !id; ++i)
      if (app.tab_has_unsaved_changes(i)) id = app.tabs[i].document_id;
  }
  const engine::OpenDocument* document = id ? app.session.find(*id) : nullptr;
  if (!document || app.password_prompt || app.pending_overwrite) {
    close_stale(kSavePromptId);
    return drawn;
  }
  const std::string shown = shorten_document_name(document->name);
  const std::string title =
      fmt::format(fmt::runtime(i18n::tr("Save changes to \u201c{}\u201d before closing?")), shown);
  if (!begin_prompt(kSavePromptId, &title, kSavePromptWidth)) return drawn;
  settle(app);
  if (shown != document->name && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", document->name.c_str());
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::PushStyleColor(ImGuiCol_Text, gfx::to_imgui(theme::palette().colors[8]));
  ImGui::TextWrapped("%s", i18n::tr("Your changes will be lost if you don't save them.").c_str());
  ImGui::PopStyleColor();
  ImGui::Dummy(ImVec2(0, 14));
  const bool dont_save = button(drawn, i18n::tr("Don't save"));
  ImGui::SameLine(0, 24);
  const bool cancel = button(drawn, i18n::tr("Cancel")) || escape_pressed();
  ImGui::SameLine();
  const bool save = button(drawn, i18n::tr("Save"));
  if (dont_save || cancel || save) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (dont_save) app.answer_close_prompt(CloseAnswer::Discard);
  else if (save) app.answer_close_prompt(CloseAnswer::Save);
  else if (cancel) app.abandon_quit();
  return drawn;
}

}  // namespace quill::ui::tabs
