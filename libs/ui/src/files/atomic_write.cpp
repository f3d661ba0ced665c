#include "ui/files/atomic_write.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "cos/utf8.hpp"
#include "forms/unicode.hpp"

namespace quill::ui::files {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit

WriteError error_of(int code) { return {code, std::generic_category().message(code)}; }

std::uint64_t random_value() {
  std::uint64_t value = 0;
  auto* out = reinterpret_cast<char*>(&value);
  std::size_t got = 0;
  while (got < sizeof value) {
    ssize_t n = ::getrandom(out + got, sizeof value - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // never on Linux 3.17+; the name stays unique per attempt below
    got += static_cast<std::size_t>(n);
  }
  return value;
}

// The file a link names, followed to the end: saving through a link replaces
// its real file and keeps the link. A dangling link resolves to where the
// file would be.
fs::path resolve_links(fs::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::array<char, 4096> buffer{};
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    if (n <= 0) return path;
    fs::path next(std::string(buffer.data(), static_cast<std::size_t>(n)));
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

std::string temporary_file_name(std::string_view file_name, std::uint64_t value, std::string_view separator) {
  std::string part;
  if (file_name.empty() || !forms::unicode::is_valid_utf8(file_name)) {
    part = "save";
  } else {
    std::size_t pos = 0;
    while (pos < file_name.size()) {
      std::size_t start = pos;
      cos::utf8::next(file_name, pos);
      if (pos > kTemporaryNamePartBytes) break;
      part.append(file_name.substr(start, pos - start));
    }
  }
  return fmt::format(".{}{}{:016x}.tmp", part, separator, value);
}

std::expected<void, WriteError> write_file_atomically(const std::string& target_text, std::string_view bytes,
                                                      const WriteOptions& options) {
  const fs::path target = resolve_links(fs::path(target_text));

  // 1. The read-only refusal comes before anything is created. Root may write
  // anywhere, so the permission bits decide, not access(2).
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode);
  if (exists && (existing.st_mode & 0222) == 0) return std::unexpected(WriteError{EACCES, std::string(kReadOnlyText)});

  // 2.
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string file_name = target.has_filename() ? target.filename().string() : std::string();
  const bool keep_mode = exists && S_ISREG(existing.st_mode) && !options.force_mode;

  // 4. Fresh random bits per attempt, so the names can't be guessed ahead.
  std::array<std::uint64_t, kTemporaryNameAttempts> used{};
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::uint64_t value = 0;
    if (options.attempt_value) {
      value = options.attempt_value(attempt);
    } else {
      do value = random_value();
      while (std::find(used.begin(), used.begin() + attempt, value) != used.begin() + attempt);
    }
    used[attempt] = value;
    const fs::path temporary = folder / temporary_file_name(file_name, value, options.separator);
    const unsigned create_mode = keep_mode ? 0600 : options.new_file_mode;
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, create_mode);
    if (fd < 0) {
      const int code = errno;
      if (code == EEXIST) continue;
      struct stat there {};
      if (code == EACCES && ::lstat(temporary.c_str(), &there) == 0) continue;
      return std::unexpected(error_of(code));
    }
    // The new file takes the old one's permission bits (a private file stays
    // private) and, where allowed, its owner; a failure of the owner change
    // leaves the writer's own.
    int error = 0;
    if (keep_mode) {
      if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) { /* not allowed: keep ours */ }
      if (::fchmod(fd, existing.st_mode & 07777) != 0) error = errno;
    } else if (options.force_mode && ::fchmod(fd, options.new_file_mode & 07777) != 0) {
      error = errno;
    }
    // 5., 7. (A birth time can't be set on Linux: step 6 has nothing to do.)
    if (!error) error = write_all(fd, bytes);
    if (!error && ::fsync(fd) != 0) error = errno;
    // 8.
    if (::close(fd) != 0 && !error) error = errno;
    // 9.
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
      ::unlink(temporary.c_str());
      return std::unexpected(error_of(error));
    }
    // The rename itself reaches the disk only with the folder's entry.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return {};
  }
  return std::unexpected(WriteError{EEXIST, std::string(kNamesTakenText)});
}

}  // namespace quill::ui::files
