#pragma once
// The file-watch registry: for each document the program has recorded, the
// last stamp it knows of the document's file. The program's own reads and
// writes record a stamp, so that only other programs' changes show.
//
// Threads: interface thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "ui/files/file_stamp.hpp"
#include "ui/files/file_watcher.hpp"

namespace quill::ui::file_watch {

struct Entry {
  std::optional<FileStamp> stamp;
  std::uint64_t generation = 0;  // changes with every recorded stamp
};

struct Registry {
  std::map<std::uint64_t, Entry> entries;  // by document id
  std::uint64_t last_generation = 0;
  std::optional<std::uint64_t> pending_reload;  // a document id, from the banner's Reload
  std::unique_ptr<files::FileWatcher> watcher;  // started when first needed
  std::vector<files::WatchEntry> last_sent;
  std::shared_ptr<files::ChangeQueue> reports = std::make_shared<files::ChangeQueue>();
};

// Records the document's current file state and raises its generation.
void note_file_state(Registry& registry, std::uint64_t document_id, std::optional<FileStamp> stamp);
// Forgets a closed document.
void forget(Registry& registry, std::uint64_t document_id);
// Whether the file at `path` changed since the document's stamp was
// recorded: false without an entry or when the path has no stamp now.
bool changed_on_disk(const Registry& registry, std::uint64_t document_id, const std::string& path);

}  // namespace quill::ui::file_watch
