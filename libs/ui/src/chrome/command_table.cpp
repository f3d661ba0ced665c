#include "ui/chrome/command_table.hpp"

#include <array>

#include <fmt/format.h>

#include "ui/app.hpp"
#include "ui/i18n/text.hpp"

namespace quill::ui::commands {

namespace {

constexpr std::array<CommandSpec, 76> kCommands{{
    {"File", "file.open", "Open\u2026", "O", false, 0x03},
    {"File", "file.open_recent", "Open Recent", "", false, 0x03},
    {"", "file.clear_recent", "Clear Recent Files", "", false, 0x03},
    {"File", "file.pin_folder", "Pin folder to Home\u2026", "", false, 0x03},
    {"File", "create.blank", "New blank PDF", "", false, 0x03},
    {"File", "create.file", "Create PDF from file\u2026", "", false, 0x03},
    {"File", "create.multiple", "Create PDF from multiple files\u2026", "", false, 0x03},
    {"File", "create.multiple_separate", "Create separate PDFs\u2026", "", false, 0x03},
    {"File", "create.images", "Create PDF from images\u2026", "", false, 0x03},
    {"File", "create.clipboard", "Create PDF from clipboard", "", false, 0x03},
    {"File", "page.combine", "Combine files\u2026", "", false, 0x03},
    {"File", "file.save", "Save", "S", false, 0x04},
    {"File", "file.save_as", "Save as\u2026", "S", true, 0x04},
    {"File", "file.close", "Close file", "W", false, 0x04},
    {"File", "file.close_all", "Close all", "W", true, 0x04},
    {"File", "file.revert", "Revert", "", false, 0x12},
    {"File", "print.dialog", "Print\u2026", "P", false, 0x09},
    {"File", "file.properties", "Document properties\u2026", "D", false, 0x04},
    {"File", "file.word_count", "Word count\u2026", "", false, 0x08},
    {"Edit", "edit.undo", "Undo", "Z", false, 0x12},
    {"Edit", "edit.redo", "Redo", "Z", true, 0x13},
    {"Edit", "edit.find", "Find\u2026", "F", false, 0x04},
    {"Edit", "edit.advanced_search", "Advanced search\u2026", "F", true, 0x04},
    {"View", "view.palette", "Find tools and commands\u2026", "K", false, 0x03},
    {"", "view.fit_visible", "Fit visible", "3", false, 0x04},
    {"View", "view.marquee_zoom", "Marquee zoom", "", false, 0x04},
    {"Edit", "edit.copy", "Copy", "", false, 0x08},
    {"Edit", "edit.column_select", "Column select", "", false, 0x04},
    {"Edit", "edit.snapshot", "Take a snapshot", "", false, 0x08},
    {"View", "view.full_screen", "Full screen mode", "L", false, 0x03},
    {"View", "view.read_mode", "Read mode", "H", false, 0x03},
    {"View", "view.next_tab", "Next tab", "Tab", false, 0x03},
    {"View", "view.previous_tab", "Previous tab", "Tab", true, 0x03},
    {"View", "view.focus_page_input", "Go to page\u2026", "N", true, 0x04},
    {"View", "ui.dock.reset", "Reset panel layout", "", false, 0x03},
    {"", "view.theme.system", "Use system setting", "", false, 0x03},
    {"", "view.theme.light", "Light gray", "", false, 0x03},
    {"", "view.theme.dark", "Dark gray", "", false, 0x03},
    {"View", "comment.list", "Comments panel", "", false, 0x04},
    {"View", "form.fields", "Form fields panel", "", false, 0x04},
    {"Edit", "form.clear", "Clear form", "", false, 0x0A},
    {"View", "sign.panel", "Signatures panel", "", false, 0x04},
    {"File", "export.image", "Export to image\u2026", "", false, 0x08},
    {"File", "optimize.reduce", "Reduce file size\u2026", "", false, 0x04},
    {"File", "optimize.advanced", "Optimize PDF\u2026", "", false, 0x04},
    {"File", "export.text", "Export to text\u2026", "", false, 0x08},
    {"File", "export.docx", "Export to Word\u2026", "", false, 0x08},
    {"File", "export.pptx", "Export to PowerPoint\u2026", "", false, 0x08},
    {"File", "export.html", "Export to HTML\u2026", "", false, 0x08},
    {"File", "export.rtf", "Export to RTF\u2026", "", false, 0x08},
    {"Edit", "app.preferences", "Preferences\u2026", ",", false, 0x03},
    {"File", "export.all_images", "Export all images\u2026", "", false, 0x08},
    {"File", "protect.password", "Protect using password\u2026", "", false, 0x0F},
    {"File", "protect.remove", "Remove security", "", false, 0x10},
    {"File", "protect.properties", "Security properties\u2026", "", false, 0x04},
    {"Pages", "page.organize", "Organize pages", "", false, 0x04},
    {"Pages", "bookmark.add", "New bookmark", "B", false, 0x05},
    {"Pages", "bookmark.from_structure", "New bookmarks from structure", "", false, 0x05},
    {"Pages", "page.rotate", "Rotate pages clockwise", "", false, 0x05},
    {"Pages", "page.rotate_ccw", "Rotate pages counterclockwise", "", false, 0x05},
    {"Pages", "page.delete", "Delete pages", "", false, 0x05},
    {"Pages", "page.insert_blank", "Insert blank page", "", false, 0x05},
    {"Pages", "page.rotate_dialog", "Rotate pages\u2026", "", false, 0x05},
    {"Pages", "page.duplicate", "Duplicate pages", "", false, 0x05},
    {"Pages", "page.reverse", "Reverse pages", "", false, 0x05},
    {"Pages", "page.crop", "Crop pages", "", false, 0x05},
    {"Pages", "page.boxes", "Set page boxes\u2026", "", false, 0x05},
    {"Pages", "page.insert", "Insert pages from file\u2026", "", false, 0x05},
    {"Pages", "page.replace", "Replace pages\u2026", "", false, 0x05},
    {"Pages", "page.extract", "Extract pages\u2026", "", false, 0x05},
    {"Pages", "page.split", "Split document\u2026", "", false, 0x05},
    {"Pages", "page.number", "Number pages\u2026", "", false, 0x05},
    {"Help", "help.shortcuts", "Keyboard shortcuts", "", false, 0x03},
    {"Help", "help.discord", "Join the kindlemark Discord", "", false, 0x03},
    {"Help", "help.app_page", "PDF Quillora web page", "", false, 0x03},
    {"Help", "help.github", "PDF Quillora on GitHub", "", false, 0x03},
}};

// The table's last records (kept apart so the order above stays the table's).
constexpr std::array<CommandSpec, 3> kHelpTail{{
    {"Help", "help.website", "kindlemark website", "", false, 0x03},
    {"Help", "help.check_updates", "Check for updates\u2026", "", false, 0x03},
    {"Help", "help.about", "About PDF Quillora", "", false, 0x03},
}};

const std::array<CommandSpec, kCommands.size() + kHelpTail.size()>& all_commands() {
  static const auto table = [] {
    std::array<CommandSpec, kCommands.size() + kHelpTail.size()> t{};
    std::size_t i = 0;
    for (const CommandSpec& c : kCommands) t[i++] = c;
    for (const CommandSpec& c : kHelpTail) t[i++] = c;
    return t;
  }();
  return table;
}

}  // namespace

std::span<const CommandSpec> command_table() { return all_commands(); }

const CommandSpec* find_command(std::string_view id) {
  for (const CommandSpec& c : command_table())
    if (c.id == id) return &c;
  return nullptr;
}

std::string shortcut_text(std::string_view key, bool shift) {
  if (key.empty()) return {};
  std::string text = i18n::tr("Ctrl") + "+";
  if (shift) text += i18n::tr("Shift") + "+";
  text += key;
  return text;
}

std::string menu_shortcut_text(const CommandSpec& command) {
  if (command.id == "edit.copy") return shortcut_text("C", false);
  return shortcut_text(command.key, command.shift);
}

bool command_enabled(const App& app, const CommandSpec& command) {
  if (command.enable_class == kAlwaysEnabled) return true;
  const bool open = app.active_tab && *app.active_tab < app.tabs.size();
  if (!open) return false;
  if (command.enable_class == kNeedsUndo || command.enable_class == kNeedsRedo) {
    const engine::OpenDocument* document = app.session.find(app.tabs[*app.active_tab].document_id);
    if (!document) return false;
    return command.enable_class == kNeedsUndo ? !document->undo_revisions.empty()
                                              : !document->redo_revisions.empty();
  }
  return true;
}

}  // namespace quill::ui::commands
