#include "ui/files/file_stamp.hpp"

#include <fcntl.h>
#include <sys/stat.h>

namespace quill::ui {

namespace {

std::int64_t nanoseconds(const struct statx_timestamp& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

constexpr unsigned kStampFields = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME;

FileStamp stamp_of(const struct statx& info) {
  FileStamp stamp;
  stamp.size = info.stx_size;
  // Not every file system records a birth time: then it is absent on both sides of a comparison.
  if (info.stx_mask & STATX_BTIME) stamp.created = nanoseconds(info.stx_btime);
  stamp.modified = nanoseconds(info.stx_mtime);
  return stamp;
}

}  // namespace

std::optional<FileStamp> file_stamp(const std::string& path) {
  struct statx info {};
  if (path.empty() || ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, kStampFields, &info) != 0)
    return std::nullopt;
  if (S_ISDIR(info.stx_mode) || S_ISLNK(info.stx_mode)) return std::nullopt;
  return stamp_of(info);
}

std::optional<FileStamp> file_stamp_of(int fd) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH, kStampFields, &info) != 0 || !S_ISREG(info.stx_mode)) return std::nullopt;
  return stamp_of(info);
}

}  // namespace quill::ui
