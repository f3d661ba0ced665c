// The last session: the open tabs' files and pages, stored with the
// settings, and their reopening at the next start. Every path is compared in
// its stored form.

#include <sys/stat.h>

#include <algorithm>

#include "platform/log.hpp"
#include "ui/app.hpp"
#include "ui/files/stored_path.hpp"
#include "ui/settings/settings_json.hpp"

namespace quill::ui {

namespace {

// A regular file or something other than a folder or a link, that can be examined.
bool reopenable(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode);
}

std::optional<std::size_t> tab_with_stored_path(const App& app, const std::string& path) {
  for (std::size_t i = 0; i < app.tabs.size(); ++i) {
    const engine::OpenDocument* document = app.session.find(app.tabs[i].document_id);
    if (document && document->path && files::stored_path(*document->path) == path) return i;
  }
  return std::nullopt;
}

}  // namespace

SessionFiles App::last_session_record() const {
  SessionFiles record;
  for (const DocTab& tab : tabs) {
    if (record.files.size() >= settings::kMaxSessionFiles) break;
    const engine::OpenDocument* document = session.find(tab.document_id);
    if (!document || !document->path) continue;  // new or made in memory: nothing to reopen
    record.files.emplace_back(files::stored_path(*document->path), tab.current_page);
  }
  if (active_tab && *active_tab < tabs.size()) {
    const engine::OpenDocument* document = session.find(tabs[*active_tab].document_id);
    if (document && document->path) record.active = files::stored_path(*document->path);
  }
  return record;
}

void App::begin_closing_session() {
  // The tabs may be gone by the time of the last save.
  closing_session = last_session_record();
  window_closing = true;
}

void App::reopen_last_session_files(const std::vector<std::string>& command_line_paths) {
  SessionFiles record = std::exchange(loaded_session, SessionFiles{});
  if (!reopen_last_session) return;
  // Opened by the command line, or offered for recovery: not from here.
  std::vector<std::string> skipped;
  for (const std::string& path : command_line_paths) skipped.push_back(files::stored_path(path));
  for (const open::RecoveryMeta& meta : recovered_documents)
    if (meta.path) skipped.push_back(files::stored_path(*meta.path));

  for (const auto& [path, page] : record.files) {
    if (std::find(skipped.begin(), skipped.end(), path) != skipped.end()) continue;
    if (!reopenable(path)) continue;  // deleted since, a folder or a link: silently left out
    if (tab_with_stored_path(*this, path)) continue;
    const OpenOutcome outcome = open_path(path);
    if (outcome == OpenOutcome::Failed) continue;  // open_path said why
    session_reopens.push_back(SessionReopen{path, page, record.active == path, false});
  }
  apply_session_reopens();  // files opened at once when no frame runs yet
}

void App::apply_session_reopens() {
  if (session_reopens.empty()) return;
  std::erase_if(session_reopens, [this](SessionReopen& entry) {
    if (auto index = tab_with_stored_path(*this, entry.path)) {
      if (!entry.placed) {
        tabs[*index].go_to_page(entry.page);  // limited to the document's last page
        platform::log::info("brightfolio", "reopened {} on page {}", entry.path, tabs[*index].current_page + 1);
      }
      entry.placed = true;
      return !entry.active;
    }
    // Still opening, or waiting for its password: kept for a later frame.
    const bool opening = std::any_of(opens.pending_opens.begin(), opens.pending_opens.end(), [&](const auto& pending) {
      return pending.path && files::stored_path(*pending.path) == entry.path;
    });
    const bool asking =
        password_prompt && password_prompt->path && files::stored_path(*password_prompt->path) == entry.path;
    return !opening && !asking;
  });
  // Each new tab takes the focus, so the active one is chosen last.
  if (session_reopens.size() == 1 && session_reopens[0].placed) {
    if (auto index = tab_with_stored_path(*this, session_reopens[0].path)) active_tab = index;
    session_reopens.clear();
  }
}

}  // namespace quill::ui
