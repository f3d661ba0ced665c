#include "ui/files/file_stamp.hpp"

#include <fcntl.h>
#include <sys/stat.h>

namespace quill::ui {

namespace {

std::int64_t nanoseconds(const struct statx_timestamp& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

std::optional<FileStamp> file_stamp(const std::string& path) {
  struct statx info {};
  if (path.empty() ||
      ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME,
              &info) != 0)
    return std::nullopt;
  if (S_ISDIR(info.stx_mode) || S_ISLNK(info.stx_mode)) return std::nullopt;
  FileStamp stamp;
  stamp.size = info.stx_size;
  // Not every file system records a birth time; the status-change time stands in.
  stamp.created = (info.stx_mask & STATX_BTIME) ? nanoseconds(info.stx_btime) : nanoseconds(info.stx_ctime);
  stamp.modified = nanoseconds(info.stx_mtime);
  return stamp;
}

}  // namespace quill::ui
