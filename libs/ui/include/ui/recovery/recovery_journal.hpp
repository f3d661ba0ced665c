#pragma once
// The recovery journal: for each document with unsaved changes, a snapshot
// of its bytes ("{key}.pdf") and its record ("{key}.json") in the private
// folder "Recovery". Every running process claims a lock file of its own
// there and names it in its records; a later start offers only snapshots
// whose writer no longer holds its lock.
//
// Threads: interface thread, except read access to snapshot files.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_lock.hpp"
#include "ui/recovery/recovery_meta.hpp"

namespace quill::ui::recovery {

inline constexpr std::string_view kLogTarget = "brightfolio::recovery";

// The portable data folder's "Recovery", else "PDF Quillora/Recovery" under
// $LOCALAPPDATA, else under $XDG_DATA_HOME (~/.local/share). Creates nothing.
std::optional<std::filesystem::path> recovery_folder();

// One process's claim: "instance-{pid}-{n}.lock", held locked while this
// lives; dropping it releases the lock and deletes the file.
class InstanceLock {
 public:
  InstanceLock(std::string name, std::filesystem::path path, platform::FileLock lock);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  const std::string& name() const { return name_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::string name_;
  std::filesystem::path path_;
  platform::FileLock lock_;
};

// What the application record holds when there is a recovery folder.
struct RecoveryStore {
  std::filesystem::path folder;
  bool claimed = false;                // the claim ran (once per store)
  std::unique_ptr<InstanceLock> lock;  // none when the claim failed
  std::optional<std::string> lock_name() const {
    return lock ? std::optional<std::string>(lock->name()) : std::nullopt;
  }
};

inline constexpr double kSnapshotInterval = 60.0;  // seconds of frame time between passes

// Creates the folder (0700) and claims the next lock file of this process;
// none (with a logged warning) when that fails.
std::unique_ptr<InstanceLock> claim_instance(const std::filesystem::path& folder);

// The owner test: whether a snapshot whose record names `instance` may be
// offered, given this process's own lock name. Deletes a stale lock file.
bool is_offered(const std::filesystem::path& folder, const std::optional<std::string>& instance,
                const std::optional<std::string>& own_lock_name);

// The snapshots of the folder that may be offered, newest first (a stable
// sort); a missing or damaged record is replaced by one made from the file.
std::vector<RecoveryMeta> list_offered_snapshots(const std::filesystem::path& folder,
                                                 const std::optional<std::string>& own_lock_name);

// "{unix}-{pid}-{document id}".
std::string snapshot_key(std::uint64_t unix_seconds, long pid, std::uint64_t document_id);
std::filesystem::path snapshot_path(const std::filesystem::path& folder, const std::string& key);
std::filesystem::path record_path(const std::filesystem::path& folder, const std::string& key);

// Writes the PDF, then (only when that worked) the record; private files.
// Returns the error text on failure.
std::optional<std::string> write_snapshot(const std::filesystem::path& folder, const RecoveryMeta& meta,
                                          std::string_view pdf_bytes);
// Writes the record unless a valid one of the same key is there.
void ensure_meta(const std::filesystem::path& folder, const RecoveryMeta& meta);
// Deletes the record, then the snapshot; false when the snapshot couldn't be deleted.
bool remove_snapshot(const std::filesystem::path& folder, const std::string& key);

}  // namespace quill::ui::recovery
