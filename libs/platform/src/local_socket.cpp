#include "platform/local_socket.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quill::platform {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

std::expected<sockaddr_un, std::error_code> address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return std::unexpected(std::make_error_code(std::errc::filename_too_long));
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

}  // namespace

LocalSocket::~LocalSocket() { close(); }
LocalSocket::LocalSocket(LocalSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
LocalSocket& LocalSocket::operator=(LocalSocket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void LocalSocket::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

std::expected<LocalSocket, std::error_code> LocalSocket::connect(const std::filesystem::path& path) {
  auto address = address_of(path);
  if (!address) return std::unexpected(address.error());
  LocalSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return std::unexpected(last_error());
  while (::connect(socket.fd_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    if (errno != EINTR) return std::unexpected(last_error());
  }
  return socket;
}

std::expected<LocalSocket, std::error_code> LocalSocket::listen(const std::filesystem::path& path) {
  auto address = address_of(path);
  if (!address) return std::unexpected(address.error());
  LocalSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return std::unexpected(last_error());
  if (::bind(socket.fd_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
    return std::unexpected(last_error());
  if (::listen(socket.fd_, 16) != 0) return std::unexpected(last_error());
  return socket;
}

std::expected<LocalSocket, std::error_code> LocalSocket::accept() const {
  while (true) {
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return LocalSocket(fd);
    if (errno != EINTR) return std::unexpected(last_error());
  }
}

std::error_code LocalSocket::set_timeouts(int milliseconds) const {
  timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
  if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return last_error();
  if (::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) return last_error();
  return {};
}

std::error_code LocalSocket::send_all(std::string_view bytes) const {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<std::string, std::error_code> LocalSocket::read_line(std::size_t limit, std::size_t chunk) const {
  std::string line;
  std::string buffer(chunk, '\0');
  while (line.size() < limit) {
    // MSG_PEEK first, then consume only up to the line break.
    std::size_t want = std::min(chunk, limit - line.size());
    ssize_t n = ::recv(fd_, buffer.data(), want, MSG_PEEK);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(last_error());
    if (n == 0) break;
    std::size_t take = static_cast<std::size_t>(n);
    bool done = false;
    if (auto nl = std::string_view(buffer.data(), take).find('\n'); nl != std::string_view::npos) {
      take = nl + 1;
      done = true;
    }
    ssize_t got = ::recv(fd_, buffer.data(), take, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(last_error());
    line.append(buffer.data(), static_cast<std::size_t>(got));
    if (done || got == 0) break;
  }
  return line;
}

std::expected<uid_t, std::error_code> LocalSocket::peer_uid() const {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::unexpected(last_error());
  return credentials.uid;
}

}  // namespace quill::platform
