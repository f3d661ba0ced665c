#pragma once
// The application record: the whole state of the main window, with the
// defaults every interface feature starts from, and the frame operations the
// window shell calls.
//
// Threads: the record lives on the interface thread. Its hooks may be shared
// with other threads where their features say so; the record never is.

#include <array>
#include <atomic>
#include <deque>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <engine/session.hpp>

#include "ui/recovery/recovery_journal.hpp"
#include "ui/background_work.hpp"
#include "ui/chrome/quick_tool.hpp"
#include "ui/commands/bookmarks.hpp"
#include "ui/dock/docking.hpp"
#include "ui/files/file_watch.hpp"
#include "ui/open_requests.hpp"
#include "ui/open_worker.hpp"
#include "ui/pickers/picker.hpp"
#include "ui/settings/saved_signature.hpp"
#include "ui/tabs/doc_tab.hpp"
#include "ui/tabs/initial_view.hpp"
#include "ui/tabs/page_clipboard.hpp"
#include "ui/theme/motion.hpp"
#include "ui/shell/application.hpp"
#include "ui/shell/ui_scale.hpp"
#include "ui/view/view_host.hpp"

namespace quill::ui::control {
struct ControlState;
}

namespace quill::ui {

enum class Theme : std::uint8_t { System, Light, Dark };
enum class ScrollSpeed : std::uint8_t { Slow, Normal, Fast };
enum class AnimationEffects : std::uint8_t { System, On, Off };
enum class WorkspaceMode : std::uint8_t { All, Read, Edit, Convert, Sign };
enum class ZoomKind : std::uint8_t { FitPage, Percentage, FitWidth };
enum class Units : std::uint8_t { Inches, Millimetres, Centimetres, Points };
enum class PanelKind : std::uint8_t {
  Comments, Bookmarks, Pages, Fields, Layers, Attachments, Signatures, Accessibility, Tags, Search, Compare
};
enum class SignGraphic : std::uint8_t { Name, FillSign, Picture };
enum class CombineColumn : std::uint8_t { Name, Pages, Size, Modified, Warnings };

struct DefaultZoom {
  ZoomKind kind = ZoomKind::FitWidth;
  float factor = 1.0f;
};

struct RecentFile {
  std::string name;
  std::string path;
  std::uint64_t page_count = 0;
  std::uint64_t size = 0;
};

struct ReadingColors {
  std::array<std::uint8_t, 3> text{};
  std::array<std::uint8_t, 3> background{};
  bool only_black = false;
  bool line_art = false;
};

struct DigitalIdEntry {
  std::string path, name, issuer, email, expiry;
  std::optional<std::string> unusable_reason;
};

struct CustomStamp {
  std::string category, name, file;
  std::vector<std::uint8_t> picture;
  std::uint32_t page = 0;
};

struct SavedAction {
  std::string name, description;
  std::vector<std::pair<std::string, std::string>> steps;  // kind, text
};

struct SessionFiles {
  std::vector<std::pair<std::string, std::uint32_t>> files;  // path, page
  std::optional<std::string> active;
};

// A reopened last-session file until its tab shows the page; the active
// one is made active once every other reopened file has its tab.
struct SessionReopen {
  std::string path;  // stored form
  std::uint32_t page = 0;
  bool active = false;
  bool placed = false;  // the tab shows the page
};

struct StatusLine {
  std::string text;
  std::optional<double> shown_at;  // cleared so a new message shows for its full time
};

// The modal dialog that is open: a small kind with a sub-kind byte.
struct DialogState {
  std::uint8_t kind = 0;  // 0: none
  std::uint8_t sub_kind = 0;
  friend bool operator==(const DialogState&, const DialogState&) = default;
};

// The dialog kinds this part of the interface raises.
namespace dialog_kind {
inline constexpr std::uint8_t Split = 20;
inline constexpr std::uint8_t OverwriteChanged = 21;
inline constexpr std::uint8_t Recovery = 22;  // "Recover unsaved documents?"
inline constexpr std::uint8_t Extract = 24;  // 23 is Number pages
}  // namespace dialog_kind

inline constexpr std::size_t kMaxRecentFiles = 12;
inline constexpr std::size_t kMaxClosedPaths = 10;

// Runs once, after a successful save, with the application record.
using SaveFollowUp = std::function<void(class App&)>;

// A save over the document's own file that waits for the user's word,
// because another program changed the file.
struct ParkedSave {
  std::string path;
  SaveFollowUp follow_up;
  std::uint64_t document_id = 0;
  bool rewrite = false;
};

// The close that the save-changes prompt asks about: one document's tab, or
// every document when the program quits.
struct PendingClose {
  std::optional<std::uint64_t> document_id;
  bool quit = false;
};
enum class CloseAnswer : std::uint8_t { Save, Discard };

class App final : public shell::Application {
 public:
  App();
  ~App() override;

  // ---- Documents ----
  std::vector<DocTab> tabs;
  std::optional<std::size_t> active_tab;
  engine::Session session;
  std::uint64_t document_counter = 0;  // the last document id given out
  std::uint64_t last_tab_id = 0;
  std::deque<std::string> closed_paths;  // oldest first
  file_watch::Registry file_watch;
  std::optional<ParkedSave> pending_overwrite;
  std::optional<PendingClose> pending_close;
  bool close_window_requested = false;  // the frame asks the window to close
  std::vector<std::string> pending_commands;
  // The frame's ordered input events, while App::ui runs (none headless).
  shell::InputLog* frame_input = nullptr;
  WorkspaceMode mode = WorkspaceMode::All;
  std::optional<WorkspaceMode> start_mode;
  std::string tool_group;  // empty: no tool group shown
  QuickTool quick_tool;
  std::optional<QuickTool> held_tool;  // the tool set aside while Space holds the hand tool
  bool space_held = false;
  std::array<std::uint8_t, 3> last_comment_tool{0, 2, 6};  // note, highlight, ink
  bool tools_expanded = false;
  bool palette_open = false;
  std::string palette_query;
  std::vector<std::uint8_t> panel_requests;  // 1: the tools panel, 2: the document side panel
  std::optional<PanelKind> previous_right_panel;
  bool field_highlight_off = false;
  std::optional<std::string> tools_side;
  bool full_screen = false;
  std::optional<QuickTool> full_screen_tool;  // the tool set aside while in full screen
  bool window_full_screen = false;            // what the window was last asked to be
  std::array<int, 4> windowed_rect{};         // x, y, width, height before the window went full screen  // "left" or "right": where the dock puts the tools panel
  std::array<float, 2> viewport_size{};  // the canvas's size, set by the document view
  view::ViewHost view_host;               // the document views' tool and covering layers

  // ---- Preferences ----
  bool left_dock_open = true;
  std::optional<PanelKind> right_panel;
  std::vector<RecentFile> recent_files;
  bool reopen_last_session = false;
  bool reload_changed_files = true;
  bool system_title_bar = false;
  std::vector<std::string> pinned_folders;
  Theme theme = Theme::Light;
  ScrollSpeed scroll_speed = ScrollSpeed::Normal;
  AnimationEffects animation_effects = AnimationEffects::System;
  float wheel_line_points = 100;        // scrolling per wheel line, from scroll_speed
  theme::Motion motion;                 // animation timings in effect
  std::optional<theme::Motion> saved_motion;  // set aside while animations are off
  bool reduced_motion = false;          // the desktop asks for less motion
  WorkspaceMode default_mode = WorkspaceMode::All;
  DefaultZoom default_zoom;
  bool default_two_page = false;
  bool default_continuous = true;
  bool default_page_gaps = true;
  bool highlight_fields = true;
  bool always_default_view = false;
  Units units = Units::Inches;
  std::string language = "auto";
  std::optional<ReadingColors> reading_colors;
  std::optional<float> ui_scale;
  bool flatten_fill_sign = false;
  double fill_text_size = 10.0;
  std::optional<std::string> date_format;    // none: "m/d/yyyy"
  std::string date_time_pattern = "m/d/yyyy h:MM tt";
  std::optional<std::string> date_language;
  std::string author;
  bool hide_empty_highlight_hover = false;
  SignGraphic sign_graphic = SignGraphic::Name;
  settings_codec::SharedBytes sign_graphic_picture;  // the picture of SignGraphic::Picture
  std::optional<SavedSignature> signature;
  std::optional<SavedSignature> initials;
  std::vector<DigitalIdEntry> digital_ids;
  std::vector<CustomStamp> custom_stamps;
  bool javascript_disabled = false;
  std::vector<SavedAction> actions;
  std::array<CombineColumn, 5> combine_column_order{CombineColumn::Name, CombineColumn::Pages, CombineColumn::Size,
                                                    CombineColumn::Modified, CombineColumn::Warnings};
  std::optional<std::array<float, 5>> combine_column_widths;
  bool combine_list_view = false;
  float combine_zoom = 1.0f;
  float organize_zoom = 1.0f;
  bool comments_panel_closed = false;
  bool right_panel_closed = false;
  docking::DockLayout docking = docking::default_state();  // where the dockable panels sit
  std::uint8_t print_paper = 0;  // US Letter

  // ---- Start-up and session ----
  std::optional<std::string> stored_window_state;
  SessionFiles loaded_session;
  std::vector<SessionReopen> session_reopens;  // last-session files waiting for their tabs
  std::optional<SessionFiles> closing_session;
  bool window_closing = false;
  std::optional<std::string> startup_notice;
  StatusLine status;
  std::optional<DialogState> open_dialog;
  std::string extract_file_name;  // the Extract dialog's file-name text
  std::optional<PageClipboard> page_clipboard;
  std::optional<SelectedBookmark> selected_bookmark;
  bool bookmarks_panel_requested = false;  // the bookmarks panel is to be shown

  // ---- Opening documents ----
  open::OpenState opens;
  bool open_requested = false;
  bool foreground_claimed = false;
  std::map<std::uint64_t, std::string> recovery_keys;
  std::vector<open::RecoveryMeta> recovered_documents;
  std::optional<recovery::RecoveryStore> recovery;
  double last_snapshot_pass = 0;  // frame time, seconds
  std::optional<PasswordPrompt> password_prompt;
  std::shared_ptr<RequestQueue<BytesOpenRequest>> open_requests = std::make_shared<RequestQueue<BytesOpenRequest>>();
  std::shared_ptr<RequestQueue<BytesOpenRequest>> background_open_requests =
      std::make_shared<RequestQueue<BytesOpenRequest>>();
  std::shared_ptr<RequestQueue<OpenFailure>> open_failures = std::make_shared<RequestQueue<OpenFailure>>();

  // Dialogs of the page menu for the active tab ("Open a document first"
  // without one). The insertion goes before `insert_position`, or at the end.
  void choose_insert_file();
  void choose_insert_file_at(std::uint32_t page);
  void choose_replacement_file();
  void open_extract_dialog();

  // ---- File dialogs ----
  pickers::BusyFlag picker_open = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<pickers::PickerResults> picker_results = std::make_shared<pickers::PickerResults>();
  std::deque<pickers::QueuedPicker> pending_pickers;
  std::shared_ptr<pickers::FileDialogs> file_dialogs;  // none: the desktop's own, on first use
  // An answer given at once instead of showing a dialog (automation and tests).
  std::optional<std::vector<std::string>> picker_preset;
  // Tests: replaces the thread start, to make it fail.
  std::function<std::optional<std::string>(std::function<void()>)> start_picker_thread;

  // ---- Background results ----
  UpdateState update_state;
  std::optional<PrinterOptionsRequest> printer_options_request;
  std::vector<PrinterOptionJob> printer_options_jobs;
  // The printer-options provider: every printer has an empty list here.
  std::function<PrinterOptionList(const std::string&)> printer_options_provider;
  // Tests: replaces the thread start.
  std::function<void(std::function<void()>)> start_printer_options_thread;
  std::shared_ptr<OneShot<std::vector<Printer>>> printer_list_receiver;
  std::vector<Printer> printers;
  std::optional<std::string> chosen_printer;
  bool keep_chosen_printer = false;
  bool printers_loading = false;
  std::vector<std::unique_ptr<PrintJob>> print_jobs;
  std::shared_ptr<ExportProgress> export_progress;
  PrintDialogState print_dialog;

  // ---- Frame state ----
  ImGuiContext* context = nullptr;
  shell::RepaintRef repaint_handle;
  DialogState active_dialog;
  DialogState dialog_seen;
  std::uint64_t dialog_generation = 0;
  bool window_size_checked = false;
  bool quitting = false;
  bool quit_prompt = false;
  int quit_prompt_focus = 2;  // 0 "Don't save", 1 "Cancel", 2 "Save"
  // Whether any tab has unsaved changes, rewritten every frame; the process level reads it.
  std::shared_ptr<std::atomic<bool>> unsaved_flag = std::make_shared<std::atomic<bool>>(false);
  std::optional<bool> system_dark;   // the desktop's light or dark setting, when it reports one
  std::optional<bool> visuals_dark;  // the look applied last; none before the first frame
  shell::UiZoomState ui_zoom;

  // ---- Hooks (installed by the application creator) ----
  std::function<std::vector<std::string>(const shell::FrameContext&)> open_drain;
  std::function<int()> motion_probe;
  std::function<void()> update_checker;
  std::function<std::vector<std::string>()> printer_lister;
  // Runs a command by its id; installed with the command table.
  std::function<void(App&, const std::string&)> command_handler;
  // Where copied text goes; the GUI framework's clipboard when not set.
  std::function<void(const std::string&)> clipboard_writer;
  // The automation control channel; none unless the program was asked for it.
  std::unique_ptr<control::ControlState> control;

  // Moves the tab at `from` to `to`; the active tab follows its id.
  void move_tab(std::size_t from, std::size_t to);
  // Shows a fixed message in the status line.
  void set_status(std::string text);
  // Whether a modal (dialog, prompt or file dialog) holds the input.
  bool modal_open() const;

  // ---- Tabs ----
  DocTab* active();
  engine::OpenDocument* active_document();
  bool tab_has_unsaved_changes(std::size_t index) const;
  // True when an operation on the document may go ahead.
  bool finish_pending_edits(std::uint64_t document_id);
  void close_tab(std::size_t index);
  // Adds an opened document to the session and shows it in a new tab.
  // `initial_view`, when given, stands in for what the catalogue asks for.
  std::expected<void, std::string> install_document(engine::OpenDocument document, bool activate,
                                                    std::optional<InitialView> initial_view = std::nullopt);
  // Saves, then runs the follow-up once; true only when the save took place
  // now and succeeded. A save over the document's own file that another
  // program changed is parked for the user's answer instead.
  bool save_then(std::uint64_t document_id, const std::string& path, bool rewrite, SaveFollowUp follow_up);
  // Writes the document to the path; reports its result in the status line.
  // Save As to another path writes a complete file unless it is signed.
  bool save_document(std::uint64_t document_id, const std::string& path, bool save_as);
  // Closes the tab at once without unsaved changes; otherwise the
  // save-changes prompt asks first.
  void request_close_tab(std::size_t index);
  // The save-changes prompt's answer for the pending close.
  void answer_close_prompt(CloseAnswer answer);
  // Saves the tab's document in place, or through a Save dialog.
  void save_tab(std::size_t index, bool save_as);
  // The parked save's prompt: "Save anyway" (true) or closed unanswered (false).
  void answer_overwrite_prompt(bool save_anyway);
  // Its "Save as…": the open edits are finished and a Save dialog asks for another path.
  void answer_overwrite_save_as();
  // Runs the action a menu queued on the active tab.
  void run_tab_action();
  // Applies the active tab's queued edit; false when it failed.
  bool apply_pending_edit();
  // Puts the tab's selected text on the clipboard; true when it did.
  bool copy_selected_text(std::size_t index);
  // False, with a status message, when the document's security settings forbid copying.
  bool ensure_copy_allowed(std::uint64_t document_id);
  // Runs a command, turning a failure inside it into a status message.
  void run_command_guarded(const std::string& command);

  // ---- Window chrome ----
  // Stores the theme and applies the light or dark look it means now.
  void set_theme(Theme value);
  // Whether the dark look applies for the stored theme.
  bool effective_dark() const;
  // One named option (command line or control channel); an English error text.
  std::expected<void, std::string> apply_option(std::string_view name, std::string_view value);
  void set_mode(WorkspaceMode value);
  void choose_mode(WorkspaceMode value, bool reveal_tools);
  void select_tool_group(std::string_view id);
  bool wants_field_highlight() const;
  // Full screen: the tool and every tab's view set aside, then restored.
  void set_full_screen(bool on);

  // ---- File dialogs ----
  // Starts the dialog, or queues it while another is open; false when it
  // couldn't be started.
  bool request_picker(pickers::PickerRequest request, pickers::PickerTarget target,
                      pickers::PickerContinuation continuation);
  // For a tab's document: the answer applies only while it is still active.
  bool request_tab_picker(pickers::PickerRequest request, std::uint64_t tab_id,
                          pickers::PickerContinuation continuation);
  // Starts the dialog thread; the busy flag is already set.
  bool open_file_picker(pickers::PickerRequest request, pickers::PickerTarget target,
                        pickers::PickerContinuation continuation);
  // Per frame: answers of closed dialogs, then the next waiting dialog.
  void drain_picks();
  void start_queued_picker();

  // ---- Opening documents ----
  OpenOutcome open_path(const std::string& path, std::optional<std::string> command = std::nullopt);
  std::expected<void, std::string> open_bytes(const std::string& name, std::optional<std::string> path,
                                              cos::BufferPtr bytes, bool activate);
  std::expected<void, std::string> open_bytes_now(const std::string& name, std::optional<std::string> path,
                                                  cos::BufferPtr bytes, const std::optional<std::string>& password,
                                                  bool activate);
  // The password dialog's answer: a password, or none when cancelled.
  void answer_password_prompt(std::optional<std::string> password);
  // Opens an attachment in a new tab, or saves it through a Save dialog.
  void open_attachment(std::uint64_t document_id, std::size_t index, bool open);
  void open_linked_pdf(const std::string& path, open::LinkDestination destination);
  // A link of a document to another PDF: checked and resolved against the
  // document's folder, then opened in a new tab.
  void follow_remote_link(std::uint64_t source_document_id, const render::RemoteGoTo& link);
  void apply_link_destination(const open::LinkDestination& destination);
  void adopt_recovery_snapshot(const open::RecoveryMeta& record);
  void forget_recovery_snapshot(std::uint64_t document_id);
  // At start: claims the folder, lists the snapshots other processes left
  // and raises the recovery prompt when there are any.
  void load_recovery_journal();
  // Per frame: every 60 s of frame time, snapshots of changed documents;
  // a timed repaint keeps passes coming while the user is idle.
  void run_snapshot_pass(const shell::FrameContext& frame);
  // The recovery prompt's answers.
  void recover_documents(std::vector<open::RecoveryMeta> records);
  void discard_recovered_documents(std::vector<open::RecoveryMeta> records);
  // An orderly close without unsaved changes: this process's snapshots go.
  void remove_own_snapshots();
  // The open tabs' files (at most 64, in stored form) with their pages, and the active one.
  SessionFiles last_session_record() const;
  // At start, before the command line's files: the last session's files
  // that still exist, except those named on the command line or recovered.
  void reopen_last_session_files(const std::vector<std::string>& command_line_paths);
  // Per frame: reopened files whose tabs now exist go to their pages.
  void apply_session_reopens();
  // The same, only when no tab has unsaved changes.
  void drop_recovery_snapshots();
  // Closes the window when nothing is unsaved (true); else shows the prompt
  // about unsaved changes and closes nothing.
  bool request_quit();
  // The window's close button: allowed without unsaved changes, else the quit
  // prompt. The open tabs' session is noted first, for the last save.
  bool close_requested() override;
  // Whether any tab has unsaved changes.
  bool has_unsaved_tabs() const;
  // A quit begins: the open tabs are noted for the last session, before the
  // quit closes them one by one.
  void begin_closing_session();
  // The quit prompt's Cancel: nothing closes, and the noted session is dropped.
  void abandon_quit();
  // Ctrl+Q, the quit prompt's keys and the unsaved flag, once per frame.
  void quit_step(shell::FrameContext& frame);
  // Per frame: the banner's reload request, the watcher's list and its reports.
  void sync_file_watch(const shell::FrameContext& frame);
  // Replaces the tab's document by the new bytes of its file, keeping the
  // view; a failure goes to the notice and leaves the document.
  void reload_document(std::size_t index, cos::BufferPtr bytes);
  // "Recover unsaved documents?" until the dialog host draws it.
  void draw_recovery_prompt();
  // Per frame: the update check, printers, their options and print jobs.
  void drain_background_results();
  // Per frame: the export's progress in the status line.
  void show_export_progress();
  // Per frame: results of queued opens, then the open-request queues.
  void drain_pending_opens();
  void drain_open_requests(const shell::FrameContext& frame);

  // ---- Frame operations ----
  void logic(shell::FrameContext& frame) override;
  void ui(shell::FrameContext& frame) override;
  void save(shell::Storage& storage) override;
  std::chrono::seconds auto_save_interval() const override { return std::chrono::seconds(30); }
  std::array<float, 4> clear_color() const override { return {8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f}; }
  bool persist_interface_memory() const override { return true; }
  // The wheel at the scroll-speed setting; another frame while files are dropped.
  void raw_input_hook(shell::InputLog& input) override;

 private:
  void repair_collapsed_window(const shell::FrameContext& frame);
  void track_dialog();
  void drain_hand_off(const shell::FrameContext& frame);
  // The initial view applied to the newest tab.
  void apply_initial_view(const InitialView& view);
  void after_open(const std::optional<std::string>& path, const std::optional<FileStamp>& stamp,
                  const open::LinkDestination& destination, const std::optional<open::RecoveryMeta>& recovery,
                  const std::optional<std::string>& command);
  void handle_open_result(const open::PendingOpen& job, open::OpenResult result);
  std::expected<void, std::string> convert_input_to_pdf(const std::string& name, const cos::BufferPtr& bytes,
                                                        bool activate);
};

// The comment author default: USER, USERNAME, LOGNAME, else "Guest".
std::string default_author();

// The 34 interface languages by code, English first; the current language is per thread.
std::size_t language_count();
std::string_view language_code(std::size_t index);
// The entry for a settings value (ASCII case ignored); English for an unknown code.
std::size_t resolve_language(std::string_view code);
void set_current_language(std::size_t index);
std::size_t current_language();

}  // namespace quill::ui
