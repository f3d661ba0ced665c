#pragma once
// Unix-domain stream sockets for the single-instance hand-off.
//
// Writes never raise SIGPIPE (MSG_NOSIGNAL); a peer that went away is an
// ordinary error. Paths of 108 bytes or more don't fit sun_path and fail with
// ENAMETOOLONG.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quill::platform {

class LocalSocket {
 public:
  LocalSocket() = default;
  explicit LocalSocket(int fd) : fd_(fd) {}
  ~LocalSocket();
  LocalSocket(LocalSocket&& other) noexcept;
  LocalSocket& operator=(LocalSocket&& other) noexcept;
  LocalSocket(const LocalSocket&) = delete;
  LocalSocket& operator=(const LocalSocket&) = delete;

  static std::expected<LocalSocket, std::error_code> connect(const std::filesystem::path& path);
  static std::expected<LocalSocket, std::error_code> listen(const std::filesystem::path& path);

  std::expected<LocalSocket, std::error_code> accept() const;
  std::error_code set_timeouts(int milliseconds) const;
  std::error_code send_all(std::string_view bytes) const;
  // Reads up to and including "\n", to the end of the stream, or to `limit`
  // bytes, whichever comes first. Reads through a buffer of `chunk` bytes but
  // never past the line break, so nothing after it is consumed.
  std::expected<std::string, std::error_code> read_line(std::size_t limit, std::size_t chunk = 8192) const;
  // The user id of the connected peer (SO_PEERCRED).
  std::expected<uid_t, std::error_code> peer_uid() const;

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void close();

 private:
  int fd_ = -1;
};

}  // namespace quill::platform
