// The interface side of file watching: the watch list follows the tabs, and
// each report of the watcher is matched to its document.

#include <algorithm>
#include <set>
#include <system_error>

#include <engine/reload_document.hpp>

#include "platform/log.hpp"
#include "ui/app.hpp"
#include "ui/i18n/text.hpp"

namespace quill::ui {

namespace {

std::optional<std::size_t> tab_showing(const std::vector<DocTab>& tabs, std::uint64_t document_id) {
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].document_id == document_id) return i;
  return std::nullopt;
}

}  // namespace

void App::reload_document(std::size_t index, cos::BufferPtr bytes) {
  if (index >= tabs.size()) return;
  const std::uint64_t document_id = tabs[index].document_id;
  if (auto reloaded = engine::reload_document(session, document_id, std::move(bytes)); !reloaded) {
    const engine::OpenDocument* document = session.find(document_id);
    startup_notice = i18n::fill_placeholders(i18n::tr("Couldn't reload {name}: {e}"),
                                             {{"name", document ? document->name : std::string()}, {"e", reloaded.error()}});
    return;
  }
  forget_recovery_snapshot(document_id);
  const engine::OpenDocument* document = session.find(document_id);
  // Every view of the document shows the new pages in the view it had.
  for (DocTab& tab : tabs)
    if (tab.document_id == document_id) tab.rebuild_after_reload(document->inspection.pages);
  platform::log::info("brightfolio", "reloaded {} ({} pages) after it changed on disk", document->name,
                      document->page_count());
}

void App::sync_file_watch(const shell::FrameContext& frame) {
  // 1. The banner's Reload: read the file now, unsaved changes or not.
  if (auto requested = std::exchange(file_watch.pending_reload, std::nullopt)) {
    auto index = tab_showing(tabs, *requested);
    const engine::OpenDocument* document = index ? session.find(*requested) : nullptr;
    if (document && document->path) {
      const std::string path = *document->path;
      const std::optional<FileStamp> stamp = file_stamp(path);
      if (auto bytes = open::read_regular_file(path); !bytes) {
        startup_notice =
            i18n::fill_placeholders(i18n::tr("Couldn't read {name}: {e}"), {{"name", document->name}, {"e", bytes.error()}});
      } else {
        file_watch::note_file_state(file_watch, *requested, stamp);
        reload_document(*index, std::move(*bytes));
      }
    }
  }

  // 2. The list: every tab with a file, in tab order; none while the setting is off.
  std::vector<files::WatchEntry> list;
  if (reload_changed_files) {
    for (const DocTab& tab : tabs) {
      const engine::OpenDocument* document = session.find(tab.document_id);
      if (!document || !document->path) continue;
      files::WatchEntry entry{tab.document_id, *document->path, std::nullopt, 0};
      if (auto it = file_watch.entries.find(tab.document_id); it != file_watch.entries.end()) {
        entry.stamp = it->second.stamp;
        entry.generation = it->second.generation;
      }
      list.push_back(std::move(entry));
    }
  }
  if (list != file_watch.last_sent) {
    // 3. Closed documents are forgotten.
    std::set<std::uint64_t> shown;
    for (const DocTab& tab : tabs) shown.insert(tab.document_id);
    std::erase_if(file_watch.entries, [&](const auto& item) { return !shown.contains(item.first); });
    // 4. The watcher starts with its first non-empty list; a thread that
    // can't start now is tried again on a later frame.
    if (!file_watch.watcher && !list.empty()) {
      shell::RepaintRef repaint = frame.repaint;
      try {
        file_watch.watcher = std::make_unique<files::FileWatcher>(file_watch.reports, [repaint] {
          if (repaint) repaint->request_repaint();
        });
      } catch (const std::system_error& e) {
        platform::log::debug("brightfolio", "the file watcher didn't start: {}", e.what());
        return;
      }
    }
    if (file_watch.watcher) file_watch.watcher->send(list);
    file_watch.last_sent = std::move(list);
  }

  // 5. Reports, each checked against what the interface knows now.
  for (files::FileChange& change : file_watch.reports->take_all()) {
    auto index = tab_showing(tabs, change.document_id);
    if (!index) continue;
    const engine::OpenDocument* document = session.find(change.document_id);
    if (!document || !document->path || *document->path != change.path) continue;
    auto known = file_watch.entries.find(change.document_id);
    const std::uint64_t generation = known == file_watch.entries.end() ? 0 : known->second.generation;
    if (generation != change.generation) continue;  // made before our own newer record (our save)
    if (known != file_watch.entries.end() && known->second.stamp == change.stamp) continue;
    if (document->file_bytes && change.bytes && *document->file_bytes == *change.bytes) {
      file_watch::note_file_state(file_watch, change.document_id, change.stamp);
      continue;
    }
    file_watch.entries[change.document_id].stamp = change.stamp;  // the generation stays
    if (tab_has_unsaved_changes(*index)) {
      tabs[*index].changed_on_disk = true;  // the user decides: Reload or Save
    } else {
      reload_document(*index, std::move(change.bytes));
    }
  }
}

}  // namespace quill::ui
