#include "ui/recovery/recovery_journal.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "forms/unicode.hpp"
#include "platform/log.hpp"
#include "ui/files/atomic_write.hpp"
#include "ui/portable.hpp"

namespace quill::ui::recovery {

namespace fs = std::filesystem;
namespace log = platform::log;

namespace {

std::atomic<std::uint64_t> next_claim{0};  // per process: the first lock file is number 0

std::expected<RecoveryMeta, std::string> read_record(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::generic_category().message(errno ? errno : ENOENT));
  return read_recovery_meta(std::string(std::istreambuf_iterator<char>(in), {}));
}

// A lock name another process could have written: "instance-….lock" of
// letters, digits, "-" and "." without "..", so it can't leave the folder.
bool plausible_lock_name(std::string_view name) {
  if (name.size() < 9 || !name.starts_with("instance-") || !name.ends_with(".lock")) return false;
  if (name.find("..") != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

std::uint64_t unix_seconds_of(const struct stat& st) {
  return st.st_mtim.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(st.st_mtim.tv_sec);
}

files::WriteOptions private_file() {
  files::WriteOptions options;
  options.new_file_mode = 0600;
  options.force_mode = true;
  return options;
}

bool make_private_folder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = std::generic_category().message(errno);
    return false;
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "not a folder";
    return false;
  }
  return true;
}

}  // namespace

std::optional<fs::path> recovery_folder() {
  auto base = local_folder();
  if (!base) return std::nullopt;
  return *base / "Recovery";
}

InstanceLock::InstanceLock(std::string name, fs::path path, platform::FileLock lock)
    : name_(std::move(name)), path_(std::move(path)), lock_(std::move(lock)) {}

InstanceLock::~InstanceLock() {
  ::unlink(path_.c_str());
  lock_.close();  // closing releases the lock
}

std::unique_ptr<InstanceLock> claim_instance(const fs::path& folder) {
  std::string error;
  if (!make_private_folder(folder, error)) {
    log::warn(kLogTarget, "recovery folder {} can't be made: {}", folder.string(), error);
    return nullptr;
  }
  std::string name = fmt::format("instance-{}-{}.lock", static_cast<long>(::getpid()), next_claim.fetch_add(1));
  fs::path path = folder / name;
  platform::FileLock lock;
  if (lock.open(path)) {
    switch (lock.try_lock()) {
      case platform::FileLock::Attempt::Locked:
        return std::make_unique<InstanceLock>(std::move(name), std::move(path), std::move(lock));
      case platform::FileLock::Attempt::WouldBlock:
        error = "held by another instance";
        break;
      case platform::FileLock::Attempt::Failed:
        error = std::generic_category().message(errno);
        break;
    }
  } else {
    error = std::generic_category().message(errno);
  }
  lock.close();
  ::unlink(path.c_str());
  log::warn(kLogTarget, "recovery folder {} can't be claimed: {}", folder.string(), error);
  return nullptr;
}

bool is_offered(const fs::path& folder, const std::optional<std::string>& instance,
                const std::optional<std::string>& own_lock_name) {
  if (!instance) return true;
  if (own_lock_name && *instance == *own_lock_name) return true;  // an ended process with our id wrote it
  if (!plausible_lock_name(*instance)) return true;
  const fs::path path = folder / *instance;
  platform::FileLock lock;
  if (!lock.open(path, false)) return true;
  switch (lock.try_lock()) {
    case platform::FileLock::Attempt::WouldBlock:
      return false;  // its writer still runs
    case platform::FileLock::Attempt::Locked:
      // The writer ended without cleaning up: its lock file is stale.
      lock.close();
      ::unlink(path.c_str());
      return true;
    case platform::FileLock::Attempt::Failed:
      return true;
  }
  return true;
}

std::vector<RecoveryMeta> list_offered_snapshots(const fs::path& folder, const std::optional<std::string>& own_lock_name) {
  std::vector<RecoveryMeta> offered;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return offered;
  for (const auto& entry : it) {
    const fs::path path = entry.path();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::string file_name = path.filename().string();
    const auto dot = file_name.rfind('.');
    if (dot == std::string::npos || dot == 0 || file_name.substr(dot + 1) != "pdf") continue;
    const std::string key = file_name.substr(0, dot);
    if (!forms::unicode::is_valid_utf8(key)) continue;

    std::expected<RecoveryMeta, std::string> meta = read_record(record_path(folder, key));
    if (meta && meta->key != key) meta = std::unexpected(std::string("snapshot key mismatch"));
    if (!meta) {
      log::warn(kLogTarget, "recovering snapshot without metadata: {}: {}", path.string(), meta.error());
      meta = RecoveryMeta{key, key + ".pdf", std::nullopt, unix_seconds_of(st), false, std::nullopt};
    }
    if (is_offered(folder, meta->instance, own_lock_name)) offered.push_back(std::move(*meta));
  }
  std::stable_sort(offered.begin(), offered.end(),
                   [](const RecoveryMeta& a, const RecoveryMeta& b) { return a.saved_at > b.saved_at; });
  return offered;
}

std::string snapshot_key(std::uint64_t unix_seconds, long pid, std::uint64_t document_id) {
  return fmt::format("{}-{}-{}", unix_seconds, pid, document_id);
}

fs::path snapshot_path(const fs::path& folder, const std::string& key) { return folder / (key + ".pdf"); }
fs::path record_path(const fs::path& folder, const std::string& key) { return folder / (key + ".json"); }

std::optional<std::string> write_snapshot(const fs::path& folder, const RecoveryMeta& meta, std::string_view pdf_bytes) {
  std::string error;
  if (!make_private_folder(folder, error)) return error;
  // The PDF first: a record never names a snapshot that isn't there.
  if (auto written = files::write_file_atomically(snapshot_path(folder, meta.key).string(), pdf_bytes, private_file());
      !written)
    return written.error().text;
  if (auto written =
          files::write_file_atomically(record_path(folder, meta.key).string(), write_recovery_meta(meta), private_file());
      !written)
    return written.error().text;
  return std::nullopt;
}

void ensure_meta(const fs::path& folder, const RecoveryMeta& meta) {
  const fs::path path = record_path(folder, meta.key);
  auto existing = read_record(path);
  if (existing && existing->key == meta.key) return;
  if (auto written = files::write_file_atomically(path.string(), write_recovery_meta(meta), private_file()); !written)
    log::warn(kLogTarget, "couldn't replace recovery metadata {}: {}", path.string(), written.error().text);
}

bool remove_snapshot(const fs::path& folder, const std::string& key) {
  ::unlink(record_path(folder, key).c_str());
  return ::unlink(snapshot_path(folder, key).c_str()) == 0;
}

}  // namespace quill::ui::recovery
