#include "ui/commands/command_runner.hpp"

#include <fmt/format.h>

#include <exception>
#include <map>

#include "platform/log.hpp"
#include "ui/app.hpp"
#include "ui/chrome/commands.hpp"
#include "ui/commands/command_actions.hpp"
#include "ui/i18n/text.hpp"

namespace quill::ui::commands {

namespace {

namespace log = platform::log;

const DocTab* shown_tab(const App& app) {
  return app.active_tab && *app.active_tab < app.tabs.size() ? &app.tabs[*app.active_tab] : nullptr;
}

bool needs_document(const engine::CommandSpec& spec) {
  const auto kind = spec.enable.kind;
  return kind != engine::EnableClass::Always && kind != engine::EnableClass::CanUndo &&
         kind != engine::EnableClass::CanRedo;
}

// The two filters of every Open dialog.
std::vector<pickers::FileFilter> open_filters() {
  return {{"PDF", {"pdf"}},
          {i18n::tr("Images and text (converted to PDF)"),
           {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx", "txt", "text"}}};
}

std::string without_trailing_ellipsis(std::string text) {
  static constexpr std::string_view ellipsis = "\u2026";
  while (std::string_view(text).ends_with(ellipsis)) text.resize(text.size() - ellipsis.size());
  return text;
}

// Each document's revision counter, to tell whether a failing command had
// already changed one.
std::map<std::uint64_t, std::uint64_t> revisions(const App& app) {
  std::map<std::uint64_t, std::uint64_t> counters;
  for (const engine::OpenDocument& document : app.session.documents) counters[document.id] = document.edit_counter;
  return counters;
}

void report_failure(App& app, std::string_view message, bool documents_unchanged) {
  const std::string m = message.empty() ? std::string("unknown error") : std::string(message);
  const std::string_view text = documents_unchanged
                                    ? "That didn't work: an internal error stopped it ({m}). Your documents are unchanged."
                                    : "That didn't work: an internal error stopped it ({m}).";
  app.set_status(i18n::fill_placeholders(i18n::tr(text), {{"m", m}}));
  log::error("brightfolio", "a command stopped with an internal error: {}", m);
}

}  // namespace

std::string unavailable_text(std::string_view id) {
  std::string when;
  if (const engine::ToolItem* item = engine::tool_item_for_command(id); item) {
    if (item->status.kind == engine::ToolStatus::Kind::Planned)
      when = i18n::fill_placeholders(i18n::tr("ships in milestone {m}"), {{"m", std::string(item->status.milestone)}});
    else if (item->status.kind == engine::ToolStatus::Kind::Optional)
      when = i18n::tr("needs an AI provider (off by default)");
  }
  if (when.empty()) when = i18n::tr("is not available yet");
  return i18n::fill_placeholders(i18n::tr("`{command}` {when}"), {{"command", std::string(id)}, {"when", when}});
}

std::vector<std::uint64_t> target_pages(const App& app) {
  const DocTab* tab = shown_tab(app);
  if (!tab) return {};
  std::vector<std::uint64_t> pages(tab->selected_pages.begin(), tab->selected_pages.end());
  if (pages.empty()) pages.push_back(tab->current_page);
  return pages;
}

bool command_enabled(const App& app, const engine::CommandSpec& spec) {
  const DocTab* tab = shown_tab(app);
  if (!engine::command_available(spec, app.session, tab ? std::optional(tab->document_id) : std::nullopt))
    return false;
  if (spec.id == "edit.copy") return tab && !tab->organize_view && !tab->selected_text().empty();
  if (spec.enable.kind == engine::EnableClass::CoverPage) return tab && tab->two_page;
  if (spec.id == "view.next_view") return tab && !tab->forward_history.empty();
  if (spec.id == "view.previous_view") return tab && !tab->back_history.empty();
  return true;
}

void show_open_dialog(App& app) {
  app.open_requested = true;
  pickers::PickerRequest request;
  request.kind = pickers::PickerKind::OpenFiles;
  request.title = i18n::tr("Open");
  request.filters = open_filters();
  app.request_picker(std::move(request), pickers::NoBinding{}, [](App& a, std::vector<std::string> paths) {
    for (const std::string& path : paths) a.open_path(path);
  });
}

void invoke_command(App& app, std::string_view id) {
  const engine::CommandSpec* spec = engine::find_command(id);
  if (!spec) {
    app.set_status(unavailable_text(id));
    return;
  }
  const bool in_catalogue = engine::tool_item_for_command(id) != nullptr;
  if (in_catalogue && !shown_tab(app) && needs_document(*spec) && !command_enabled(app, *spec)) {
    // Open first, then run the tool on the opened file.
    app.open_requested = true;
    pickers::PickerRequest request;
    request.kind = pickers::PickerKind::OpenFile;
    request.title = without_trailing_ellipsis(i18n::tr(spec->label));
    request.filters = open_filters();
    app.request_picker(std::move(request), pickers::NoBinding{},
                       [command = std::string(id)](App& a, std::vector<std::string> paths) {
                         if (!paths.empty()) a.open_path(paths.front(), command);
                       });
    return;
  }
  run_command_guarded(app, id);
}

bool run_command_guarded(App& app, std::string_view id) {
  const auto before = revisions(app);
  try {
    return dispatch_command(app, id);
  } catch (const std::exception& e) {
    report_failure(app, e.what(), revisions(app) == before);
  } catch (...) {
    report_failure(app, {}, revisions(app) == before);
  }
  return true;
}

bool dispatch_command(App& app, std::string_view id) {
  const engine::CommandSpec* spec = engine::find_command(id);
  if (!spec) return false;
  if (!command_enabled(app, *spec)) {
    if (std::string text = refusal_text(app, *spec); !text.empty()) app.set_status(std::move(text));
    return false;
  }
  const std::vector<std::uint64_t> pages = target_pages(app);
  if (auto ran = run_action(app, *spec, pages)) return *ran;
  if (chrome::run_known_command(app, std::string(id))) return true;
  // A command of the table that this build can't run yet says so.
  log::warn("brightfolio", "the command {} is not available in this build", id);
  app.set_status(i18n::fill_placeholders(i18n::tr("`{command}` {when}"),
                                         {{"command", std::string(id)}, {"when", i18n::tr("is not available yet")}}));
  return false;
}

}  // namespace quill::ui::commands
