#pragma once
// What the program remembers of a file on disk, to notice later that another
// program changed it: its size, creation time and last-write time.

#include <cstdint>
#include <optional>
#include <string>

namespace quill::ui {

struct FileStamp {
  std::uint64_t size = 0;
  std::optional<std::int64_t> created;  // nanoseconds since 1970: birth time, absent where not recorded
  std::int64_t modified = 0;  // nanoseconds since 1970
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of a path; none for folders, symbolic links and paths that
// can't be examined. Reads metadata only.
std::optional<FileStamp> file_stamp(const std::string& path);
// The stamp of an open file; none for anything but a regular file.
std::optional<FileStamp> file_stamp_of(int fd);

}  // namespace quill::ui
