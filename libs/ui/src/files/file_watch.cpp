#include "ui/files/file_watch.hpp"

namespace quill::ui::file_watch {

void note_file_state(Registry& registry, std::uint64_t document_id, std::optional<FileStamp> stamp) {
  Entry& entry = registry.entries[document_id];
  entry.stamp = stamp;
  entry.generation = ++registry.last_generation;
}

void forget(Registry& registry, std::uint64_t document_id) { registry.entries.erase(document_id); }

bool changed_on_disk(const Registry& registry, std::uint64_t document_id, const std::string& path) {
  auto it = registry.entries.find(document_id);
  if (it == registry.entries.end()) return false;
  auto now = file_stamp(path);
  if (!now) return false;
  return !it->second.stamp || *it->second.stamp != *now;
}

}  // namespace quill::ui::file_watch
