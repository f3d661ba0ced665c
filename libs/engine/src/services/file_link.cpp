#include "engine/file_link.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/limits.hpp"

namespace quill::engine {

namespace {

constexpr std::string_view not_local_prefix = "only local document paths are supported: ";

// The path library words its refusals with these texts; each names one
// variant.
LinkError from_path_refusal(const std::string& text) {
  if (text == "the file specification is empty") return {LinkError::Empty{}};
  if (text == "the file specification is too long") return {LinkError::TooLong{}};
  if (text == "the file specification contains hidden or control characters") return {LinkError::HiddenCharacters{}};
  if (text == "a relative link needs a source document path") return {LinkError::RelativeWithoutSource{}};
  if (text.starts_with(not_local_prefix)) {
    const std::string_view reason = std::string_view(text).substr(not_local_prefix.size());
    for (auto refusal : {paths::PathCheckError::OtherComputer, paths::PathCheckError::Device,
                         paths::PathCheckError::NotFilePath, paths::PathCheckError::Invalid}) {
      if (paths::message(refusal) == reason) return {LinkError::NotLocal{refusal}};
    }
  }
  return {LinkError::NotLocal{paths::PathCheckError::Invalid}};
}

bool ends_with_pdf(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".pdf";
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string LinkError::message() const {
  struct Text {
    std::string operator()(const Empty&) const { return "the file specification is empty"; }
    std::string operator()(const TooLong&) const { return "the file specification is too long"; }
    std::string operator()(const HiddenCharacters&) const {
      return "the file specification contains hidden or control characters";
    }
    std::string operator()(const NotLocal& e) const {
      return std::string(not_local_prefix) + std::string(paths::message(e.reason));
    }
    std::string operator()(const RelativeWithoutSource&) const { return "a relative link needs a source document path"; }
    std::string operator()(const NotPdf&) const { return "the linked file is not a .pdf file"; }
    std::string operator()(const NotRegularFile&) const { return "the linked path is not a regular file"; }
    std::string operator()(const TooLarge&) const { return "the linked file is too large to open"; }
    std::string operator()(const ReadFailed& e) const { return "the linked file couldn't be read: " + e.message; }
  };
  return std::visit(Text{}, detail);
}

std::expected<std::string, LinkError> check_link_target(std::string_view specification,
                                                        std::optional<std::string_view> source_path) {
  auto checked = paths::check_file_link(specification, source_path, true);
  if (!checked) return std::unexpected(from_path_refusal(checked.error()));
  return std::move(*checked);
}

std::expected<cos::BufferPtr, LinkError> read_linked_file(const std::filesystem::path& path) {
  if (!path.has_filename() || !ends_with_pdf(path.filename().string())) return std::unexpected(LinkError{LinkError::NotPdf{}});
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::unexpected(LinkError{LinkError::ReadFailed{std::strerror(errno)}});
  if (!S_ISREG(info.st_mode)) return std::unexpected(LinkError{LinkError::NotRegularFile{}});
  if (static_cast<std::uint64_t>(info.st_size) > limits::linked_file_bytes)
    return std::unexpected(LinkError{LinkError::TooLarge{}});

  // O_NOFOLLOW: the file checked above can't be swapped for a link.
  Fd file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (file.fd < 0) return std::unexpected(LinkError{LinkError::ReadFailed{std::strerror(errno)}});
  struct stat opened {};
  if (::fstat(file.fd, &opened) != 0) return std::unexpected(LinkError{LinkError::ReadFailed{std::strerror(errno)}});
  if (!S_ISREG(opened.st_mode)) return std::unexpected(LinkError{LinkError::NotRegularFile{}});

  cos::Buffer bytes;
  bytes.reserve(static_cast<std::size_t>(opened.st_size));
  std::array<char, 1 << 16> chunk{};
  for (;;) {
    const ssize_t n = ::read(file.fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(LinkError{LinkError::ReadFailed{std::strerror(errno)}});
    }
    if (n == 0) break;
    // The file may have grown since its size was read.
    if (bytes.size() + static_cast<std::size_t>(n) > limits::linked_file_bytes)
      return std::unexpected(LinkError{LinkError::TooLarge{}});
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
  }
  return std::make_shared<const cos::Buffer>(std::move(bytes));
}

}  // namespace quill::engine
