#include "ui/shell/storage.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "platform/folders.hpp"

namespace quill::ui::shell {

namespace fs = std::filesystem;

Storage::Storage(fs::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  auto value = nlohmann::json::parse(text.str(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) return;
  for (auto it = value.begin(); it != value.end(); ++it)
    if (it->is_string()) values_[it.key()] = it->get<std::string>();
}

std::optional<std::string> Storage::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void Storage::set(const std::string& key, std::string value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  values_[key] = std::move(value);
  dirty_ = true;
}

void Storage::remove(const std::string& key) { dirty_ |= values_.erase(key) > 0; }

std::optional<std::string> Storage::flush() {
  if (!dirty_) return std::nullopt;
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : values_) object[key] = value;
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  auto error = write_file_atomically(file_, object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!error) dirty_ = false;
  return error;
}

std::optional<std::string> write_file_atomically(const fs::path& path, std::string_view bytes, unsigned mode) {
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  const std::string name = path.filename().string();
  const std::uint64_t key = platform::random_u64();
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path temporary = folder / fmt::format(".{}.{:016x}.tmp", name, key ^ static_cast<std::uint64_t>(attempt));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::generic_category().message(errno);
    }
    std::string_view rest = bytes;
    int error = 0;
    while (!rest.empty()) {
      ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? errno : EIO;
        break;
      }
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
      ::unlink(temporary.c_str());
      return std::generic_category().message(error);
    }
    return std::nullopt;
  }
  return std::string("every temporary file name tried is taken");
}

}  // namespace quill::ui::shell
