#pragma once
// An exclusive lock on a whole file, held while the object lives.
//
// flock locks belong to the open file description, so closing another handle
// of the same file in this process does not drop them (classic POSIX record
// locks would be released).

#include <filesystem>
#include <string>

namespace quill::platform {

class FileLock {
 public:
  enum class Attempt { Locked, WouldBlock, Failed };

  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens (creating unless `create` is false, never truncating, never through
  // a link) the file; false when it can't be opened, with errno set.
  bool open(const std::filesystem::path& path, bool create = true);
  bool is_open() const { return fd_ >= 0; }
  // One non-blocking attempt at the exclusive lock.
  Attempt try_lock();
  void close();

 private:
  int fd_ = -1;
};

}  // namespace quill::platform
