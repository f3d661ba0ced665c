#include "platform/folders.hpp"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

namespace quill::platform {

namespace fs = std::filesystem;

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

namespace {
std::optional<fs::path> xdg_folder(const char* variable, const char* home_relative) {
  if (auto value = env_text(variable); value && fs::path(*value).is_absolute()) return fs::path(*value);
  if (auto home = env_text("HOME")) return fs::path(*home) / home_relative;
  return std::nullopt;
}
}  // namespace

std::optional<fs::path> roaming_app_data_folder() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }

std::optional<fs::path> local_app_data_folder() {
  if (auto value = env_text("LOCALAPPDATA")) return fs::path(*value);
  return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::optional<fs::path> runtime_folder() {
  if (auto value = env_text("XDG_RUNTIME_DIR"); value && fs::path(*value).is_absolute()) return fs::path(*value);
  return std::nullopt;
}

std::optional<fs::path> executable_path() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (ec || path.empty()) return std::nullopt;
  return path;
}

std::uint64_t random_u64() {
  std::uint64_t value = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&value);
  std::size_t got = 0;
  while (got < sizeof value) {
    ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < sizeof value) {
    // getrandom only fails on ancient kernels; a clock-based value still keeps names apart between runs.
    value ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             (static_cast<std::uint64_t>(getpid()) << 32);
  }
  return value;
}

}  // namespace quill::platform
