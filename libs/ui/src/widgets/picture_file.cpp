#include "ui/widgets/picture_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace quill::ui::widgets {

std::expected<std::vector<std::uint8_t>, std::string> read_picture_bytes(int fd) {
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> error;
  std::uint8_t buffer[65536];
  while (bytes.size() < kPictureReadLimit) {
    const std::size_t want = std::min(sizeof buffer, kPictureReadLimit - bytes.size());
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      break;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  if (error) return std::unexpected(*error);
  return bytes;
}

std::expected<engine::DecodedPicture, engine::CaptureError> read_picture_file(int fd) {
  auto bytes = read_picture_bytes(fd);
  if (!bytes) return std::unexpected(engine::CaptureError{engine::CaptureError::Read{bytes.error()}});
  return engine::decode_picture(*bytes);
}

}  // namespace quill::ui::widgets
