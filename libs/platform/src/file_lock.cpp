#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quill::platform {

FileLock::~FileLock() { close(); }

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool FileLock::open(const std::filesystem::path& path, bool create) {
  close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
  return fd_ >= 0;
}

FileLock::Attempt FileLock::try_lock() {
  if (fd_ < 0) return Attempt::Failed;
  while (true) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return Attempt::Locked;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Attempt::WouldBlock : Attempt::Failed;
  }
}

void FileLock::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace quill::platform
